/*
 * Small factories for fixed-geometry controls. Each one makes its widget as a child of the given
 * parent, names it through Named and sets its absolute geometry; only Caption gives no name.
 */
#pragma once
// Making the controls of a window: each is placed where the window's layout
// puts it and carries its documented name as objectName.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace fieldset::controls {

// Returns the pointer it was given, so making, naming and using a widget fit in one expression.
template <typename T>
T* Named(T* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

// The widget is owned by its Qt parent, which deletes it along with itself.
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

}  // namespace fieldset::controls
