/*
 * Maps the output or input side onto the shared PDO tables, counts and rack block lists. It also
 * derives the numbers and texts the DeviceNet views show: unit widths, instance IDs, sequence
 * numbers and digital byte ranges. Input numbering adds RxPdoCount, so it shifts whenever the
 * output count changes.
 */
#include "devicenet/AssemblyTypes.h"

#include <algorithm>

#include "base/NumberText.h"

namespace fieldset {

Side SideOf(Direction direction) {
  return direction == Direction::Receive ? Side::Output : Side::Input;
}

Direction DirectionOf(Side side) {
  return side == Side::Output ? Direction::Receive : Direction::Transmit;
}

Side OtherSide(Side side) {
  return side == Side::Output ? Side::Input : Side::Output;
}

PdoTable& AssemblyTable(SharedState& state, Side side) {
  return side == Side::Output ? state.Settings.RxPdoTable : state.Settings.TxPdoTable;
}

const PdoTable& AssemblyTable(const SharedState& state, Side side) {
  return side == Side::Output ? state.Settings.RxPdoTable : state.Settings.TxPdoTable;
}

std::uint8_t& AssemblyCount(SharedState& state, Side side) {
  return side == Side::Output ? state.Settings.RxPdoCount : state.Settings.TxPdoCount;
}

std::uint8_t AssemblyCount(const SharedState& state, Side side) {
  return side == Side::Output ? state.Settings.RxPdoCount : state.Settings.TxPdoCount;
}

const IoBlock* SideBlocks(const SharedState& state, Side side) {
  return side == Side::Output ? state.Rack.OutputBlocks.data() : state.Rack.InputBlocks.data();
}

std::size_t SideBlockCount(const SharedState& state, Side side) {
  const std::size_t count = side == Side::Output ? state.Rack.OutputBlockCount : state.Rack.InputBlockCount;
  return std::min(count, MaxSlots);
}

std::uint8_t UserDefinedBit(Side side) {
  return side == Side::Output ? 1 : 2;
}

// Any other kind, including 0 and the DO and DI bytes, takes one position.
int UnitWidth(std::uint8_t kind) {
  switch (kind) {
    case AoChannel:
    case AiChannel:
      return 2;
    case CounterValue:
      return 4;
    default:
      return 1;
  }
}

int OutputInstanceId(int position) {
  return 0x64 + position;
}

// Inputs continue after the outputs: with RxPdoCount 3, input position 0 gets 0x64 + 3 = 0x67.
int InputInstanceId(const SharedState& state, int position) { return 0x64 + state.Settings.RxPdoCount + position; }

int InstanceId(const SharedState& state, Side side, int position) {
  return side == Side::Output ? OutputInstanceId(position) : InputInstanceId(state, position);
}

int OutputSequenceNumber(int position) {
  return position + 1;
}

// With 3 outputs the first input is number 3 + 0 + 1 = 4.
int InputSequenceNumber(const SharedState& state, int position) { return state.Settings.RxPdoCount + position + 1; }

// For byte 2 of a 20-channel module, first is 16 and last is min(23, 19) = 19.
std::string ByteRangeText(int byteIndex, int channels) {
  const int first = 8 * byteIndex;
  int last = first + 7;
  // A module whose channel count is not known shows the full byte.
  if (channels > 0) last = std::min(last, channels - 1);
  return PaddedDecimal(first) + "~" + PaddedDecimal(last);
}

void EmptyPosition(PdoRecord& record, std::size_t position) {
  record.Mapping[position] = 0;
  record.MapSlot[position] = "--";
  record.MapChannel[position] = "--";
}

// A start of 8 or more empties nothing.
void EmptyPositionsFrom(PdoRecord& record, std::size_t from) {
  for (std::size_t p = from; p < PdoPositions; ++p) EmptyPosition(record, p);
}

}  // namespace fieldset
