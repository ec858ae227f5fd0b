#pragma once
// Making the controls of a window: each is placed where the window's layout
// puts it and carries its documented name as objectName.

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <optional>

namespace fieldset::controls {

template <typename T>
T* Named(T* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

inline QGroupBox* Frame(QWidget* parent, const QString& name, const QString& caption, QRect geometry) {
  auto* box = Named(new QGroupBox(caption, parent), name);
  box->setGeometry(geometry);
  return box;
}

inline QLabel* Caption(QWidget* parent, const QString& text, QRect geometry) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  return label;
}

inline QLineEdit* Box(QWidget* parent, const QString& name, QRect geometry) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setGeometry(geometry);
  return edit;
}

inline QRadioButton* Option(QWidget* parent, const QString& name, const QString& caption, QRect geometry) {
  auto* option = Named(new QRadioButton(caption, parent), name);
  option->setGeometry(geometry);
  return option;
}

inline QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, QRect geometry) {
  auto* button = Named(new QPushButton(caption, parent), name);
  button->setGeometry(geometry);
  return button;
}

// A rack's slot buttons toggle under the program's control only: the pointer
// over a button highlights it, a released mouse button (or Space/Select on
// the focused button) presses it. Returns nullopt when `watched` is not a
// slot button, otherwise whether the event was taken.
template <typename Hover, typename Press>
std::optional<bool> RouteSlotButtonEvent(const std::array<QPushButton*, 8>& buttons, QObject* watched,
                                         QEvent* event, Hover&& hover, Press&& press) {
  for (int s = 0; s < static_cast<int>(buttons.size()); ++s) {
    if (watched != buttons[static_cast<std::size_t>(s)]) continue;
    const auto type = event->type();
    if (type == QEvent::Enter) hover(s);
    // A button ignores a move with no button down, so the move would go on to
    // the rack and its frame, whose "pointer left the slot" handling would
    // undo the highlight at once. The slot takes the moves it acts on.
    if (type == QEvent::MouseMove) {
      hover(s);
      return true;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) return true;
    if (type == QEvent::MouseButtonRelease) {
      press(s, static_cast<QMouseEvent*>(event)->button());
      return true;
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Select) return false;
      if (type == QEvent::KeyRelease && !key->isAutoRepeat()) press(s, Qt::LeftButton);
      return true;
    }
    return false;
  }
  return std::nullopt;
}

}  // namespace fieldset::controls
