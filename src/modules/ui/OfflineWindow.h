#pragma once
// "Off-line Setting": a rack built without hardware. The user picks the slot
// count, applies a module to each slot, types the node ID and picks the baud
// rate; "Save Setting" rebuilds the rack as a hardware scan would and hands
// it to the main window.

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "base/SharedState.h"
#include "link/Operator.h"
#include "widgets/OpenWindows.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace fieldset {

// The firmware text of every rack built without hardware.
inline constexpr const char* OfflineFirmwareText = "Unknow";

class OpenWindows;
class RackPictureView;
class RackView;

// What the offline window needs from the main window it is opened from.
struct OfflineContext {
  // The program's open windows, held by the main window: the offline window
  // is found there and goes when the main window goes.
  OpenWindows& windows;
  SharedState& state;
  Operator& op;
  // Enables the main window (false: disables it while the offline window is open).
  std::function<void(bool)> enableMainWindow;
  // Selects the main window's "Online" option, as the person would.
  std::function<void()> selectOnline;
  // The save succeeded: the main window shows the rack (see MainWindow::ShowOfflineRack).
  std::function<void(const std::array<bool, 8>& givenModule, const QString& firmware)> showSavedRack;
};

// Loads and shows the window (not modal); the main window is disabled while it is open.
void OpenOfflineWindow(const OfflineContext& context);
// Unloads it without asking (the main window's "Online" option).
void CloseOfflineWindow(const OfflineContext& context);

class OfflineWindow : public QWidget {
  Q_OBJECT
 public:
  explicit OfflineWindow(const OfflineContext& context);
  ~OfflineWindow() override;

  // The open offline window, or nullptr. There is at most one.
  static OfflineWindow* Find(const OpenWindows& windows);

  // Event handlers, public so the main window's hooks and tests reach them.
  void ChooseSlotCount(int option);
  void OnSlotPressed(int slot, Qt::MouseButton button);
  void OnSlotHovered(int slot);
  void ApplyModule();
  void SaveSetting();
  // Closes without the unsaved-changes question.
  void CloseWithoutAsking();

  // Window-level state.
  std::array<std::string, 8> SlotChoice{};
  std::uint8_t EditSlot = 0;
  int PointedSlot = 8;
  std::uint8_t ChoiceOpen = 0;
  std::uint8_t Saved = 0;

 private:
  // Controls, each with the documented name it carries as objectName (an
  // array's controls add "_" and their index).
  QGroupBox* slotCountFrame_ = nullptr;              // SlotSelect
  std::array<QRadioButton*, 4> slotCountButtons_{};  // SlotNum
  QGroupBox* hardwareStateFrame_ = nullptr;          // CANParameterRegion
  QLineEdit* nodeIdBox_ = nullptr;                   // CANNodeId
  QComboBox* baudList_ = nullptr;                    // CANBaudrate
  QLineEdit* firmwareBox_ = nullptr;                 // FirmwareVer
  QGroupBox* rackFrame_ = nullptr;                   // Frame2
  std::array<RackPictureView*, 4> rackPictures_{};   // Trellis
  std::array<QPushButton*, 8> slotButtons_{};        // Slot
  QLabel* slotNameLabel_ = nullptr;                  // Label1
  QComboBox* moduleList_ = nullptr;                  // ModuleSelect
  QPushButton* applyModuleButton_ = nullptr;         // SettingParameter
  QPushButton* saveButton_ = nullptr;                // SetExit

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void FillModuleList();
  void FillSerialModuleList();
  void ShowSlotCount();
  void SetSlotColour(int slot, bool red);
  void GreyAllSlots();
  void PlaceLabelBy(int slot);
  void PlaceModuleSelectBy(int slot);
  void OnFrameHovered();
  void OnRackHovered();

  OfflineContext context_;
  SharedState& state_;
  RackView* rack_ = nullptr;
  bool askBeforeClosing_ = true;
};

}  // namespace fieldset
