// trellis-sim itself, on a real pseudo-terminal: the device path on the first
// line, a console that answers through the device and its symlink, a port
// that can be closed and opened again, and a clean end on SIGTERM or hang-up.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SimProcess.h"

namespace fieldset::sim {
namespace {

using Clock = std::chrono::steady_clock;

// A client end of the cable, opened as a terminal program would.
class Port {
 public:
  explicit Port(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    if (fd_ < 0) return;
    termios settings{};
    tcgetattr(fd_, &settings);
    cfmakeraw(&settings);
    tcsetattr(fd_, TCSANOW, &settings);
  }
  ~Port() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  void Write(const std::string& text) {
    ASSERT_EQ(write(fd_, text.data(), text.size()), ssize_t(text.size()));
  }

  // Reads until `marker` has come or the time is up; returns all read.
  // `closed` tells whether the far end went away.
  std::string ReadUntil(const std::string& marker, int timeoutMs = 3000, bool* closed = nullptr) {
    std::string text;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (text.find(marker) == std::string::npos && Clock::now() < deadline) {
      pollfd pfd{fd_, POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (poll(&pfd, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) continue;
      char buffer[512];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        if (closed) *closed = true;
        break;
      }
    }
    return text;
  }

 private:
  int fd_;
};

TEST(TrellisSimPty, ServesTheConsoleOnAPseudoTerminal) {
  const std::string link =
      (std::filesystem::temp_directory_path() / ("trellis-sim-link-" + std::to_string(getpid()))).string();
  SimProcess sim;
  ASSERT_TRUE(sim.Start(TRELLIS_SIM_PATH, {"--rack", "PX05,SX105,-,PX01", "--slots", "4", "--link", link}))
      << sim.Error();
  EXPECT_EQ(sim.DevicePath().rfind("/dev/", 0), 0u) << sim.DevicePath();
  EXPECT_EQ(std::filesystem::read_symlink(link), sim.DevicePath());

  {
    Port port(sim.DevicePath());
    ASSERT_TRUE(port.ok());
    port.Write("inp 0x1c0\r");
    EXPECT_EQ(port.ReadUntil("TRLCAN> "), "inp 0x1c0\r\ndata=51\r\nTRLCAN> ");
  }
  {
    // Closed and opened again, through the link this time.
    Port port(link);
    ASSERT_TRUE(port.ok());
    port.Write("use com0\r");
    EXPECT_EQ(port.ReadUntil("[COM0:]"), "use com0\r\n[COM0:]");
    port.Write("/slot  1\r");
    EXPECT_EQ(port.ReadUntil("[COM0:]"), "/slot  1\r\n[COM0:]");
    port.Write("$00M\r");
    EXPECT_EQ(port.ReadUntil("[COM0:]"), "$00M\r\n!00SX105{3D\r\n[COM0:]");
    port.Write("/q\r");
    EXPECT_EQ(port.ReadUntil("TRLCAN> "), "/q\r\nTRLCAN> ");
  }

  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST(TrellisSimPty, HangupAfterClosesTheLineAndEnds) {
  SimProcess sim;
  ASSERT_TRUE(sim.Start(TRELLIS_SIM_PATH, {"--hangup-after", "2"})) << sim.Error();
  Port port(sim.DevicePath());
  ASSERT_TRUE(port.ok());
  port.Write("exit\r");
  EXPECT_EQ(port.ReadUntil("TRLCAN> "), "exit\r\nTRLCAN> ");
  port.Write("exit\r");
  bool closed = false;
  EXPECT_EQ(port.ReadUntil("TRLCAN> ", 3000, &closed), "");
  EXPECT_TRUE(closed);
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  while (sim.Running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(sim.Running());
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(TrellisSimPty, EndsWhenTheReaderOfItsOutputGoesAway) {
  // head takes the device path and exits; the emulator must follow, or the
  // shell (and this test) would wait for it until the time-out kills it.
  const std::string command = std::string("timeout 10 sh -c '") + TRELLIS_SIM_PATH +
                              " --until-stdout-closed | head -n 1 > /dev/null'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TrellisSimPty, BadOptionsEndWithoutADevice) {
  SimProcess sim;
  EXPECT_FALSE(sim.Start(TRELLIS_SIM_PATH, {"--slots", "3"}));
  EXPECT_NE(sim.Error().find("ended"), std::string::npos) << sim.Error();
  EXPECT_EQ(sim.Stop(), 2);
}

}  // namespace
}  // namespace fieldset::sim
