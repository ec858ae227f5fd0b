#pragma once
// Pieces shared by the parts of the DeviceNet EDS writer.

#include <ostream>
#include <string>
#include <string_view>

#include "base/AsciiText.h"
#include "base/SharedState.h"
#include "devicenet/DeviceNetEds.h"

namespace fieldset::eds {

class LineWriter {
 public:
  explicit LineWriter(std::ostream& out, EdsFormat format = EdsFormat::ControllerTools)
      : out_(out), format_(format) {}
  // Every line of the file ends in carriage return and line feed. A strict
  // file is 7-bit ASCII: a line that is not is made so, and that is recorded.
  void Line(std::string_view text) {
    if (format_ == EdsFormat::Strict) {
      out_ << Latin1ToAscii(text, textChanged_) << "\r\n";
    } else {
      out_ << text << "\r\n";
    }
  }
  void Empty() { Line({}); }

  bool Strict() const { return format_ == EdsFormat::Strict; }
  bool TextChanged() const { return textChanged_; }

 private:
  std::ostream& out_;
  EdsFormat format_;
  bool textChanged_ = false;
};

inline std::string Blanks(std::size_t count) {
  return std::string(count, ' ');
}
inline std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

int UsedSlots(const SharedState& state);

void WriteModuleTable(LineWriter& out, const SharedState& state);
void WriteApplicationObjectTable(LineWriter& out, const SharedState& state);
void WriteAssemblyTable(LineWriter& out, const SharedState& state);
void WriteIoInfo(LineWriter& out, const SharedState& state, const EdsConnectionMasks& masks);
void WriteInputEntries(LineWriter& out, const SharedState& state, const EdsConnectionMasks& masks);
void WriteOutputEntries(LineWriter& out, const SharedState& state, const EdsConnectionMasks& masks);

}  // namespace fieldset::eds
