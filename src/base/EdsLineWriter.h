#pragma once
// Lines of an EDS file: every line, the last included, ends in carriage
// return and line feed, whatever the system's own line end.

#include <ostream>
#include <string_view>

namespace fieldset {

class EdsLineWriter {
 public:
  explicit EdsLineWriter(std::ostream& out) : out_(out) {}
  void Line(std::string_view text) { out_ << text << "\r\n"; }
  void Empty() { Line({}); }

 private:
  std::ostream& out_;
};

}  // namespace fieldset
