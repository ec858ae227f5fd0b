#pragma once
// The rack drawn by the program: a CPU module and 8, 4, 2 or 1 I/O bays.
// The slot buttons are laid over the bays (see BayRect).

#include <QRect>
#include <QWidget>

namespace fieldset {

class RackPictureView : public QWidget {
  Q_OBJECT
 public:
  RackPictureView(int slotCount, QWidget* parent = nullptr);
  int slotCount() const { return slotCount_; }
  // Where bay `slot` lies inside the picture.
  static QRect BayRect(int slotCount, int slot, QSize pictureSize);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int slotCount_;
};

}  // namespace fieldset
