#include "link/Connect.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/NumberText.h"
#include "link/Block0Decode.h"
#include "link/Block0Image.h"
#include "link/ControllerReads.h"
#include "link/EepromBackup.h"
#include "link/EepromTransfer.h"
#include "link/OperationState.h"
#include "link/Progress.h"
#include "link/WriteSequence.h"
#include "modules/Catalogue.h"
#include "modules/RackChanges.h"

namespace fieldset {

namespace {

constexpr std::string_view kTop = "TRLCAN";
constexpr std::string_view kEeprom = "[EEPROM:]";
constexpr std::string_view kCom0 = "[COM0:]";
constexpr const char* kTimeout = "Timeout";
constexpr const char* kIllegal = "Received data is illegal";
// The longest block-2 image the program writes: 16 + 16 user-defined assemblies.
constexpr std::int32_t kLongestBlock2 = 12 + 4 * 4 + 40 * 16 + 40 * 16;

struct Failure {
  const char* message;
  const char* status;
};

const Failure kTimeoutFailure{kTimeout, kTimeout};
const Failure kIllegalFailure{kIllegal, kIllegal};
const Failure kNodeFailure{"NodeID Error", "NodeID or Application error"};

// The characters after "data=" in the last reply, or nullopt when it is missing.
std::optional<std::string> PortReadData(const Console& console) {
  const std::string reply = TrimSpaces(console.Reply());
  const auto at = reply.find("data=");
  if (at == std::string::npos) return std::nullopt;
  return reply.substr(at + 5);
}

std::string CharAt(const std::string& text, std::size_t oneBased) {
  return oneBased <= text.size() ? std::string(1, text[oneBased - 1]) : std::string{};
}

class ConnectRun {
 public:
  // `reads`, when given, holds what this operation read before (used, never
  // read again) and gets what this run reads.
  ConnectRun(SharedState& state, Console& console, Operator& op, ControllerReads* reads)
      : console_(console), op_(op), state_(state), reads_(reads ? reads : &ownReads_) {}

  // Everything after the port is open: the console brought to its top level,
  // the switches, both buses, the stored configuration, and "exit" so the
  // console is left where the next operation expects it. nullopt on success.
  // A controller this operation has identified already is not asked again,
  // and no word read already is read again: with everything read, nothing
  // is sent.
  std::optional<Failure> Run() {
    if (reads_->KnowsController(state_.Session.SelectedApplication)) {
      TakeIdentity(*reads_->Identity);
      phase_.emplace(
          console_, op_, PhaseConnect,
          2 + static_cast<std::size_t>(Block0WordCount(state_.Rack.SlotCount, state_.Session.SelectedApplication)));
    } else {
      if (auto f = IdentifyOnConsole()) return f;
      // Out of the serial-bus pass-through, to the top level.
      if (!Expect("/q", kTop)) return kTimeoutFailure;
    }
    if (auto f = ReadStoredConfiguration()) return f;
    if (inEeprom_ && !Expect("exit", kTop)) return kTimeoutFailure;
    return std::nullopt;
  }

  // The console brought to its top level, the switches and both buses read,
  // every slot identified; the identity is kept in the reads. The console is
  // left in the serial-bus pass-through.
  // `withImage`: the phase goes on with the firmware words and the block-0
  // image (a whole Connect); without, it ends with the buses.
  std::optional<Failure> IdentifyOnConsole(bool withImage = true) {
    if (auto f = ResetConsole()) return f;
    if (auto f = ReadSwitches()) return f;
    // From here the total is known: a parallel read per slot, then the
    // firmware words and the block-0 image.
    phase_.emplace(console_, op_, PhaseConnect,
                   static_cast<std::size_t>(state_.Rack.SlotCount) +
                       (withImage ? 2 + static_cast<std::size_t>(
                                            Block0WordCount(state_.Rack.SlotCount, state_.Session.SelectedApplication))
                                  : 0));
    if (auto f = ScanParallelBus()) return f;
    if (auto f = ProbeSerialBus()) return f;
    Identify();
    ControllerIdentity identity;
    identity.App = state_.Session.SelectedApplication;
    identity.NodeId = state_.Rack.NodeId;
    identity.NodeSwitches = state_.Rack.NodeSwitches;
    identity.BaudCode = state_.Rack.BaudCode;
    identity.SlotCount = state_.Rack.SlotCount;
    identity.Keys = keys_;
    identity.SerialSlot = emptyParallel_;
    identity.Confirmed = confirmed_;
    for (int s = 0; s < state_.Rack.SlotCount; ++s) identity.Models.push_back(state_.Rack.SlotTable[s].ModelName);
    reads_->Identity = std::move(identity);
    return std::nullopt;
  }

 private:
  void TakeIdentity(const ControllerIdentity& identity) {
    TakeControllerHead(state_, identity.NodeSwitches, identity.NodeId, identity.BaudCode, identity.SlotCount);
    keys_ = identity.Keys;
    emptyParallel_ = identity.SerialSlot;
    confirmed_ = identity.Confirmed;
    identityTaken_ = true;
    Identify();
  }

  // The words of `count` places from `address` of `block` on, each read
  // once in this operation; the EEPROM sub-console is entered on first need.
  bool Need(int block, int address, std::size_t count, std::vector<std::uint32_t>& words) {
    if (auto held = reads_->Words.Stretch(block, address, count)) {
      if (phase_) phase_->Advance(count);
      words = std::move(*held);
      return true;
    }
    if (!inEeprom_) {
      if (!Expect("use eeprom", kEeprom)) return false;
      inEeprom_ = true;
    }
    if (!ReadMissingWords(console_, reads_->Words, block, address, count)) return false;
    words = *reads_->Words.Stretch(block, address, count);
    return true;
  }

  bool Expect(std::string_view command, std::string_view marker) {
    return console_.SendAndExpect(command, marker);
  }

  std::optional<Failure> PortReadOnce(const std::string& command, std::string& data) {
    if (!Expect(command, kTop)) return kTimeoutFailure;
    auto found = PortReadData(console_);
    if (!found) return kIllegalFailure;
    data = *found;
    return std::nullopt;
  }

  // The switches and the slots' ID codes decide what is written and where:
  // a port read counts when two readings of its two characters agree, and a
  // third decides between two that differ.
  std::optional<Failure> PortRead(const std::string& command, std::string& data) {
    std::array<std::string, 3> read;
    for (std::size_t n = 0; n < read.size(); ++n) {
      if (auto f = PortReadOnce(command, read[n])) return f;
      for (std::size_t m = 0; m < n; ++m) {
        if (read[m].substr(0, 2) != read[n].substr(0, 2)) continue;
        data = read[n];
        return std::nullopt;
      }
    }
    console_.FailWith("the line is unreliable: \xE2\x80\x9C" + command + "\xE2\x80\x9D read as " +
                      read[0].substr(0, 2) + ", " + read[1].substr(0, 2) + " and " + read[2].substr(0, 2));
    return kTimeoutFailure;
  }

  std::optional<Failure> ResetConsole() {
    // The console may be at any level: these lines only leave it, and
    // their answers (whatever prompt follows) are not looked at.
    console_.SendIgnoringResult("/q");
    console_.SendIgnoringResult("exit");
    // Closes a long editor that may still be open; at another level the
    // console does not know the line and shows its prompt again.
    console_.SendIgnoringResult(".");
    if (!Expect("exit", kTop)) return kTimeoutFailure;
    return std::nullopt;
  }

  std::optional<Failure> ReadSwitches() {
    std::string data;
    if (auto f = PortRead("inp 0x3a0", data)) return f;
    // The node-ID switches print their two digits in reverse order.
    const auto nodeValue = HexTextToNumber(TrimSpaces(CharAt(data, 2) + CharAt(data, 1)));
    const auto switches = static_cast<std::uint8_t>((255u - nodeValue) & 0xFF);
    const unsigned node = DecodeNodeSwitches(switches, state_.Session.SelectedApplication);
    TakeNodeSwitches(state_, switches, static_cast<std::uint8_t>(node));
    if (node >= 128) return kNodeFailure;

    if (auto f = PortRead("inp 0x3c0", data)) return f;
    const auto baudValue = HexTextToNumber(TrimSpaces(CharAt(data, 1) + CharAt(data, 2)));
    const unsigned baud = (255u - baudValue) & 0xFF;
    TakeBaudCode(state_, static_cast<std::uint8_t>(baud));
    if (baud > 15) return kNodeFailure;

    if (auto f = PortRead("inp 0x1c0", data)) return f;
    TakeSlotCount(state_, LeadingNumber(CharAt(data, 1) + CharAt(data, 2)) == 50 ? 8 : 4);
    ClearSlotTable(state_);
    ClearRackSummary(state_);
    return std::nullopt;
  }

  std::optional<Failure> ScanParallelBus() {
    emptyParallel_.fill(false);
    for (int slot = 0; slot < state_.Rack.SlotCount; ++slot) {
      const bool lowSlots = slot < 4;
      const unsigned address = lowSlots ? 256u + 128u * slot : 64u + 32u * (slot - 4);
      // "inp 0x0" or "inp 0x1", then the address in upper-case hexadecimal
      // without leading zeros: "inp 0x0100" ... "inp 0x0280", "inp 0x140" ... "inp 0x1A0".
      const std::string addressText = NumberToHexText(address);
      std::string data;
      if (auto f = PortRead((lowSlots ? "inp 0x0" : "inp 0x1") + addressText, data)) return f;
      keys_[slot] = data.substr(0, 2);
      // Slots 0..3 read "FF" when no parallel module answers; slots 4..7 read
      // back their own address.
      emptyParallel_[slot] = lowSlots ? keys_[slot] == "FF" : keys_[slot] == addressText;
      phase_->Advance();
    }
    return std::nullopt;
  }

  std::optional<Failure> ProbeSerialBus() {
    if (!Expect("use com0", kCom0)) return kTimeoutFailure;
    if (!Expect("/slot " + SignedText(0), kCom0)) return kTimeoutFailure;
    // The first query wakes the serial bus; a bus that sleeps gets two seconds.
    if (!Expect("$00M", kCom0)) {
      console_.WaitMilliseconds(2000);
      if (!Expect("use com0", kCom0)) return kTimeoutFailure;
    }
    parallelKeys_ = keys_;
    for (int slot = 0; slot < state_.Rack.SlotCount; ++slot) {
      if (!emptyParallel_[slot]) continue;
      bool named = false;
      if (auto f = AskName(slot, keys_[slot], named)) return f;
      // A name damaged on the line may still be a name the catalogue knows
      // (SX105 read as SX106): it is taken only when a second reading agrees.
      if (auto f = ConfirmName(slot)) return f;
    }
    return std::nullopt;
  }

  // "/slot N" and "$00M": `key` gets the name between the module's address
  // and "{", or stays as it is when no serial module answers ("!" alone).
  std::optional<Failure> AskName(int slot, std::string& key, bool& named) {
    if (!Expect("/slot " + SignedText(slot), kCom0) || !Expect("$00M", kCom0)) return kTimeoutFailure;
    const std::string reply = TrimSpaces(console_.Reply());
    const auto bang = reply.find('!');
    if (bang == std::string::npos) return kIllegalFailure;
    const auto brace = reply.rfind('{');
    named = brace != std::string::npos;
    // "!", two address characters, the name, "{" and two check characters.
    // Module names hold no blanks: blanks inside come from a reply that
    // arrived in pieces.
    if (named) {
      key = brace > bang + 3 ? reply.substr(bang + 3, brace - bang - 3) : std::string{};
      std::erase_if(key, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    }
    return std::nullopt;
  }

  // Asks the module of `slot` for its name once more (the pass-through is
  // routed already): the two readings must agree, or a third agree with one.
  std::optional<Failure> ConfirmName(int slot) {
    std::string again = parallelKeys_[slot];
    bool named = false;
    if (auto f = AskName(slot, again, named)) return f;
    if (again != keys_[slot]) {
      std::string third = parallelKeys_[slot];
      if (auto f = AskName(slot, third, named)) return f;
      if (third != again && third != keys_[slot]) return kIllegalFailure;
      keys_[slot] = third;
    }
    // A slot that reported no name holds no module to name.
    confirmed_[slot] = named;
    return std::nullopt;
  }

  // A serial slot whose module differs from the one the stored image names
  // would drop the stored configuration: its name is read once more first.
  std::optional<Failure> ConfirmChangedSerialSlots() {
    std::vector<int> changed;
    for (int slot = 0; slot < state_.Rack.SlotCount; ++slot) {
      if (!emptyParallel_[slot] || confirmed_[slot]) continue;
      const std::size_t index = 5 + static_cast<std::size_t>(slot) / 2;
      if (index >= state_.Eeprom.Block0Image.size()) continue;
      const std::uint32_t entry = (state_.Eeprom.Block0Image[index] >> (slot % 2 == 0 ? 16 : 0)) & 0xFFFF;
      const SlotRecord& record = state_.Rack.SlotTable[slot];
      if (entry >> 8 == UnknownModule || entry == (std::uint32_t{record.ModuleCode} << 8 | record.ModuleType))
        continue;
      changed.push_back(slot);
    }
    if (changed.empty()) return std::nullopt;
    if ((inEeprom_ && !Expect("exit", kTop)) || !Expect("use com0", kCom0)) return kTimeoutFailure;
    inEeprom_ = false;
    for (int slot : changed)
      if (auto f = ConfirmName(slot)) return f;
    if (!Expect("/q", kTop)) return kTimeoutFailure;
    return std::nullopt;
  }

  void Identify() {
    for (int slot = 0; slot < state_.Rack.SlotCount; ++slot) {
      const auto s = static_cast<std::uint8_t>(slot);
      if (emptyParallel_[slot])
        IdentifySerialModule(state_, s, keys_[slot]);
      else
        IdentifyParallelModule(state_, s, keys_[slot]);
    }
  }

  std::optional<Failure> ReadStoredConfiguration() {
    // The firmware's identification: its version at address 0, its date at 4.
    std::vector<std::uint32_t> firmware;
    if (!Need(0, 0, 2, firmware)) return kTimeoutFailure;
    DecodeFirmwareWords(state_, firmware[0], firmware[1]);

    state_.Eeprom.Block0Size = Block0SizeFor(state_.Rack.SlotCount, state_.Session.SelectedApplication);
    const auto words =
        static_cast<std::size_t>(Block0WordCount(state_.Rack.SlotCount, state_.Session.SelectedApplication));
    state_.Eeprom.Block0Image.clear();
    if (!Need(0, Block0ImageAddress, words, state_.Eeprom.Block0Image)) return kTimeoutFailure;
    DecodeBlock0Header(state_);
    // Names read in this operation already were read on this same line.
    if (state_.Eeprom.Validity != ImageValidity::Damaged && !identityTaken_) {
      if (auto f = ConfirmChangedSerialSlots()) return f;
    }
    const ModuleComparison comparison = CompareStoredModules(state_);

    StoredConfigOutcome outcome = StoredConfigOutcome::Kept;
    if (state_.Eeprom.Validity == ImageValidity::Damaged) {
      outcome = StoredConfigOutcome::Invalid;
    } else {
      if (state_.Eeprom.Validity == ImageValidity::Usable && comparison.NewModulesFound &&
          !op_.AskYesNo("New additional Modules have been detected. Do you want to reserve the old information?"))
        ForgetStoredConfiguration(state_);
      if (state_.Eeprom.Validity != ImageValidity::Usable) {
        op_.ShowMessage("Module Arrangement has benn changed!", {}, Operator::Icon::Warning);
        outcome = StoredConfigOutcome::Discarded;
      }
    }
    SettleStoredConfig(state_, outcome);
    if (outcome != StoredConfigOutcome::Kept) return std::nullopt;

    phase_.reset();
    phase_.emplace(
        console_, op_, PhaseReadConfiguration,
        static_cast<std::size_t>(std::max(state_.Eeprom.Block1Size, 0) / 4) +
            static_cast<std::size_t>(state_.Eeprom.Block2Size < 0 || state_.Eeprom.Block2Size > kLongestBlock2
                                         ? 0
                                         : state_.Eeprom.Block2Size / 4));
    state_.Eeprom.Block1Image.clear();
    if (!Need(1, 0, static_cast<std::size_t>(std::max(state_.Eeprom.Block1Size, 0) / 4), state_.Eeprom.Block1Image))
      return kTimeoutFailure;
    // A size no configuration of this program can have means the header lies:
    // nothing after it is trusted.
    if (state_.Eeprom.Block2Size < 0 || state_.Eeprom.Block2Size > kLongestBlock2) {
      state_.Eeprom.StoredImageDamage = "the block-2 size in the stored header is damaged (" +
                                        std::to_string(state_.Eeprom.Block2Size) + " bytes, at most " +
                                        std::to_string(kLongestBlock2) + " are possible)";
      state_.Eeprom.Block2Size = 0;
      ForgetStoredConfiguration(state_);
    }
    state_.Eeprom.Block2Image.clear();
    if (!Need(2, 0, static_cast<std::size_t>(state_.Eeprom.Block2Size / 4), state_.Eeprom.Block2Image))
      return kTimeoutFailure;
    state_.Eeprom.Block2ImageCopy = state_.Eeprom.Block2Image;
    return std::nullopt;
  }

  Console& console_;
  Operator& op_;
  SharedState& state_;
  std::array<bool, MaxSlots> emptyParallel_{};
  std::array<std::string, MaxSlots> keys_{};
  std::optional<ProgressPhase> phase_;
  std::array<std::string, MaxSlots> parallelKeys_{};
  std::array<bool, MaxSlots> confirmed_{};  // names reported and read twice alike
  ControllerReads ownReads_;
  ControllerReads* reads_;
  bool inEeprom_ = false;
  bool identityTaken_ = false;
};

OperationResult Fail(SharedState& state, Console& console, Operator& op, const Failure& failure,
                     std::uint8_t portNumber) {
  // Stopped by the person between two reads: no fault of the line.
  const std::string message = console.StopRequested() ? InterruptedMessage : failure.message;
  // The status line tells the same story while the message box is open.
  op.SetStatus(console.StopRequested() ? InterruptedMessage : failure.status);
  // A failed exchange says what it met; switches out of range are no fault of the line.
  if (failure.message == kNodeFailure.message)
    op.ShowMessage(message, {}, Operator::Icon::Warning);
  else
    op.ShowMessageWithDetail(message, ExchangeFailureDetail(console, portNumber), {}, Operator::Icon::Error);
  if (console.link().IsOpen()) console.link().Close();
  OperationEnds(state);
  return OperationResult::Failed;
}

}  // namespace

std::string PortText(const SerialLink& link, std::uint8_t portNumber) {
  const std::string device = link.DeviceOf(portNumber);
  const std::string name = "COM" + SignedText(portNumber);
  return device.empty() ? name : name + " (" + device + ")";
}

std::string ExchangeFailureDetail(const Console& console, std::uint8_t portNumber) {
  const std::string& met = console.FailureDetail();
  return PortText(const_cast<Console&>(console).link(), portNumber) + ": " +
         (met.empty() ? "the controller's answer did not come as expected" : met);
}

OperationResult OpenControllerPort(SerialLink& link, Operator& op, std::uint8_t portNumber) {
  if (portNumber == 0) {
    op.ShowMessage("No COM port was found on this PC. Attach the controller's cable and restart the program.",
                   "Warning", Operator::Icon::Warning);
    return OperationResult::NotStarted;
  }
  if (link.IsOpen()) return OperationResult::Done;
  link.ClearInput();
  const PortOpenResult opened = link.Open(portNumber);
  const std::string name = "COM" + SignedText(portNumber);
  // "COM 5 is /dev/ttyUSB0: No such file or directory": the reason a link
  // gives names the device; one that gives none is named here.
  const std::string device = link.DeviceOf(portNumber);
  std::string detail = opened.errorText.empty() ? "the system gave no reason" : opened.errorText;
  if (!device.empty() && detail.rfind(device, 0) != 0) detail = device + ": " + detail;
  detail = name + " is " + detail;
  if (!opened.advice.empty()) detail += "\n" + opened.advice;
  switch (opened.status) {
    case PortOpenResult::Status::Opened:
      return OperationResult::Done;
    case PortOpenResult::Status::InUse: {
      const std::string text = name + " has been occupied";
      op.SetStatus(text);
      op.ShowMessageWithDetail(
          text, detail + ". Another program holds it: close that program, or choose another port.", {},
          Operator::Icon::Warning);
      return OperationResult::Failed;
    }
    case PortOpenResult::Status::OtherError:
      op.SetStatus("");
      // The system's own text names the device and the reason already; what
      // the person can do about it goes beside it.
      op.ShowMessageWithDetail(opened.errorText, opened.advice, {}, Operator::Icon::Warning);
      return OperationResult::Failed;
    case PortOpenResult::Status::NotFound:
      break;
  }
  op.ShowMessageWithDetail("Can't open " + name + "!", detail, "Warning", Operator::Icon::Warning);
  return OperationResult::NotStarted;
}

std::optional<ConnectFailure> IdentifyController(SharedState& state, Console& console, Operator& op,
                                                 ControllerReads& reads) {
  ConnectRun run(state, console, op, &reads);
  std::optional<Failure> failure = run.IdentifyOnConsole(false);
  if (!failure && !console.SendAndExpect("/q", kTop)) failure = kTimeoutFailure;
  if (failure) return ConnectFailure{failure->message, failure->status};
  return std::nullopt;
}

OperationResult Connect(SharedState& state, Console& console, Operator& op, std::uint8_t portNumber,
                        ControllerReads* reads) {
  if (state.Operation.Busy) return OperationResult::NotStarted;
  const OperationResult opened = OpenControllerPort(console.link(), op, portNumber);
  if (opened == OperationResult::Failed) {
    OperationEnds(state);
    return OperationResult::Failed;
  }
  if (opened != OperationResult::Done) return opened;
  op.OperationStarted();
  op.SetStatus("Connecting");
  ResetForConnect(state);
  ClearNewSlots(state);
  state.Eeprom.StoredImageDamage.clear();

  ConnectRun run(state, console, op, reads);
  const std::size_t repairsBefore = console.Repairs().size();
  const auto failure = run.Run();
  TellRepairs(op, console, repairsBefore);
  if (failure) return Fail(state, console, op, *failure, portNumber);
  console.link().Close();
  MarkRackKnown(state, true);
  OperationEnds(state);
  return OperationResult::Done;
}

unsigned DecodeNodeSwitches(std::uint8_t switches, Application application) {
  if (application == Application::DeviceNet) return (switches / 16u) * 10u + switches % 16u;
  return switches;
}

Application ApplicationAfterConnect(const SharedState& state) {
  if (state.Eeprom.Validity == ImageValidity::Damaged) return state.Session.SelectedApplication;
  return state.Eeprom.StoredApplication == 0 ? Application::CANopen : Application::DeviceNet;
}

void SelectConnectedApplication(SharedState& state, Application application) {
  if (application == state.Session.SelectedApplication) return;
  LoadBaudRateText(state, Application::CANopen);
  LoadBaudRateText(state, application);
  SetNodeId(state, static_cast<std::uint8_t>(DecodeNodeSwitches(state.Rack.NodeSwitches, application)));
}

int ResetEepromWordLimit(std::uint8_t slotCount) {
  return static_cast<int>(RoundHalfEven(slotCount / 4.0 * 7 + 17));
}

OperationResult ResetEeprom(SharedState& state, Console& console, Operator& op, std::uint8_t portNumber,
                            const SaveBackupFunction& saveBackup, const LocalDateTime& now,
                            const DescribeChangesFunction& describeChanges, ControllerReads* reads) {
  if (!op.AskOkCancel("Are you sure to delete data stored in TrellisCAN EEPROM, and reconnect to TrellisCAN") ||
      state.Operation.Busy)
    return OperationResult::NotStarted;
  // Zero from address 40 on: the header and the module arrangement, so the
  // next Connect finds no valid image. How far depends on the slot count
  // known before the reset.
  const int limit = ResetEepromWordLimit(state.Rack.SlotCount);
  const auto zeroed = static_cast<std::size_t>(std::max(limit - 10, 0));

  WriteSteps steps;
  steps.App = state.Session.SelectedApplication;
  steps.Incoming = {EepromRun{0, Block0ImageAddress, std::vector<std::uint32_t>(zeroed, 0)}};
  // What the reset changes, and what names the controller, is all it keeps.
  steps.ReadStoredImages = false;
  steps.Announce = true;
  steps.Erases = true;
  steps.WritingStatus = "Connecting";
  steps.Phase = PhaseResetEeprom;
  steps.UnverifiedText = "Timeout after the EEPROM was erased; the erase is not verified. Connect to check it.";
  steps.AlreadyHeldText = "The EEPROM holds no stored configuration already: nothing was written";
  WriteSequenceResult result =
      RunWriteSequence(state, console, op, steps, {portNumber, now, saveBackup, describeChanges, reads});
  if (reads) *reads = std::move(result.Reads);
  switch (result.Outcome) {
    case WriteOutcome::NotStarted:
      return OperationResult::NotStarted;
    case WriteOutcome::Cancelled:
      return OperationResult::Cancelled;
    case WriteOutcome::Declined:
    case WriteOutcome::Failed:
      return OperationResult::Failed;
    case WriteOutcome::Written:
      break;
  }
  return OperationResult::Done;
}

std::string FirmwareText(const SharedState& state) {
  return std::to_string(state.Rack.FirmwareMajor) + "." + PaddedDecimal(state.Rack.FirmwareMinor) + "---" +
         std::to_string(state.Rack.FirmwareYear) + "/" + PaddedDecimal(state.Rack.FirmwareMonth) + "/" +
         PaddedDecimal(state.Rack.FirmwareDay);
}

}  // namespace fieldset
