/*
 * Maps each number kind to a pattern that accepts any partial entry on the way to a number, so
 * typing is never blocked midway.
 */
#include "widgets/NumberBox.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace fieldset {

namespace {

QString PatternOf(NumberKind kind) {
  switch (kind) {
    case NumberKind::Whole:
      return QStringLiteral(R"(\s*[+-]?[0-9]*)");
    case NumberKind::Decimal:
      // An exponent only after a mantissa: "e5" alone is no number.
      return QStringLiteral(R"(\s*[+-]?(([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]*)?|\.)?)");
    case NumberKind::Hex:
      return QStringLiteral(R"(\s*[0-9A-Fa-f]*)");
  }
  return {};
}

}  // namespace

QValidator* MakeNumberValidator(NumberKind kind, QObject* parent) {
  // The validator is parented to the given object, which owns and deletes it.
  return new QRegularExpressionValidator(QRegularExpression(PatternOf(kind)), parent);
}

void TakeNumbers(QLineEdit* box, NumberKind kind) {
  box->setValidator(MakeNumberValidator(kind, box));
}

}  // namespace fieldset
