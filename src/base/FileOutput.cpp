#include "base/FileOutput.h"

#include "base/EchoText.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fieldset {

namespace {

std::FILE* OpenNew(const std::filesystem::path& path) {
  // "x": fail when the name is taken, so two writers never share a temporary file.
#ifdef _WIN32
  return _wfopen(path.c_str(), L"wbx");
#else
  return std::fopen(path.c_str(), "wbx");
#endif
}

// ".COPn5.eds.tmp" and a random suffix: a name no other write picks, so a
// leftover of a killed write never blocks the next one.
std::string TemporaryPrefix(const std::string& name) {
  return "." + name + ".tmp";
}

std::string RandomSuffix() {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  std::string suffix(8, ' ');
  for (char& c : suffix) c = letters[pick(engine)];
  return suffix;
}

// A write killed between creating its temporary file and the rename leaves
// the file behind. One older than an hour belongs to no write still running.
void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::string& name) {
  const std::string prefix = TemporaryPrefix(name);
  const auto limit = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? std::filesystem::path(".") : folder, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string entry = entries->path().filename().string();
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code ignored;
    if (!entries->is_regular_file(ignored) || entries->is_symlink(ignored)) continue;
    const auto written = entries->last_write_time(ignored);
    if (!ignored && written < limit) std::filesystem::remove(entries->path(), ignored);
  }
}

std::string Reason(int error) {
  return std::generic_category().message(error);
}

FileWriteResult Failure(const std::filesystem::path& target, const std::string& reason) {
  return FileWriteResult{false, "Cannot write " + EchoPath(target.string()) + ": " + reason};
}

// What stands at the resolved path: "" for nothing or a regular file.
std::string ExistingKindProblem(const std::filesystem::path& resolved) {
  std::error_code error;
  const auto status = std::filesystem::status(resolved, error);
  if (status.type() == std::filesystem::file_type::not_found) return {};
  if (error) return error.message();
  if (const std::string kind = FileKindText(status); !kind.empty())
    return "it is " + kind + ", not a regular file";
  return {};
}

}  // namespace

std::string FileKindText(const std::filesystem::file_status& status) {
  using std::filesystem::file_type;
  switch (status.type()) {
    case file_type::regular:
      return {};
    case file_type::directory:
      return "a directory";
    case file_type::fifo:
      return "a FIFO";
    case file_type::character:
      return "a character device";
    case file_type::block:
      return "a block device";
    case file_type::socket:
      return "a socket";
    default:
      return "not a file";
  }
}

std::filesystem::path ResolveOutputPath(const std::filesystem::path& target, std::error_code& error) {
  error.clear();
  std::filesystem::path path = target;
  // The system's own bound on a chain of links (Linux follows 40).
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ignored;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored))) return path;
    const std::filesystem::path next = std::filesystem::read_symlink(path, error);
    if (error) return {};
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return {};
}

std::string OutputPathProblem(const std::filesystem::path& target) {
  if (target.filename().empty()) return "Cannot write " + EchoPath(target.string()) + ": no file name";
  std::error_code error;
  const std::filesystem::path resolved = ResolveOutputPath(target, error);
  if (error) return Failure(target, error.message()).Error;
  if (const std::string problem = ExistingKindProblem(resolved); !problem.empty())
    return Failure(target, problem).Error;
  return {};
}

FileWriteResult WriteFileWhole(const std::filesystem::path& target, const std::string& bytes) {
  if (target.filename().empty()) return Failure(target, "no file name");
  // The file a link names is the one replaced, in its own folder: a rename
  // over the link itself would turn it into a plain file.
  std::error_code resolveError;
  const std::filesystem::path resolved = ResolveOutputPath(target, resolveError);
  if (resolveError) return Failure(target, resolveError.message());
  if (const std::string problem = ExistingKindProblem(resolved); !problem.empty()) return Failure(target, problem);
  const std::filesystem::path folder = resolved.parent_path();
  const std::string name = resolved.filename().string();
  if (name.empty()) return Failure(target, "no file name");

  RemoveStaleTemporaries(folder, name);
  std::filesystem::path temporary;
  std::FILE* file = nullptr;
  int openError = 0;
  for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt) {
    temporary = folder / (TemporaryPrefix(name) + RandomSuffix());
    errno = 0;
    file = OpenNew(temporary);
    openError = errno;
    if (file == nullptr && openError != EEXIST) break;
  }
  if (file == nullptr) return Failure(target, Reason(openError != 0 ? openError : EEXIST));

#ifndef _WIN32
  // A replaced file keeps who may read it: a backup kept private stays so.
  struct stat old {};
  if (::stat(resolved.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fileno(file), old.st_mode & 07777);
#endif
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int writeError = written ? 0 : errno;
  if (written && std::fflush(file) != 0) {
    written = false;
    writeError = errno;
  }
#ifndef _WIN32
  // The rename must not land before the data on a power loss.
  if (written && ::fsync(fileno(file)) != 0) {
    written = false;
    writeError = errno;
  }
#endif
  if (std::fclose(file) != 0 && written) {
    written = false;
    writeError = errno;
  }
  std::error_code ignored;
  if (!written) {
    std::filesystem::remove(temporary, ignored);
    return Failure(target, Reason(writeError != 0 ? writeError : EIO));
  }

  std::error_code renameError;
  std::filesystem::rename(temporary, resolved, renameError);
  if (renameError) {
    std::filesystem::remove(temporary, ignored);
    return Failure(target, renameError.message());
  }
  return FileWriteResult{true, {}};
}

}  // namespace fieldset
