// Whatever a rack file holds, reading it must end with a rack or a message
// naming what is wrong, without crashing, hanging or undefined behaviour: the
// JSON reader, the scan for members given twice and broken texts, every field
// check, and the message's quoting of the input.
//
// Input: the bytes of the file, as fieldset-cli reads them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/EchoText.h"
#include "files/JsonTextCheck.h"
#include "files/RackFileJson.h"

using namespace fieldset;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const RackFileResult result = ReadRackFile(text);
  // One or the other, never both or neither.
  if (result.rack.has_value() == !result.error.empty()) std::abort();
  // A message quotes input only escaped: no control byte reaches the terminal.
  for (const char c : result.error) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) std::abort();
  }
  (void)FindJsonTextFault(text);
  for (const char c : EchoText(text))
    if (static_cast<unsigned char>(c) < 0x20) std::abort();
  return 0;
}
