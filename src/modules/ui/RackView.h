#pragma once
// The rack as the windows show it: the drawn picture for 8, 4, 2 or 1 slots
// (`Trellis_0` .. `Trellis_3`) with the eight slot toggle buttons (`Slot_0`
// .. `Slot_7`) over its bays. The main and the offline window both use it;
// labels a window puts next to a slot are children of the view, placed with
// MarkRect.
//
// The slot buttons toggle under the program's control only: the pointer over
// a button is a hover, a released mouse button (any) or Space/Select on the
// focused button is a press.

#include <QWidget>
#include <array>

class QPushButton;

namespace fieldset {

class RackPictureView;

class RackView : public QWidget {
  Q_OBJECT
 public:
  explicit RackView(QWidget* parent = nullptr);

  QPushButton* slotButton(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
  const std::array<QPushButton*, 8>& slotButtons() const { return slots_; }
  const std::array<RackPictureView*, 4>& pictures() const { return pictures_; }

  // Shows the picture of a rack with `slotCount` slots and hides the others;
  // any other count hides them all.
  void ShowPictureFor(int slotCount);
  // Red (255, 0, 0) or idle grey (192, 192, 192).
  void SetSlotColour(int slot, bool red);
  // Where a label naming slot `slot` goes: above the slot, centred on it.
  QRect MarkRect(int slot, int width) const;

 signals:
  void slotHovered(int slot);
  void slotPressed(int slot, Qt::MouseButton button);
  // The pointer over the picture, off the slot buttons.
  void pictureHovered();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::array<RackPictureView*, 4> pictures_{};
  std::array<QPushButton*, 8> slots_{};
};

}  // namespace fieldset
