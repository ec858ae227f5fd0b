/*
 * Writes the sections of an EDS file line by line through the EdsLineWriter that EdsBlocks holds.
 * Entry writes an object's section and its keys, and Header writes the section of an object with
 * sub-indices; each ends with an empty line. EdsHex gives the hex text used for numbers.
 */
#include "canopen/EdsBlocks.h"

#include <cstdint>

#include "base/AsciiText.h"
#include "base/NumberText.h"

namespace fieldset {

void EdsBlocks::Entry(std::string_view section, std::string_view name, std::string_view objectType,
                      std::string_view dataType, std::string_view access,
                      const std::optional<std::string>& defaultValue, std::string_view pdoMapping) {
  Line("[" + std::string(section) + "]");
  Line("ParameterName=" + std::string(name));
  Line("ObjectType=" + std::string(objectType));
  Line("DataType=" + std::string(dataType));
  Line("AccessType=" + std::string(access));
  if (defaultValue && !(Strict() && defaultValue->empty())) Line("DefaultValue=" + *defaultValue);
  Line("PDOMapping=" + std::string(pdoMapping));
  EmptyLine();
}

void EdsBlocks::Header(std::string_view section, std::string_view subNumber, std::string_view name,
                       std::string_view objectType) {
  Line("[" + std::string(section) + "]");
  Line("SubNumber=" + std::string(subNumber));
  Line("ParameterName=" + std::string(name));
  Line("ObjectType=" + std::string(objectType));
  EmptyLine();
}

std::string EdsHex(long long value) {
  // The cast keeps only the low 32 bits, so -1 becomes 0xFFFFFFFF and prints as FFFFFFFF, while
  // 255 prints as FF.
  return NumberToHexText(static_cast<std::uint32_t>(value));
}

}  // namespace fieldset
