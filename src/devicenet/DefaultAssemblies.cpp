#include "devicenet/DefaultAssemblies.h"

#include <algorithm>
#include <vector>

#include "base/NumberText.h"
#include "devicenet/AssemblyTypes.h"

namespace fieldset {

namespace {

// One kind of data unit of a direction, as it is laid into assemblies.
struct UnitPart {
  std::uint8_t blockKind;  // IoBlock Kind
  int units;
  std::uint8_t mapKind;
  const char* leftOutName;  // plural, for the left-out message
};

struct LocatedUnit {
  std::uint8_t slot = 0;
  int index = 0;
  int channels = 0;
};

int UnitsInBlocks(const SharedState& state, Side side, std::uint8_t kind) {
  const IoBlock* blocks = SideBlocks(state, side);
  int total = 0;
  for (std::size_t i = 0; i < SideBlockCount(state, side); ++i) {
    if (blocks[i].Kind == kind) total += blocks[i].Size;
  }
  return total;
}

// Walks the direction's blocks of the kind in list order until the running
// unit number falls inside one.
LocatedUnit LocateUnit(const SharedState& state, Side side, std::uint8_t kind, int unit) {
  const IoBlock* blocks = SideBlocks(state, side);
  for (std::size_t i = 0; i < SideBlockCount(state, side); ++i) {
    if (blocks[i].Kind != kind) continue;
    if (unit < blocks[i].Size) return {blocks[i].Slot, unit, blocks[i].Channels};
    unit -= blocks[i].Size;
  }
  return {};
}

std::vector<UnitPart> PartsOf(const SharedState& state, Side side) {
  std::vector<UnitPart> parts;
  // The byte totals and the block lists come from the same modules; the
  // smaller of the two keeps a hand-made rack from naming units no block has.
  const auto units = [&](int fromTotals, std::uint8_t kind) {
    return std::min(fromTotals, UnitsInBlocks(state, side, kind));
  };
  if (side == Side::Output) {
    parts.push_back({KindDigital, units(state.Rack.DoByteCount, KindDigital), DoByte, "digital output bytes"});
    parts.push_back({KindAnalog, units(state.Rack.AoByteCount / 2, KindAnalog), AoChannel, "analog output channels"});
  } else {
    parts.push_back({KindDigital, units(state.Rack.DiByteCount, KindDigital), DiByte, "digital input bytes"});
    parts.push_back({KindAnalog, units(state.Rack.AiByteCount / 2, KindAnalog), AiChannel, "analog input channels"});
    parts.push_back({KindCounter, units(state.Rack.CounterByteCount / 4, KindCounter), CounterValue, "counters"});
  }
  return parts;
}

void EmptyAssembly(PdoRecord& record) {
  record.MapCount = 0;
  EmptyPositionsFrom(record, 0);
}

std::string LeftOutSentence(Side side, const std::vector<std::pair<int, const char*>>& leftOut) {
  std::string text = side == Side::Output ? "Only 16 output assemblies can be defined. Left out: "
                                          : "Only 16 input assemblies can be defined. Left out: ";
  for (std::size_t i = 0; i < leftOut.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(leftOut[i].first) + " " + leftOut[i].second;
  }
  return text + ".";
}

}  // namespace

AssemblyGenerationResult GenerateDefaultAssemblies(SharedState& state, Direction direction) {
  const Side side = SideOf(direction);
  PdoTable& table = AssemblyTable(state, side);
  // Input assemblies are numbered after the outputs as they are now.
  const int sequenceBase = side == Side::Output ? 0 : state.Settings.RxPdoCount;
  const std::vector<UnitPart> parts = PartsOf(state, side);

  std::size_t k = 0;
  bool overflow = false;
  std::vector<std::pair<int, const char*>> leftOut;

  for (std::size_t partIndex = 0; partIndex < parts.size(); ++partIndex) {
    const UnitPart& part = parts[partIndex];
    if (overflow) {
      if (part.units > 0) leftOut.emplace_back(part.units, part.leftOutName);
      continue;
    }
    if (part.units == 0) {
      // The first kind always owns assembly 0, even when the rack has none of it.
      if (partIndex == 0) EmptyAssembly(table[0]);
      continue;
    }
    if (partIndex > 0 && table[k].MapCount > 0) ++k;
    const int width = UnitWidth(part.mapKind);
    const int perAssembly = static_cast<int>(PdoPositions) / width;
    for (int n = 0; n < part.units; ++n) {
      const int place = n % perAssembly;
      if (place == 0) {
        if (k >= PdoTableSize) {
          overflow = true;
          leftOut.emplace_back(part.units - n, part.leftOutName);
          break;
        }
        table[k].CobId = static_cast<std::uint32_t>(sequenceBase + static_cast<int>(k) + 1);
      }
      PdoRecord& record = table[k];
      const LocatedUnit unit = LocateUnit(state, side, part.blockKind, n);
      const std::uint32_t entry =
          MappingEntry(part.mapKind, unit.slot, static_cast<std::uint8_t>(unit.index));
      const std::string slotText = SignedText(unit.slot);
      const std::string unitText =
          part.blockKind == KindDigital ? ByteRangeText(unit.index, unit.channels) : SignedText(unit.index);
      const std::size_t first = static_cast<std::size_t>(place * width);
      for (std::size_t p = first; p < first + width; ++p) {
        record.Mapping[p] = entry;
        record.MapSlot[p] = slotText;
        record.MapChannel[p] = unitText;
      }
      record.MapCount = static_cast<std::uint8_t>(first + width);
      if (n == part.units - 1) {
        EmptyPositionsFrom(record, first + width);
      } else if (place == perAssembly - 1) {
        ++k;
      }
    }
  }

  const std::size_t count = std::min(k + 1, PdoTableSize);
  AssemblyCount(state, side) = static_cast<std::uint8_t>(count);
  for (std::size_t t = count; t < PdoTableSize; ++t) EmptyAssembly(table[t]);

  AssemblyGenerationResult result;
  if (overflow) {
    result.Complete = false;
    result.LeftOut = LeftOutSentence(side, leftOut);
  }
  return result;
}

void ClearAssemblies(SharedState& state, Direction direction) {
  const Side side = SideOf(direction);
  PdoTable& table = AssemblyTable(state, side);
  for (std::size_t t = 0; t < PdoTableSize; ++t) {
    PdoRecord& record = table[t];
    record.TransTypeIndex = 1;
    record.InhibitTime = 0;
    record.EventTimer = 0;
    EmptyAssembly(record);
    // The input side gets the identifier words of the predefined transmit
    // objects, as the controller's own defaults have them.
    if (side == Side::Input) {
      record.CobId = t < 4 ? 0x180u + 0x100u * static_cast<std::uint32_t>(t) + state.Rack.NodeId : 0x80000000u;
    }
  }
  AssemblyCount(state, side) = 0;
}

}  // namespace fieldset
