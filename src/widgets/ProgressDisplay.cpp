#include "widgets/ProgressDisplay.h"

#include <QSizePolicy>
#include <algorithm>
#include <limits>

namespace fieldset {

QProgressBar* MakeProgressBar(const QString& name, QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setAccessibleName("Progress");
  bar->setTextVisible(true);
  bar->setAlignment(Qt::AlignCenter);
  // The longest text a transfer shows, whole (a transfer is a few hundred words).
  const QString longest = ProgressText("Reset EEPROM", 999, 999);
  bar->setMinimumWidth(bar->fontMetrics().horizontalAdvance(longest) + 24);
  QSizePolicy policy = bar->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  bar->setSizePolicy(policy);
  bar->hide();
  return bar;
}

QString ProgressText(const std::string& phase, std::size_t done, std::size_t total) {
  return QString("%1: %2 / %3 words").arg(QString::fromStdString(phase)).arg(done).arg(total);
}

void ShowProgress(QProgressBar* bar, const std::string& phase, std::size_t done, std::size_t total) {
  if (bar == nullptr) return;
  // QProgressBar counts in int; a transfer is a few hundred words.
  constexpr std::size_t kMax = static_cast<std::size_t>(std::numeric_limits<int>::max());
  const int maximum = static_cast<int>(std::min(total, kMax));
  bar->setRange(0, std::max(maximum, 1));
  bar->setValue(total == 0 ? 1 : static_cast<int>(std::min(done, kMax)));
  bar->setFormat(ProgressText(phase, done, total));
  bar->show();
}

}  // namespace fieldset
