/*
 * Gathers the line writer alias, two text helpers and the section writers that DeviceNetEds.cpp
 * calls. All the writers append to the same EdsLineWriter, so the file's section order is simply
 * the order of the calls.
 */
#pragma once
// Pieces shared by the parts of the DeviceNet EDS writer.

#include <ostream>
#include <string>
#include <string_view>

#include "base/EdsLineWriter.h"
#include "base/SharedState.h"
#include "devicenet/DeviceNetEds.h"

namespace fieldset::eds {

using LineWriter = EdsLineWriter;

// `count` spaces; the callers use it to line up the columns.
inline std::string Blanks(std::size_t count) {
  return std::string(count, ' ');
}
// Wraps the text in double quotes and adds nothing else.
inline std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// These three write only '$' comment lines, the tables at the top of the file.
void WriteModuleTable(LineWriter& out, const SharedState& state);
void WriteApplicationObjectTable(LineWriter& out, const SharedState& state);
void WriteAssemblyTable(LineWriter& out, const SharedState& state);
void WriteIoInfo(LineWriter& out, const SharedState& state, const EdsConnectionMasks& masks);
void WriteInputEntries(LineWriter& out, const SharedState& state, const EdsConnectionMasks& masks);
void WriteOutputEntries(LineWriter& out, const SharedState& state, const EdsConnectionMasks& masks);

}  // namespace fieldset::eds
