#pragma once
// "Assembly Object Setting": the first DeviceNet configuration window. A
// thin shell over AssemblyEditor: each event goes to the model, its messages
// to the person, its view requests to the assembly view, and then the
// controls are copied from the model.

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

#include "devicenet/AssemblyEditor.h"
#include "modules/ui/ModuleInfoWindow.h"
#include "widgets/ConfigurationContext.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace fieldset {

// Shows the assembly editor (not modal); the main window is hidden meanwhile.
void OpenAssemblyEditorWindow(const ConfigurationContext& context);
// Closes the editor, the connection window and every view they opened.
void CloseDeviceNetWindows(OpenWindows& windows);

class AssemblyEditorWindow : public QWidget {
 public:
  explicit AssemblyEditorWindow(const ConfigurationContext& context);
  ~AssemblyEditorWindow() override;

  // The open editor window (shown, or hidden behind the connection window),
  // or nullptr.
  static AssemblyEditorWindow* Find(const OpenWindows& windows);

  // Loading: the model's opening, then the window is centred and shown.
  void Load();
  // Back from the connection window: shown again as it was left.
  void ComeBack();
  // The finish failed: the controls are the user's again.
  void ProcessError();
  // Closes without showing another window (program exit, a finished configuration).
  void CloseQuietly();

  // Event handlers, public so tests reach them as a person would.
  void ClickMode(Side side, AssemblyMode mode);
  void Next();
  void HoverIndicator(int indicator);

  const AssemblyEditor& Model() const { return editor_; }
  bool ShowsOutput() const;

 private:
  // Controls, each with the documented name it carries as objectName (an
  // array's controls add "_" and their index).
  QGroupBox* outputModeFrame_ = nullptr;              // OutputInstanceFrame
  QGroupBox* inputModeFrame_ = nullptr;               // InputInstanceFrame
  std::array<QRadioButton*, 2> outputModeButtons_{};  // OutPara
  std::array<QRadioButton*, 2> inputModeButtons_{};   // InPara
  QGroupBox* assemblyFrame_ = nullptr;                // AssemblySetFrame
  std::array<QComboBox*, 2> assemblyLists_{};         // InsType: 0 direction, 1 instance number
  QGroupBox* mappingFrame_ = nullptr;                 // IOMappingFrame
  std::array<QComboBox*, 2> mappingLists_{};          // InsMap_C: 0 slot, 1 channel
  QPushButton* setMappingButton_ = nullptr;           // AddPDOMapping
  QPushButton* clearMappingButton_ = nullptr;         // ClearPDOMapping
  QPushButton* addAssemblyButton_ = nullptr;          // AddPDOPara
  QPushButton* updateAssemblyButton_ = nullptr;       // UpdatePDOPara
  QPushButton* deleteAssemblyButton_ = nullptr;       // DeletePDO
  QGroupBox* spaceFrame_ = nullptr;                   // SpaceStatusFrame
  std::array<QLabel*, 8> byteIndicators_{};           // PDORemainSpace
  std::array<QLabel*, 8> byteCaptions_{};             // PDOMapLabel
  QPushButton* assemblyViewButton_ = nullptr;         // ShowSettingResult
  QPushButton* applicationViewButton_ = nullptr;      // AppObj
  QPushButton* moduleViewButton_ = nullptr;           // ShowBrixInf
  QPushButton* nextButton_ = nullptr;                 // NextButton
  QPushButton* backButton_ = nullptr;                 // Command2

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  void Apply(const EditorOutcome& outcome);
  void Refresh();
  void ShowModuleView();
  void CloseModuleView();

  ConfigurationContext context_;
  AssemblyEditor editor_;
  QPointer<ModuleInfoWindow> moduleView_;
  bool quiet_ = false;
};

}  // namespace fieldset
