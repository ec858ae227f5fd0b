// A status line too short for its text shows the start and the end (the
// folder and the node of a backup's path), the whole text in its tooltip,
// above the detail a window gave it; text() is always the whole text.

#include <gtest/gtest.h>

#include <QApplication>

#include "widgets/StatusLine.h"

namespace fieldset {
namespace {

TEST(StatusLine, ALongTextKeepsItsStartAndEndAndTheTooltipHoldsItWhole) {
  const QString backup =
      "EEPROM backup saved to /home/engineer/.local/share/Fieldset/backups/ttyUSB0/"
      "eeprom-backup-20261212-063812-node9.json";
  const struct {
    const char* name;
    QString text;
    QString detail;
    bool cut;
  } cases[] = {
      {"short: shown whole, no tooltip", "Waiting for configuration", "", false},
      {"short with a detail: the detail alone", "Timeout", "no answer within 300 ms", false},
      {"long: start and end, the whole in the tooltip", backup, "", true},
      {"long with a detail: the whole, then the detail", backup, "/home/engineer/backups/x.json", true},
  };
  StatusLine line;
  line.resize(320, line.sizeHint().height());
  line.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    line.setText(c.text);
    line.setToolTip(c.detail);
    EXPECT_EQ(line.text(), c.text);
    if (!c.cut) {
      EXPECT_EQ(line.ShownText(), c.text);
      EXPECT_EQ(line.ToolTipText(), c.detail);
      continue;
    }
    const QString shown = line.ShownText();
    EXPECT_LT(shown.size(), c.text.size());
    EXPECT_TRUE(shown.startsWith("EEPROM backup")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("node9.json")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(line.fontMetrics().horizontalAdvance(shown), line.width());
    const QStringList tip = line.ToolTipText().split('\n');
    EXPECT_EQ(tip.front(), c.text);
    if (!c.detail.isEmpty()) {
      EXPECT_EQ(tip.back(), c.detail);
    }
  }
  // Wide enough again: whole.
  line.resize(2000, line.height());
  line.setToolTip({});
  EXPECT_EQ(line.ShownText(), backup);
  EXPECT_TRUE(line.ToolTipText().isEmpty());
  // Read, not filled in: Tab passes it by.
  EXPECT_EQ(line.focusPolicy(), Qt::ClickFocus);
}

}  // namespace
}  // namespace fieldset
