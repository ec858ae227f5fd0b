/*
 * Holds the assembly editor's list selections and a working copy of one assembly, and writes into
 * the assembly tables of the shared state. Open and ClickMode set a side's mode through
 * RunModeHandling. That step generates, loads, keeps or clears the side's table, then cascades
 * through direction, instance and module selection to refill the four lists. Set and Clear change
 * only the staged copy, the captions and the indicators; Add, Update and Delete copy it into the
 * table or shift the table. stagedIndex_ and stagedSide_ decide whether an instance selection
 * reloads the staged copy.
 */
#include "devicenet/AssemblyEditor.h"

#include <algorithm>

#include "base/NumberText.h"
#include "devicenet/AssemblySection.h"
#include "devicenet/DefaultAssemblies.h"
#include "link/OperationState.h"

namespace fieldset {

namespace {

const char* kOutputItem = "Output";
const char* kInputItem = "Input";

// Caption of a mapped position, e.g. slot "3" and unit "1" give "s3c1", with TrimSpaces applied to
// each part first.
std::string MapCaption(const std::string& slotText, const std::string& unitText) {
  return "s" + TrimSpaces(slotText) + "c" + TrimSpaces(unitText);
}

// Every index that comes from the window passes through this check; -1 fails it.
bool ValidItem(const std::vector<std::string>& items, int item) {
  return item >= 0 && item < static_cast<int>(items.size());
}

}  // namespace

AssemblyEditor::AssemblyEditor(SharedState& state, bool offline) : state_(state), offline_(offline) {}

bool AssemblyEditor::HasModules(Side side) const {
  return SideBlockCount(state_, side) > 0;
}

bool AssemblyEditor::AnyModules() const {
  return HasModules(Side::Output) || HasModules(Side::Input);
}

// The hand-editing controls work only on a side in "User define mode", and
// never offline, where the window only shows what the rack gives.
bool AssemblyEditor::Editable() const {
  return AnyModules() && !offline_ && Mode(edited_) == AssemblyMode::UserDefined;
}

// True only when the chosen instance is the "New" item that FillInstanceList appends last.
bool AssemblyEditor::NewSelected() const {
  const auto& items = insTypeItems_[1];
  const int item = insTypeSelected_[1];
  return ValidItem(items, item) && items[item] == NewInstanceItem;
}

// Null when no slot is chosen (-1) or the index lies beyond the edited side's block count.
const IoBlock* AssemblyEditor::SelectedBlock() const {
  const int item = insMapSelected_[0];
  if (item < 0 || item >= static_cast<int>(SideBlockCount(state_, edited_))) return nullptr;
  return &SideBlocks(state_, edited_)[item];
}

// Add needs "New" chosen, while Update and Delete need an existing instance, and Delete simply
// follows Update. Offline, the mode buttons and editing stay off, but the instance lists and the
// view stay usable whenever any module exists.
AssemblyEditorControls AssemblyEditor::Controls() const {
  AssemblyEditorControls c;
  const bool any = AnyModules();
  const bool editable = Editable();
  const bool selected = ValidItem(insTypeItems_[1], insTypeSelected_[1]);
  c.OutputModeEnabled = HasModules(Side::Output) && !offline_;
  c.InputModeEnabled = HasModules(Side::Input) && !offline_;
  c.OutputMode = outputMode_;
  c.InputMode = inputMode_;
  for (std::size_t i = 0; i < 2; ++i) {
    c.InsType[i] = {insTypeItems_[i], insTypeSelected_[i], any};
    c.InsMap[i] = {insMapItems_[i], insMapSelected_[i], editable};
  }
  c.SetEnabled = editable;
  c.ClearEnabled = editable;
  c.AddEnabled = editable && selected && NewSelected();
  c.UpdateEnabled = editable && selected && !NewSelected();
  c.DeleteEnabled = c.UpdateEnabled;
  c.AssemblyViewEnabled = any;
  c.IndicatorColour = indicator_;
  c.Caption = caption_;
  c.VisibleCaption = visibleCaption_;
  return c;
}

EditorOutcome AssemblyEditor::Open() {
  EditorOutcome outcome;
  // Each opening starts with no mode clicks, no forward exit and no edits, and ends any running
  // operation before the tables are touched.
  state_.DeviceNet.ModeClickCount = 0;
  leavingForward_ = false;
  OperationEnds(state_);
  state_.DeviceNet.AssembliesEdited = 0;
  visibleCaption_ = -1;

  // Stored flags count only when the EEPROM image is usable and holds application 1; otherwise
  // both sides start from flags 0.
  const bool storedDeviceNet = state_.Eeprom.Validity == ImageValidity::Usable && state_.Eeprom.StoredApplication == 1;
  state_.Settings.UserDefinedFlags = storedDeviceNet ? StoredAssemblyFlags(state_) : 0;
  const bool held = state_.Settings.SettingsHeld;
  // The EDS texts are not stored in the controller.
  if (!held) {
    state_.Settings.EdsDescription.clear();
    state_.Settings.EdsCreatedBy.clear();
  }
  // Held settings take their modes from NextUserDefinedFlags, others from the stored flags, one
  // bit per side via UserDefinedBit.
  const std::uint8_t modes = held ? state_.DeviceNet.NextUserDefinedFlags : state_.Settings.UserDefinedFlags;
  const auto modeOfBit = [&](Side side) {
    return (modes & UserDefinedBit(side)) ? AssemblyMode::UserDefined : AssemblyMode::Default;
  };
  // Set only for the runs inside Open, so that the User-define branch keeps the held tables.
  keepHeld_ = held;

  const bool outputs = HasModules(Side::Output);
  const bool inputs = HasModules(Side::Input);
  // Output runs first and Input second, so the last run leaves Input as the edited side and
  // selected in the direction list.
  if (outputs && inputs) {
    insTypeItems_[0] = {kInputItem, kOutputItem};
    RunModeHandling(Side::Output, modeOfBit(Side::Output), outcome);
    RunModeHandling(Side::Input, modeOfBit(Side::Input), outcome);
  } else if (outputs) {
    insTypeItems_[0] = {kOutputItem};
    RunModeHandling(Side::Output, modeOfBit(Side::Output), outcome);
    stagedSide_ = Side::Output;
  } else if (inputs) {
    insTypeItems_[0] = {kInputItem};
    RunModeHandling(Side::Input, modeOfBit(Side::Input), outcome);
    stagedSide_ = Side::Input;
  }
  // Later mode clicks load from the EEPROM or clear again instead of keeping the tables.
  keepHeld_ = false;
  return outcome;
}

EditorOutcome AssemblyEditor::ClickMode(Side side, AssemblyMode mode) {
  EditorOutcome outcome;
  if (!HasModules(side) || offline_) return outcome;
  RunModeHandling(side, mode, outcome);
  return outcome;
}

void AssemblyEditor::RunModeHandling(Side side, AssemblyMode mode, EditorOutcome& outcome) {
  (side == Side::Output ? outputMode_ : inputMode_) = mode;
  // Counts every run, the ones made by Open included.
  state_.DeviceNet.ModeClickCount += 1;
  const Direction direction = DirectionOf(side);
  if (mode == AssemblyMode::Default) {
    // Default mode always regenerates; an incomplete generation reports its LeftOut text as a
    // message.
    const AssemblyGenerationResult result = GenerateDefaultAssemblies(state_, direction);
    if (!result.Complete) outcome.Messages.push_back({result.LeftOut, ""});
  } else if (keepHeld_) {
    // The assemblies the person composed (or a rack file gave) stay.
  } else if ((state_.Settings.UserDefinedFlags & UserDefinedBit(side)) &&
             state_.Eeprom.Validity == ImageValidity::Usable) {
    // User mode whose stored bit is set on a usable image reloads from the EEPROM. A failed load
    // still leaves what could be read in the table.
    if (!LoadStoredAssemblies(state_, direction)) {
      outcome.Messages.push_back(
          {side == Side::Output ? "The stored output assemblies are damaged; what could be read is shown."
                                : "The stored input assemblies are damaged; what could be read is shown.",
           ""});
    }
  } else {
    // Any other User-mode entry starts with an empty table and blank captions.
    ClearAssemblies(state_, direction);
    caption_.fill(std::string());
  }
  // The working copy of the other side must be reloaded at the next instance selection.
  stagedSide_ = OtherSide(side);

  // Chooses this side in the rebuilt direction list: Output is always item 0, and Input is item 1
  // when output modules exist, e.g. {Output, Input} with item 1.
  int item = 0;
  if (side == Side::Output) {
    insTypeItems_[0] = {kOutputItem};
    if (HasModules(Side::Input)) insTypeItems_[0].push_back(kInputItem);
  } else if (HasModules(Side::Output)) {
    insTypeItems_[0] = {kOutputItem, kInputItem};
    item = 1;
  } else {
    insTypeItems_[0] = {kInputItem};
  }
  RunDirectionSelection(item);
  // The window rebuilds the view of the side just handled.
  outcome.ShowViewTab = side;
}

EditorOutcome AssemblyEditor::SelectDirection(int item) {
  EditorOutcome outcome;
  if (ValidItem(insTypeItems_[0], item)) RunDirectionSelection(item);
  return outcome;
}

// Lists "1" to count, then "New", e.g. count 2 gives {"1","2","New"} with "New" at index 2, equal
// to the count.
void AssemblyEditor::FillInstanceList(bool withNew) {
  auto& items = insTypeItems_[1];
  items.clear();
  const int count = AssemblyCount(state_, edited_);
  for (int i = 1; i <= count; ++i) items.push_back(std::to_string(i));
  if (withNew) items.push_back(NewInstanceItem);
}

void AssemblyEditor::RunDirectionSelection(int item) {
  insTypeSelected_[0] = item;
  // The side follows the text of the chosen item, not its index, since the list order depends on
  // which sides have modules.
  edited_ = insTypeItems_[0][item] == kOutputItem ? Side::Output : Side::Input;

  // "New" is offered only in User define mode and while the table has a free position.
  FillInstanceList(Mode(edited_) == AssemblyMode::UserDefined &&
                   AssemblyCount(state_, edited_) < PdoTableSize);

  insMapItems_[0].clear();
  const IoBlock* blocks = SideBlocks(state_, edited_);
  for (std::size_t i = 0; i < SideBlockCount(state_, edited_); ++i) {
    // Index i here is the same block index that SelectedBlock later uses.
    insMapItems_[0].push_back(std::to_string(blocks[i].Slot));
  }

  // Selections go to -1 before the first item is reselected, so an empty list leaves nothing
  // chosen.
  insTypeSelected_[1] = -1;
  if (!insTypeItems_[1].empty()) RunInstanceSelection(0);
  insMapSelected_[0] = -1;
  insMapItems_[1].clear();
  insMapSelected_[1] = -1;
  if (!insMapItems_[0].empty()) RunModuleSelection(0);
}

EditorOutcome AssemblyEditor::SelectInstance(int item) {
  if (ValidItem(insTypeItems_[1], item)) RunInstanceSelection(item);
  return {};
}

void AssemblyEditor::RunInstanceSelection(int item) {
  insTypeSelected_[1] = item;
  // "New" stands at position count, where the table holds an empty record.
  const int position = std::min(item, static_cast<int>(PdoTableSize) - 1);
  // The staged copy reloads only when the position or side changed, so reselecting the same
  // instance keeps unsaved Set and Clear work.
  if (position != stagedIndex_ || stagedSide_ != edited_) {
    const PdoRecord& source = AssemblyTable(state_, edited_)[position];
    staged_ = PdoRecord{};
    // Clamping to PdoPositions keeps a damaged count from running past the mapping arrays.
    staged_.MapCount = std::min<std::uint8_t>(source.MapCount, PdoPositions);
    for (std::size_t p = 0; p < staged_.MapCount; ++p) {
      staged_.Mapping[p] = source.Mapping[p];
      staged_.MapSlot[p] = source.MapSlot[p];
      staged_.MapChannel[p] = source.MapChannel[p];
    }
    stagedIndex_ = position;
    stagedSide_ = edited_;
  }
  // Captions and indicators are always redrawn from the staged copy, whether or not it was
  // reloaded.
  for (std::size_t p = 0; p < PdoPositions; ++p) {
    if (p < staged_.MapCount) {
      caption_[p] = MapCaption(staged_.MapSlot[p], staged_.MapChannel[p]);
      indicator_[p] = IndicatorInUse;
    } else {
      caption_[p].clear();
      indicator_[p] = IndicatorFree;
    }
  }
}

EditorOutcome AssemblyEditor::SelectModule(int item) {
  if (ValidItem(insMapItems_[0], item)) RunModuleSelection(item);
  return {};
}

void AssemblyEditor::RunModuleSelection(int item) {
  insMapSelected_[0] = item;
  auto& units = insMapItems_[1];
  units.clear();
  const IoBlock* block = SelectedBlock();
  if (block == nullptr) return;
  // Digital blocks list byte ranges, while other blocks list unit numbers 0 to Size-1.
  for (int b = 0; b < block->Size; ++b) {
    units.push_back(block->Kind == KindDigital ? ByteRangeText(b, block->Channels) : std::to_string(b));
  }
  // A unit is always chosen, so Set never appends a unit nobody picked.
  insMapSelected_[1] = units.empty() ? -1 : 0;
}

EditorOutcome AssemblyEditor::SelectUnit(int item) {
  if (ValidItem(insMapItems_[1], item)) insMapSelected_[1] = item;
  return {};
}

EditorOutcome AssemblyEditor::Set() {
  EditorOutcome outcome;
  const IoBlock* block = SelectedBlock();
  const int unit = insMapSelected_[1];
  // Needs an editable side, a chosen slot and a chosen unit; otherwise nothing changes.
  if (!Editable() || block == nullptr || !ValidItem(insMapItems_[1], unit)) return outcome;

  // Kinds that match no case, such as a counter block on the output side, leave 0, and Set does
  // nothing.
  std::uint8_t kind = 0;
  if (edited_ == Side::Output) {
    if (block->Kind == KindDigital) kind = DoByte;
    if (block->Kind == KindAnalog) kind = AoChannel;
  } else {
    if (block->Kind == KindDigital) kind = DiByte;
    if (block->Kind == KindAnalog) kind = AiChannel;
    if (block->Kind == KindCounter) kind = CounterValue;
  }
  if (kind == 0) return outcome;

  const std::size_t used = staged_.MapCount;
  // A unit takes UnitWidth positions out of eight, e.g. 7 used plus width 2 gives 9 and is
  // refused.
  const std::size_t width = static_cast<std::size_t>(UnitWidth(kind));
  if (used + width > PdoPositions) {
    // A counter that does not fit is passed over without a word.
    if (kind != CounterValue) outcome.Messages.push_back({"This PDO Space is not enough", ""});
    return outcome;
  }
  const std::uint32_t entry = MappingEntry(kind, block->Slot, static_cast<std::uint8_t>(unit));
  const std::string& slotText = insMapItems_[0][insMapSelected_[0]];
  const std::string& unitText = insMapItems_[1][unit];
  // Every position the unit takes holds the same entry and caption.
  for (std::size_t p = used; p < used + width; ++p) {
    staged_.Mapping[p] = entry;
    staged_.MapSlot[p] = slotText;
    staged_.MapChannel[p] = unitText;
    caption_[p] = MapCaption(slotText, unitText);
    indicator_[p] = IndicatorInUse;
  }
  staged_.MapCount = static_cast<std::uint8_t>(used + width);
  return outcome;
}

EditorOutcome AssemblyEditor::Clear() {
  EditorOutcome outcome;
  if (!Editable()) return outcome;
  if (staged_.MapCount == 0) {
    outcome.Messages.push_back({"NO PDO Mapping object can be deleted", ""});
    return outcome;
  }
  const std::size_t count = staged_.MapCount;
  // The width removed follows the last entry's kind. On the output side a DO byte is 1 and
  // anything else 2; on the input side a DI byte is 1, an AI channel 2 and anything else 4. E.g. 8
  // used, last one a counter: positions 4 to 7 clear, leaving 4.
  const std::uint32_t kind = EntryKind(staged_.Mapping[count - 1]);
  std::size_t width = 0;
  if (edited_ == Side::Output) {
    width = kind == DoByte ? 1 : 2;
  } else {
    width = kind == DiByte ? 1 : kind == AiChannel ? 2 : 4;
  }
  width = std::min(width, count);  // never below position 0
  for (std::size_t p = count - width; p < count; ++p) {
    EmptyPosition(staged_, p);
    indicator_[p] = IndicatorFree;
    // Units wider than one position leave "--" captions.
    caption_[p] = width == 1 ? "" : "--";
  }
  staged_.MapCount = static_cast<std::uint8_t>(count - width);
  return outcome;
}

// Only the count and the mapping arrays are copied, so the record's CobId stays as set.
void AssemblyEditor::StoreStagedAt(std::size_t position) {
  PdoRecord& record = AssemblyTable(state_, edited_)[position];
  record.MapCount = staged_.MapCount;
  record.Mapping = staged_.Mapping;
  record.MapSlot = staged_.MapSlot;
  record.MapChannel = staged_.MapChannel;
}

EditorOutcome AssemblyEditor::Add() {
  EditorOutcome outcome;
  if (!Editable() || !NewSelected()) return outcome;
  if (staged_.MapCount == 0) {
    outcome.Messages.push_back({"Mapping Objects must be more than one", ""});
    return outcome;
  }
  // Each Add recomputes the flags from the stored section, or 0 when the image is not usable.
  state_.Settings.UserDefinedFlags = state_.Eeprom.Validity == ImageValidity::Usable ? StoredAssemblyFlags(state_) : 0;
  state_.DeviceNet.AssembliesEdited = 1;

  // Here the "New" item's index, which equals the current count.
  const std::size_t position = static_cast<std::size_t>(insTypeSelected_[1]);
  std::uint8_t& count = AssemblyCount(state_, edited_);
  if (position >= PdoTableSize) return outcome;
  // An assembly defined by hand on the output side starts with identifier 0;
  // the input side keeps the predefined identifier of its position.
  if (edited_ == Side::Output) AssemblyTable(state_, edited_)[position].CobId = 0;
  // The count is raised before the copy, so the view row and the instance list include the new
  // assembly.
  count += 1;
  StoreStagedAt(position);
  outcome.RewriteViewRow = ViewRowRequest{edited_, static_cast<int>(position)};

  // With room left, "New" is listed again and reselected at the new count; when full, the last
  // assembly is selected instead.
  const bool full = count >= PdoTableSize;
  FillInstanceList(!full);
  RunInstanceSelection(full ? count - 1 : count);
  return outcome;
}

EditorOutcome AssemblyEditor::Update() {
  EditorOutcome outcome;
  if (!Editable() || NewSelected() || !ValidItem(insTypeItems_[1], insTypeSelected_[1])) return outcome;
  state_.DeviceNet.AssembliesEdited = 1;
  // AssembliesEdited is already set at this point, so a refused empty Update still counts as an
  // edit.
  if (staged_.MapCount == 0) {
    outcome.Messages.push_back({"Mapping Objects must be more than one", ""});
    return outcome;
  }
  const std::size_t position = static_cast<std::size_t>(insTypeSelected_[1]);
  StoreStagedAt(position);
  outcome.RewriteViewRow = ViewRowRequest{edited_, static_cast<int>(position)};
  outcome.Messages.push_back({"Mapping Objects update OK", ""});
  return outcome;
}

EditorOutcome AssemblyEditor::Delete() {
  EditorOutcome outcome;
  if (!Editable() || NewSelected() || !ValidItem(insTypeItems_[1], insTypeSelected_[1])) return outcome;
  state_.DeviceNet.AssembliesEdited = 1;
  const std::size_t position = static_cast<std::size_t>(insTypeSelected_[1]);
  std::uint8_t& count = AssemblyCount(state_, edited_);
  // Only existing assemblies can be deleted.
  if (position >= count) return outcome;
  PdoTable& table = AssemblyTable(state_, edited_);
  // The identifier word stays with its position; the contents move down.
  for (std::size_t t = position; t + 1 < count; ++t) {
    table[t].MapCount = table[t + 1].MapCount;
    table[t].Mapping = table[t + 1].Mapping;
    table[t].MapSlot = table[t + 1].MapSlot;
    table[t].MapChannel = table[t + 1].MapChannel;
  }
  table[count - 1].MapCount = 0;
  EmptyPositionsFrom(table[count - 1], 0);
  count -= 1;

  // After a delete the count is below the table size, so "New" is always offered.
  FillInstanceList(true);
  // Marking the other side forces RunInstanceSelection to reload even at the same position;
  // otherwise the staged copy would still hold the deleted assembly.
  stagedSide_ = OtherSide(edited_);
  RunInstanceSelection(static_cast<int>(position));
  outcome.ShowViewTab = edited_;
  return outcome;
}

void AssemblyEditor::Next() {
  // Bit 1 marks output and bit 2 input, e.g. output in User mode and input in Default gives 1.
  state_.DeviceNet.NextUserDefinedFlags = static_cast<std::uint8_t>((outputMode_ != AssemblyMode::Default ? 1 : 0) +
                                                                    (inputMode_ != AssemblyMode::Default ? 2 : 0));
  leavingForward_ = true;
}

AfterEditorClose AssemblyEditor::Close() {
  // After Next the assembly counts are kept for the connection window.
  if (leavingForward_) return AfterEditorClose::ConnectionWindow;
  state_.Settings.RxPdoCount = 0;
  state_.Settings.TxPdoCount = 0;
  return AfterEditorClose::MainWindow;
}

void AssemblyEditor::ProcessError() { OperationEnds(state_); }

void AssemblyEditor::HoverIndicator(int indicator) {
  // Any value outside the eight indicators hides all captions.
  visibleCaption_ = indicator >= 0 && indicator < static_cast<int>(PdoPositions) ? indicator : -1;
}

}  // namespace fieldset
