#pragma once
// Making the controls of a window that Qt layouts arrange: each carries its
// documented name as objectName, and a box or list takes the text of its
// label as its accessible name, so screen readers and tests find it.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>

namespace fieldset::layout {

template <typename T>
T* Named(T* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

inline QGroupBox* Frame(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QGroupBox(caption, parent), name);
}

inline QLineEdit* Box(QWidget* parent, const QString& name) {
  return Named(new QLineEdit(parent), name);
}

inline QRadioButton* Option(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QRadioButton(caption, parent), name);
}

inline QPushButton* Button(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new QPushButton(caption, parent), name);
}

// The label of `field`: the field's buddy and the source of its accessible name.
inline QLabel* LabelFor(QWidget* parent, const QString& text, QWidget* field) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(field);
  field->setAccessibleName(text);
  return label;
}

// A widget that keeps its place in the layout while hidden, so that showing
// and hiding it (or its twin in the same place) does not move the others.
inline void KeepPlaceWhenHidden(QWidget* widget) {
  QSizePolicy policy = widget->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget->setSizePolicy(policy);
}

// Tab order as listed.
inline void TabOrder(std::initializer_list<QWidget*> order) {
  QWidget* previous = nullptr;
  for (QWidget* next : order) {
    if (previous) QWidget::setTabOrder(previous, next);
    previous = next;
  }
}

}  // namespace fieldset::layout
