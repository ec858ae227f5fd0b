#pragma once
// The "Assembly Object Setting" step of a DeviceNet configuration: per
// direction the user keeps the generated assemblies ("Default mode") or
// composes them by hand ("User define mode") from the modules' data units.
// The window is a thin shell around this class: it forwards each event,
// shows the messages of the outcome, applies the view requests and then
// copies `Controls()` into its widgets.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/PdoRecord.h"
#include "base/SharedState.h"
#include "devicenet/AssemblyTypes.h"
#include "devicenet/UserMessage.h"

namespace fieldset {

enum class AssemblyMode : std::uint8_t { Default, UserDefined };

// Back colours of the space indicators, as indices of the 16-colour palette.
inline constexpr std::uint8_t IndicatorInUse = 12;  // light red
inline constexpr std::uint8_t IndicatorFree = 0;    // black

inline constexpr const char* NewInstanceItem = "New";

struct ComboControl {
  std::vector<std::string> Items;
  int Selected = -1;  // -1: nothing selected
  bool Enabled = true;
};

// Everything the window shows, as plain data.
struct AssemblyEditorControls {
  // OutPara / InPara option pairs.
  bool OutputModeEnabled = true;
  bool InputModeEnabled = true;
  AssemblyMode OutputMode = AssemblyMode::Default;
  AssemblyMode InputMode = AssemblyMode::Default;
  // InsType 0 (direction), InsType 1 (instance), InsMap_C 0 (slot), InsMap_C 1 (unit).
  std::array<ComboControl, 2> InsType;
  std::array<ComboControl, 2> InsMap;
  bool SetEnabled = true;     // AddPDOMapping
  bool ClearEnabled = true;   // ClearPDOMapping
  bool AddEnabled = true;     // AddPDOPara
  bool UpdateEnabled = true;  // UpdatePDOPara
  bool DeleteEnabled = true;  // DeletePDO
  bool AssemblyViewEnabled = true;
  // PDORemainSpace 0..7 back colours and PDOMapLabel 0..7 captions.
  std::array<std::uint8_t, PdoPositions> IndicatorColour{};
  std::array<std::string, PdoPositions> Caption{};
  // The one PDOMapLabel shown (pointer resting on its indicator), or -1.
  int VisibleCaption = -1;
};

// One row of the assembly view to rewrite after Add or Update.
struct ViewRowRequest {
  Side side = Side::Output;
  int position = 0;
};

// What an event asks of the window beyond refreshing its controls.
struct EditorOutcome {
  std::vector<UserMessage> Messages;
  // Select the assembly view's tab of this side (which rebuilds the view).
  std::optional<Side> ShowViewTab;
  std::optional<ViewRowRequest> RewriteViewRow;
};

enum class AfterEditorClose { ConnectionWindow, MainWindow };

class AssemblyEditor {
 public:
  AssemblyEditor(SharedState& state, bool offline);

  // Loading the window: restores the modes from the stored section and
  // generates, restores or clears each side. While the state holds settings
  // the person chose earlier (SettingsHeld: a rack file, a finish), the modes
  // are those of NextUserDefinedFlags and a side in "User define mode" keeps
  // its assemblies; otherwise the EDS texts start empty.
  EditorOutcome Open();

  // OutPara / InPara click.
  EditorOutcome ClickMode(Side side, AssemblyMode mode);
  // InsType 0 (direction list) item chosen.
  EditorOutcome SelectDirection(int item);
  // InsType 1 (instance list) item chosen.
  EditorOutcome SelectInstance(int item);
  // InsMap_C 0 (slot list) item chosen.
  EditorOutcome SelectModule(int item);
  // InsMap_C 1 (unit list) item chosen.
  EditorOutcome SelectUnit(int item);

  EditorOutcome Set();
  EditorOutcome Clear();
  EditorOutcome Add();
  EditorOutcome Update();
  EditorOutcome Delete();

  // Records the chosen modes in NextUserDefinedFlags; the window then shows
  // the connection window and closes.
  void Next();
  // Back from the connection window: the editor is shown again with the
  // assemblies as they were left, and closing it now returns to the main
  // window.
  void Resume() { leavingForward_ = false; }
  // The window is closing: which window comes next. Without Next the
  // assembly counts are dropped.
  AfterEditorClose Close();
  // The finish failed: the controls are the user's again.
  void ProcessError();
  // Pointer on indicator i (0..7), or -1 for the window background.
  void HoverIndicator(int indicator);

  AssemblyEditorControls Controls() const;

  // The working copy and where it came from.
  const PdoRecord& StagedAssembly() const { return staged_; }
  int StagedIndex() const { return stagedIndex_; }
  Side StagedSide() const { return stagedSide_; }
  bool LeavingForward() const { return leavingForward_; }
  Side EditedSide() const { return edited_; }
  AssemblyMode Mode(Side side) const { return side == Side::Output ? outputMode_ : inputMode_; }

 private:
  bool HasModules(Side side) const;
  bool AnyModules() const;
  bool Editable() const;
  bool NewSelected() const;
  const IoBlock* SelectedBlock() const;
  void FillInstanceList(bool withNew);
  void RunModeHandling(Side side, AssemblyMode mode, EditorOutcome& outcome);
  void RunDirectionSelection(int item);
  void RunInstanceSelection(int item);
  void RunModuleSelection(int item);
  void StoreStagedAt(std::size_t position);

  SharedState& state_;
  bool offline_;
  AssemblyMode outputMode_ = AssemblyMode::Default;
  AssemblyMode inputMode_ = AssemblyMode::Default;
  Side edited_ = Side::Output;
  PdoRecord staged_{};
  int stagedIndex_ = -1;
  Side stagedSide_ = Side::Output;
  bool leavingForward_ = false;
  // Set while Open keeps the assemblies the state holds.
  bool keepHeld_ = false;
  std::array<std::vector<std::string>, 2> insTypeItems_;
  std::array<int, 2> insTypeSelected_{-1, -1};
  std::array<std::vector<std::string>, 2> insMapItems_;
  std::array<int, 2> insMapSelected_{-1, -1};
  std::array<std::uint8_t, PdoPositions> indicator_{};
  std::array<std::string, PdoPositions> caption_{};
  int visibleCaption_ = -1;
};

}  // namespace fieldset
