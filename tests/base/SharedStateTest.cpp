/*
 * Checks how the baud-rate texts loaded for an application, together with the rack's baud code,
 * give the text shown for the baud rate.
 */
#include <gtest/gtest.h>

#include "base/SharedState.h"

namespace fieldset {
namespace {

TEST(SharedState, ApplicationChangeKeepsCanopenTextsBeyondDeviceNetCodes) {
  SharedState state;
  LoadBaudRateText(state, Application::CANopen);
  // Loading DeviceNet after CANopen overwrites only the entries DeviceNet has; entry 3 keeps
  // CANopen's text.
  LoadBaudRateText(state, Application::DeviceNet);
  EXPECT_EQ(state.Session.BaudRateText[0], "  125   Kbps");
  EXPECT_EQ(state.Session.BaudRateText[2], "  500   Kbps");
  EXPECT_EQ(state.Session.BaudRateText[3], "  125   Kbps");  // CANopen text left in place
  EXPECT_EQ(state.Session.BaudRateText[7], "1000   Kbps");
}

TEST(SharedState, BaudDisplayFollowsTheSelectedLayer) {
  struct Case {
    Application app;
    std::uint8_t code;
    const char* shown;
  };
  const Case cases[] = {
      {Application::CANopen, 0, "    10   Kbps"},  {Application::CANopen, 7, "1000   Kbps"},
      {Application::CANopen, 8, "Error"},          {Application::CANopen, 9, "Initial Mode"},
      {Application::DeviceNet, 2, "  500   Kbps"}, {Application::DeviceNet, 3, "Error"},
      {Application::DeviceNet, 9, "Initial Mode"},
  };
  for (const auto& c : cases) {
    SharedState state;
    LoadBaudRateText(state, Application::CANopen);
    // CANopen is loaded first in every case, so DeviceNet code 3 shows "Error" although the table
    // still holds a CANopen text there: the shown text follows the selected layer, not the table
    // alone.
    LoadBaudRateText(state, c.app);
    state.Rack.BaudCode = c.code;
    EXPECT_EQ(BaudDisplayText(state), c.shown) << "app " << int(c.app) << " code " << int(c.code);
  }
}

}  // namespace
}  // namespace fieldset
