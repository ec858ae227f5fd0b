#pragma once
// "Assembly Object Information": the output and the input assembly
// instances, one tab per direction that has modules. The assembly editor
// selects its tabs and rewrites single rows while it edits; opening the view
// again while it is loaded only brings it to the front.

#include <QWidget>

#include "base/SharedState.h"
#include "devicenet/AssemblyTypes.h"
#include "widgets/OpenWindows.h"

class QGroupBox;
class QLabel;
class QTabBar;

namespace fieldset {

class TextGridView;

class AssemblyObjectView : public QWidget {
 public:
  // `editorShowsOutput`: the editor's direction list shows "Output", which
  // decides the tab selected first.
  AssemblyObjectView(const SharedState& state, bool editorShowsOutput);

  // Loads the view of `state` among the open `windows` (unless it is
  // loaded) and shows it, not modal.
  static AssemblyObjectView* Open(OpenWindows& windows, const SharedState& state, bool editorShowsOutput);
  // The loaded view, or nullptr.
  static AssemblyObjectView* Loaded(const OpenWindows& windows);
  // Unloads it if it is loaded.
  static void Unload(OpenWindows& windows);

  // Selects the tab of the side, which rebuilds the grids.
  void ShowSide(Side side);
  // Writes the assembly at `position` of the side into its row of the
  // records grid as the editor holds it (columns 2 to 4 and the raw grids
  // stay as they are), whichever tab is selected.
  void RewriteRow(Side side, int position);

 private:
  // Controls, each with the documented name it carries as objectName.
  QGroupBox* frame_ = nullptr;             // AssObjFrame
  QTabBar* sideTabs_ = nullptr;            // AssObjParaTableTag
  TextGridView* recordGrid_ = nullptr;     // AssObjParaRecord
  QLabel* outputRawLabel_ = nullptr;       // RawMapLabel1
  TextGridView* outputRawGrid_ = nullptr;  // RawMapGrid1
  QLabel* inputRawLabel_ = nullptr;        // RawMapLabel2
  TextGridView* inputRawGrid_ = nullptr;   // RawMapGrid2

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Rebuild();
  void PlaceRawGrids();

  const SharedState& state_;
};

}  // namespace fieldset
