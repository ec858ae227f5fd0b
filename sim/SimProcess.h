#pragma once
// Runs trellis-sim as a child process for a test or a benchmark: starts it,
// reads the pseudo-terminal's device path from its first line of output, and
// stops it with SIGTERM. Unless the arguments name a --link, the line is
// given a link of its own in the temporary folder and DevicePath() is that
// link. POSIX only.

#include <sys/types.h>

#include <string>
#include <vector>

namespace fieldset::sim {

class SimProcess {
 public:
  SimProcess() = default;
  ~SimProcess() { Stop(); }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Starts `program` with `args` (without the program name) and
  // --until-stdout-closed, and waits up to
  // `timeoutMs` for the device path. False, with Error() set, when the
  // program cannot be started or prints no path in time (it is then stopped).
  bool Start(const std::string& program, const std::vector<std::string>& args, int timeoutMs = 5000);

  // Sends SIGTERM and waits up to `timeoutMs` for the exit, then SIGKILL.
  // Returns the exit status (128 + signal when killed by one), -1 when
  // nothing was running.
  int Stop(int timeoutMs = 3000);

  // True while the child has not exited (reaps it when it has).
  bool Running();

  const std::string& DevicePath() const { return devicePath_; }
  const std::string& Error() const { return error_; }
  pid_t Pid() const { return pid_; }

 private:
  int Reap(bool wait);

  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  int exitStatus_ = -1;
  std::string devicePath_;
  std::string error_;
};

}  // namespace fieldset::sim
