#pragma once
// Connect pressed on the main window as a person presses it.

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>

#include "base/SharedState.h"
#include "support/WindowTesting.h"

namespace fieldset::testing {

// Clicks Connect with the pointer. With `application` given, its option is
// chosen first, and again once Connect is over: the road to the CANopen or
// DeviceNet windows starts from the option, whatever the controller held.
inline void PressConnect(const QWidget& main, std::optional<Application> application = std::nullopt) {
  const auto choose = [&] {
    if (application)
      Control<QRadioButton>(main, "ApplicationSelect", *application == Application::CANopen ? 0 : 1)->click();
  };
  choose();
  QTest::mouseClick(Control<QPushButton>(main, "Connect"), Qt::LeftButton);
  choose();
}

}  // namespace fieldset::testing
