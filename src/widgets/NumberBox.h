#pragma once
// Boxes that hold a number take only what can become one. Text that passes
// but still reads as no number (a lone sign, a pasted "1e") is read as the
// window's rule for unreadable text says.

#include <QValidator>

class QLineEdit;

namespace fieldset {

enum class NumberKind {
  Whole,    // sign and digits
  Decimal,  // sign, digits, decimal point, exponent
  Hex,      // hexadecimal digits
};

// The validator of a box of `kind`; leading blanks pass, as the readers skip them.
QValidator* MakeNumberValidator(NumberKind kind, QObject* parent);

// Gives `box` the validator of `kind`.
void TakeNumbers(QLineEdit* box, NumberKind kind);

}  // namespace fieldset
