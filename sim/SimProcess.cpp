#include "SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace fieldset::sim {

namespace {

using Clock = std::chrono::steady_clock;

// A name no other emulator of this machine has: the serial port's lock file
// (LCK..NAME) is named after the device the program opens. Under a
// /dev/pts/N name a program still holding the line of an emulator that has
// stopped, or a lock left behind by a process whose number is used again,
// would make the next emulator that gets N look occupied.
std::string UniqueLinkPath() {
  static std::atomic<unsigned> next{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return (std::filesystem::temp_directory_path() /
          ("trellis-sim-" + std::to_string(getpid()) + "-" + std::to_string(next++) + "-" +
           std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) + ".tty"))
      .string();
}

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

bool SimProcess::Start(const std::string& program, const std::vector<std::string>& args, int timeoutMs) {
  Stop();
  error_.clear();
  devicePath_.clear();
  exitStatus_ = -1;

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  // Without a --link of the caller's, the line is reached through a link of
  // its own (removed by the emulator as it stops).
  std::string link;
  static const std::string kLink = "--link";
  if (std::find(args.begin(), args.end(), kLink) == args.end()) {
    link = UniqueLinkPath();
    argv.push_back(const_cast<char*>(kLink.c_str()));
    argv.push_back(link.data());
  }
  // Should this process die without stopping the child, the closed pipe
  // stops it, so no emulator outlives a crashed test.
  static const std::string kUntilStdoutClosed = "--until-stdout-closed";
  argv.push_back(const_cast<char*>(kUntilStdoutClosed.c_str()));
  argv.push_back(nullptr);

  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(fds[0]);
    error_ = program + ": " + std::strerror(spawned);
    return false;
  }
  stdoutFd_ = fds[0];

  // The first line of the child's output is the device path.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string line;
  while (true) {
    const auto newline = line.find('\n');
    if (newline != std::string::npos) {
      devicePath_ = link.empty() ? line.substr(0, newline) : link;
      return true;
    }
    pollfd pfd{stdoutFd_, POLLIN, 0};
    const int ready = poll(&pfd, 1, MsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      error_ = program + " printed no device path within " + std::to_string(timeoutMs) + " ms";
      break;
    }
    char buffer[256];
    const ssize_t n = read(stdoutFd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Reap(true);
      error_ =
          program + " ended before printing its device path (status " + std::to_string(exitStatus_) + ")";
      return false;
    }
    line.append(buffer, static_cast<std::size_t>(n));
  }
  Stop();
  return false;
}

int SimProcess::Reap(bool wait) {
  if (pid_ <= 0) return 0;
  int status = 0;
  pid_t result;
  do {
    result = waitpid(pid_, &status, wait ? 0 : WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result == 0) return 0;
  if (result == pid_) {
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  }
  pid_ = -1;
  if (stdoutFd_ >= 0) close(stdoutFd_);
  stdoutFd_ = -1;
  return 1;
}

bool SimProcess::Running() {
  return pid_ > 0 && Reap(false) == 0;
}

int SimProcess::Stop(int timeoutMs) {
  if (pid_ <= 0) return exitStatus_;
  kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Reap(false) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      Reap(true);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return exitStatus_;
}

}  // namespace fieldset::sim
