#pragma once
// Small helpers of the window tests.

#include <QCoreApplication>
#include <QEvent>

namespace fieldset::testing {

// Windows closed with WA_DeleteOnClose go at the next deferred delete.
inline void Settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace fieldset::testing
