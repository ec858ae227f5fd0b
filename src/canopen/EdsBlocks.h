#pragma once
// Line-level pieces of a CANopen EDS file (CiA 306): sections of one object
// ("entry block") or of an object with sub-indices ("header block"), CR LF
// line ends, and the number forms the file uses.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "base/EdsLineWriter.h"

namespace fieldset {

// The longest line a strict CANopen EDS file may have, key included.
inline constexpr std::size_t StrictEdsLineLength = 255;

class EdsBlocks {
 public:
  explicit EdsBlocks(std::ostream& out, EdsFormat format = EdsFormat::ControllerTools)
      : lines_(out, format, StrictEdsLineLength) {}

  void Line(std::string_view text) { lines_.Line(text); }
  void EmptyLine() { lines_.Empty(); }
  std::string UserText(std::string_view utf8) { return lines_.UserText(utf8); }

  EdsFormat format() const { return lines_.Format(); }
  bool Strict() const { return lines_.Strict(); }
  // A line had to be changed to fit the strict rules.
  bool TextChanged() const { return lines_.TextChanged(); }

  // [section], the six keys of an object, then an empty line. Without a
  // default value the DefaultValue line is left out; an empty one is written
  // as "DefaultValue=" (left out as well in a strict file, where a value of
  // the object's data type is due after the key).
  void Entry(std::string_view section, std::string_view name, std::string_view objectType,
             std::string_view dataType, std::string_view access,
             const std::optional<std::string>& defaultValue, std::string_view pdoMapping);

  // [section], SubNumber, ParameterName, ObjectType, then an empty line.
  void Header(std::string_view section, std::string_view subNumber, std::string_view name,
              std::string_view objectType);

 private:
  EdsLineWriter lines_;
};

// Upper-case hex without leading zeros; a negative value gives the eight
// digits of its 32-bit two's complement.
std::string EdsHex(long long value);

}  // namespace fieldset
