#pragma once
// Sixteen hand-made output and sixteen hand-made input assemblies, the most
// the tables hold and the longest block-2 image (327 words, blocks 2 to 7).

#include <gtest/gtest.h>

#include "devicenet/AssemblyEditor.h"

namespace fieldset::testing {

// For a rack whose first module of each side is digital (two bytes at least)
// and whose second is analog (four channels at least): every assembly takes
// a digital byte, and every other one an analog channel too, so no two
// neighbours are alike.
inline void SixteenEach(AssemblyEditor& editor) {
  editor.ClickMode(Side::Output, AssemblyMode::UserDefined);
  editor.ClickMode(Side::Input, AssemblyMode::UserDefined);
  for (int direction = 0; direction < 2; ++direction) {
    editor.SelectDirection(direction);  // 0 "Output", 1 "Input"
    for (int k = 0; k < 16; ++k) {
      editor.SelectModule(0);  // the digital module of the side
      editor.SelectUnit(k % 2);
      editor.Set();
      if (k % 2 == direction) {
        editor.SelectModule(1);  // the analog module
        editor.SelectUnit(k % 4);
        editor.Set();
      }
      ASSERT_TRUE(editor.Add().Messages.empty()) << direction << " " << k;
    }
  }
}

}  // namespace fieldset::testing
