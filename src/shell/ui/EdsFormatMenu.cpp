/*
 * Keeps the EDS format choice in QSettings under one key, and offers it as an exclusive two-item
 * submenu. The item that gets checked writes both the caller's format variable and the setting.
 */
#include "shell/ui/EdsFormatMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QString>

namespace fieldset {

namespace {
constexpr const char* kKey = "edsFormat";
}

EdsFormat RememberedEdsFormat(QSettings& settings) {
  const std::string key = settings.value(kKey).toString().toStdString();
  // A missing or unknown key falls back to the controller tools' format.
  return EdsFormatFromKey(key).value_or(EdsFormat::ControllerTools);
}

void RememberEdsFormat(QSettings& settings, EdsFormat format) {
  settings.setValue(kKey, QString::fromUtf8(EdsFormatKey(format).data(),
                                            static_cast<qsizetype>(EdsFormatKey(format).size())));
}

void AddEdsFormatMenu(QMenu& menu, QWidget& parent, EdsFormat& format) {
  QMenu* formats = menu.addMenu(QStringLiteral("EDS Format"));
  formats->setObjectName("EdsFormatMenu");
  auto* group = new QActionGroup(formats);
  group->setExclusive(true);
  const struct {
    EdsFormat value;
    const char* caption;
    const char* name;
  } choices[] = {{EdsFormat::ControllerTools, "Controller tools", "EdsFormatController"},
                 {EdsFormat::Strict, "Strict (CiA 306 / ODVA)", "EdsFormatStrict"}};
  for (const auto& choice : choices) {
    QAction* action = formats->addAction(QString::fromUtf8(choice.caption));
    action->setObjectName(choice.name);
    action->setCheckable(true);
    // The starting check is set before the toggled connection exists, so building the menu stores
    // nothing.
    action->setChecked(format == choice.value);
    group->addAction(action);
    const EdsFormat value = choice.value;
    QObject::connect(action, &QAction::toggled, &parent, [&format, value](bool on) {
      // Switching choices toggles the old action off and the new one on; only the action turned on
      // does anything.
      if (!on) return;
      format = value;
      QSettings settings;
      RememberEdsFormat(settings, value);
    });
  }
}

}  // namespace fieldset
