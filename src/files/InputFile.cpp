#include "files/InputFile.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "base/EchoText.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fieldset {

namespace {

std::string TooLarge(std::uintmax_t size, const std::string& what) {
  return std::to_string(size) + " bytes is too large: " + what + " holds at most 1 MiB (" +
         std::to_string(MaxInputFileBytes) + " bytes)";
}

}  // namespace

InputFileResult ReadInputFile(const std::filesystem::path& path, const std::string& what) {
  InputFileResult result;
  const auto fail = [&](const std::string& reason) {
    result.error = EchoPath(path.string()) + ": " + reason;
    return result;
  };
  // The kind is known before anything opens the path: opening a FIFO for
  // reading waits for a writer, opening a terminal can take it over.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error) return fail("cannot be read: " + error.message());
  if (const std::string kind = FileKindText(status); !kind.empty())
    return fail("is " + kind + ", not a regular file");
#ifndef _WIN32
  // Non-blocking, and checked again on what was opened: the path may have
  // been replaced in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail("cannot be read: " + std::generic_category().message(errno));
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) return fail("cannot be read: " + std::generic_category().message(errno));
  if (!S_ISREG(opened.st_mode)) return fail("is not a regular file");
  if (static_cast<std::uintmax_t>(opened.st_size) > MaxInputFileBytes)
    return fail(TooLarge(static_cast<std::uintmax_t>(opened.st_size), what));
  std::string bytes;
  char buffer[65536];
  // One byte past the limit tells a file that grew since fstat.
  while (bytes.size() <= MaxInputFileBytes) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail("cannot be read: " + std::generic_category().message(errno));
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
#else
  const auto size = std::filesystem::file_size(path, error);
  if (error) return fail("cannot be read: " + error.message());
  if (size > MaxInputFileBytes) return fail(TooLarge(size, what));
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail("cannot be read");
  std::string bytes(MaxInputFileBytes + 1, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) return fail("cannot be read");
  bytes.resize(static_cast<std::size_t>(file.gcount()));
#endif
  if (bytes.size() > MaxInputFileBytes) return fail(TooLarge(bytes.size(), what));
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace fieldset
