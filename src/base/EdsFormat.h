#pragma once
// Which readers an EDS file is written for. The controller's own format is
// what master tools have always been given and may key on; the strict one
// keeps to the published file rules (CiA 306 for CANopen, the ODVA EDS
// grammar for DeviceNet) so that open readers import it too.

#include <optional>
#include <string>
#include <string_view>

namespace fieldset {

enum class EdsFormat {
  ControllerTools,  // today's bytes, the default
  Strict,           // "Strict (CiA 306 / ODVA)"
};

// What a writer had to change to keep a strict file to its rules.
struct EdsWriteReport {
  // A text was changed to fit 7-bit ASCII (or the line length of the format).
  bool TextChanged = false;
};

// The status line after an EDS file is written: when a strict file's texts
// had to change, the person is told, since the file no longer says exactly
// what was typed.
inline constexpr std::string_view StrictTextNote = " (texts made 7-bit ASCII for the strict format)";
inline std::string EdsWrittenStatus(std::string_view ok, const EdsWriteReport& report) {
  std::string status(ok);
  if (report.TextChanged) status += StrictTextNote;
  return status;
}

// The words that name the format on the command line and in the settings.
inline std::string_view EdsFormatKey(EdsFormat format) {
  return format == EdsFormat::Strict ? "strict" : "controller";
}

inline std::optional<EdsFormat> EdsFormatFromKey(std::string_view key) {
  if (key == "controller") return EdsFormat::ControllerTools;
  if (key == "strict") return EdsFormat::Strict;
  return std::nullopt;
}

}  // namespace fieldset
