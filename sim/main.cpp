// trellis-sim: serves the emulated controller console on a pseudo-terminal.
// The first line of standard output is the device path; the console serves
// until SIGTERM, SIGINT or SIGHUP, or until --hangup-after closes the line.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ControllerEmulator.h"
#include "EmulatorOptions.h"

namespace {

using fieldset::sim::ControllerEmulator;

volatile sig_atomic_t stopRequested = 0;

void OnStopSignal(int) {
  stopRequested = 1;
}

// While a reply is being paced out, the loop wakes at most this often to hand
// on what has left, and once more exactly when the last byte has left.
constexpr std::uint64_t kPacingStepUs = 1000;

std::uint64_t MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

void MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return;
  cfmakeraw(&settings);
  cfsetispeed(&settings, B115200);
  cfsetospeed(&settings, B115200);
  tcsetattr(fd, TCSANOW, &settings);
}

void FlushDiagnostics(ControllerEmulator& emulator) {
  const std::string text = emulator.TakeDiagnostics();
  if (!text.empty()) std::fprintf(stderr, "trellis-sim: %s", text.c_str());
}

bool MakeLink(const std::string& linkPath, const std::string& device) {
  struct stat info {};
  if (lstat(linkPath.c_str(), &info) == 0) {
    if (!S_ISLNK(info.st_mode)) {
      std::fprintf(stderr, "trellis-sim: --link %s exists and is not a symlink\n", linkPath.c_str());
      return false;
    }
    unlink(linkPath.c_str());
  }
  if (symlink(device.c_str(), linkPath.c_str()) != 0) {
    std::fprintf(stderr, "trellis-sim: --link %s: %s\n", linkPath.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

void RemoveLink(const std::string& linkPath, const std::string& device) {
  char target[4096];
  const ssize_t n = readlink(linkPath.c_str(), target, sizeof target - 1);
  if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == device) unlink(linkPath.c_str());
}

// Serves until a stop signal or a hang-up. Returns the exit status.
int Serve(ControllerEmulator& emulator, int master, const sigset_t& waitMask, bool untilStdoutClosed) {
  std::string pending;  // taken from the emulator, not yet accepted by the pty
  const std::uint64_t start = MonotonicUs();
  auto now = [start] { return MonotonicUs() - start; };

  while (!stopRequested) {
    const std::uint64_t takenAt = now();
    pending += emulator.TakeOutputUs(takenAt);
    FlushDiagnostics(emulator);
    if (emulator.HungUp()) return 0;
    while (!pending.empty()) {
      const ssize_t n = write(master, pending.data(), pending.size());
      if (n > 0) {
        pending.erase(0, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // the pty is full: wait until the reader takes some
      }
    }

    timespec timeout{};
    timespec* timeoutPointer = nullptr;
    if (auto due = emulator.NextOutputDueUs()) {
      const std::uint64_t wake =
          std::min(std::max(*due, takenAt + kPacingStepUs), *emulator.LastOutputDueUs());
      const std::uint64_t current = now();
      const std::uint64_t wait = wake > current ? wake - current : 0;
      timeout.tv_sec = static_cast<time_t>(wait / 1'000'000);
      timeout.tv_nsec = static_cast<long>(wait % 1'000'000) * 1000;
      timeoutPointer = &timeout;
    }
    pollfd descriptors[2] = {{master, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0},
                             {STDOUT_FILENO, 0, 0}};
    const int ready = ppoll(descriptors, untilStdoutClosed ? 2 : 1, timeoutPointer, &waitMask);
    const pollfd& descriptor = descriptors[0];
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "trellis-sim: poll: %s\n", std::strerror(errno));
      return 1;
    }
    if (descriptor.revents & POLLIN) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) emulator.ReceiveUs(std::string_view(buffer, static_cast<std::size_t>(n)), now());
    } else if (descriptor.revents & (POLLHUP | POLLERR)) {
      // Cannot happen while our own slave descriptor is open; if it does,
      // the line is gone.
      return 0;
    }
    if (untilStdoutClosed && (descriptors[1].revents & (POLLERR | POLLHUP | POLLNVAL))) return 0;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const fieldset::sim::EmulatorOptions options = fieldset::sim::ParseEmulatorOptions(argc, argv);
  if (options.showHelp) {
    std::fputs(fieldset::sim::EmulatorUsage().c_str(), stdout);
    return 0;
  }
  if (options.showVersion) {
    std::printf("%s\n", fieldset::sim::EmulatorVersion().c_str());
    return 0;
  }
  if (!options.ok()) {
    std::fprintf(stderr, "trellis-sim: %s\n(trellis-sim --help lists the options)\n", options.error.c_str());
    return 2;
  }

  ControllerEmulator emulator(options.config);
  if (!emulator.StartError().empty()) {
    std::fprintf(stderr, "trellis-sim: %s\n", emulator.StartError().c_str());
    return 1;
  }
  if (emulator.EepromReadOnly()) {
    std::fprintf(stderr,
                 "trellis-sim: %s is read-only: served as it is, what the console stores is kept in memory "
                 "only and never written to it\n",
                 options.config.eepromFile.c_str());
  }

  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    std::fprintf(stderr, "trellis-sim: openpty: %s\n", std::strerror(errno));
    return 1;
  }
  // The slave stays open here as well: with no process holding it, every
  // read of the master would fail with EIO between two client sessions.
  const char* slaveName = ttyname(slave);
  const std::string device = slaveName ? slaveName : "";
  MakeRaw(slave);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);

  const std::string& linkPath = options.config.linkPath;
  if (!linkPath.empty() && !MakeLink(linkPath, device)) return 1;

  // Stop signals are held back except inside ppoll, so none is lost between
  // the check of the flag and the wait.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, signal);
  sigset_t waitMask;
  sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::printf("%s\n", device.c_str());
  std::fflush(stdout);

  const int status = Serve(emulator, master, waitMask, options.config.untilStdoutClosed);

  close(master);
  close(slave);
  if (!linkPath.empty()) RemoveLink(linkPath, device);
  return status;
}
