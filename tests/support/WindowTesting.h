#pragma once
// Small helpers of the window tests.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <memory>
#include <source_location>
#include <stdexcept>
#include <string>

namespace fieldset::testing {

// Windows closed with WA_DeleteOnClose go at the next deferred delete.
inline void Settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closes the window a test opened, every question on the way answered yes
// (closing may ask), lets it go and lets what it closed go too.
template <typename Window, typename Person>
void CloseAtTestEnd(std::unique_ptr<Window>& window, Person& person) {
  if (window) {
    person.defaultAnswer = true;
    window->close();
    window.reset();
  }
  Settle();
}

// The caption a menu item or button shows: the "&" before its mnemonic is
// drawn as an underline under the next letter, not as a character.
inline QString ShownText(QString caption) {
  return caption.remove(QRegularExpression("&(?=[^&])"));
}

// A control a test asked for is not in its window.
struct MissingControl : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The control of `window` (or of a window it holds) whose objectName is
// `name`, its documented name. When there is no such control of type T, or
// more than one, the test fails at the line that asked, naming the window
// and the control, and goes no further.
template <typename T>
T* Control(const QObject& window, const QString& name,
           std::source_location at = std::source_location::current()) {
  const QList<T*> found = window.findChildren<T*>(name);
  if (found.size() == 1) return found.front();
  const std::string message = std::string(found.empty() ? "no " : "more than one ") +
                              T::staticMetaObject.className() + " named \"" + name.toStdString() + "\" in " +
                              window.metaObject()->className() + " \"" + window.objectName().toStdString() +
                              "\"";
  ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << message;
  throw MissingControl(message);
}

// One of an array of controls: their objectNames carry the index after an
// underscore ("Slot_3", "ChannelValue_0").
template <typename T>
T* Control(const QObject& window, const QString& name, int index,
           std::source_location at = std::source_location::current()) {
  return Control<T>(window, name + '_' + QString::number(index), at);
}

}  // namespace fieldset::testing
