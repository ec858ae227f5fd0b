#include "base/FileOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#ifndef _WIN32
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

std::string Reason(int error) {
  return std::generic_category().message(error);
}

FileWriteResult Failure(const std::filesystem::path& target, const std::string& reason) {
  return FileWriteResult{false, "Cannot write " + target.string() + ": " + reason};
}

}  // namespace

FileWriteResult WriteFileWhole(const std::filesystem::path& target, const std::string& bytes) {
  const std::filesystem::path folder = target.parent_path();
  const std::string name = target.filename().string();
  if (name.empty()) return Failure(target, "no file name");

  std::filesystem::path temporary;
  std::FILE* file = nullptr;
  int openError = 0;
  for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt) {
    temporary = folder / ("." + name + ".tmp" + std::to_string(attempt));
    errno = 0;
    file = OpenNew(temporary);
    openError = errno;
    if (file == nullptr && openError != EEXIST) break;
  }
  if (file == nullptr) return Failure(target, Reason(openError != 0 ? openError : EEXIST));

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
  std::filesystem::rename(temporary, target, renameError);
  if (renameError) {
    std::filesystem::remove(temporary, ignored);
    return Failure(target, renameError.message());
  }
  return FileWriteResult{true, {}};
}

}  // namespace fieldset
