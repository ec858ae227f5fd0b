#include "EmulatorEeprom.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fieldset::sim {

namespace {

// The file a chain of symbolic links ends at, which may not exist yet: the
// image is kept there, so the link the person gave stays a link.
std::string LinkTarget(const std::string& path, std::error_code& error) {
  error.clear();
  std::filesystem::path at = path;
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ignored;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ignored))) return at.string();
    const std::filesystem::path next = std::filesystem::read_symlink(at, error);
    if (error) return {};
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return {};
}

}  // namespace

EmulatorEeprom::EmulatorEeprom() {
  bytes_.fill(0xFF);
}

std::uint32_t EmulatorEeprom::ReadLong(int block, int address) const {
  if (!ValidAddress(block, address)) return 0xFFFFFFFFu;
  const std::size_t offset = static_cast<std::size_t>(block * kBlockBytes + address);
  return static_cast<std::uint32_t>(bytes_[offset]) | static_cast<std::uint32_t>(bytes_[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes_[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
}

bool EmulatorEeprom::WriteLong(int block, int address, std::uint32_t value) {
  if (!ValidAddress(block, address)) return false;
  const std::size_t offset = static_cast<std::size_t>(block * kBlockBytes + address);
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return path_.empty() || Save();
}

void EmulatorEeprom::PutFirmware(const FirmwareId& firmware) {
  const std::string path = std::move(path_);
  path_.clear();
  WriteLong(0, 0, static_cast<std::uint32_t>((firmware.major & 0xFF) << 8 | (firmware.minor & 0xFF)));
  WriteLong(0, 4,
            static_cast<std::uint32_t>(firmware.year & 0xFFFF) << 16 |
                static_cast<std::uint32_t>((firmware.month & 0xFF) << 8 | (firmware.day & 0xFF)));
  path_ = path;
}

bool EmulatorEeprom::Attach(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec && status.type() != std::filesystem::file_type::not_found) {
    lastError_ = path + ": " + ec.message();
    return false;
  }
  readOnly_ = false;
  if (std::filesystem::exists(status)) {
    // Only a regular file holds an image; opening a FIFO would block and a
    // device or folder is never one.
    if (!std::filesystem::is_regular_file(status)) {
      const char* kind = std::filesystem::is_directory(status) ? "a directory"
                         : std::filesystem::is_fifo(status)    ? "a FIFO"
                                                               : "not a regular file";
      lastError_ = path + ": " + kind + ", not an EEPROM image file";
      return false;
    }
    // A file we may not write is served as it is, never replaced.
    // The mode bits count even for a user the system lets write anyway.
    readOnly_ = ::access(path.c_str(), W_OK) != 0 ||
                (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
    std::ifstream in(path, std::ios::binary);
    std::array<std::uint8_t, kBytes> loaded{};
    in.read(reinterpret_cast<char*>(loaded.data()), kBytes);
    const bool full = in.gcount() == kBytes;
    char extra = 0;
    const bool longer = full && static_cast<bool>(in.read(&extra, 1));
    if (!in.is_open() || !full || longer) {
      lastError_ = path + ": not an EEPROM image of " + std::to_string(kBytes) + " bytes";
      return false;
    }
    bytes_ = loaded;
  }
  const std::string target = LinkTarget(path, ec);
  if (ec) {
    lastError_ = path + ": " + ec.message();
    return false;
  }
  path_ = target;
  return true;
}

bool EmulatorEeprom::Save() {
  if (path_.empty() || readOnly_) return true;
  // A name of its own (O_EXCL), so a leftover or a planted link at the
  // temporary name is never written through.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = path_ + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    lastError_ = path_ + ": " + std::strerror(errno);
    return false;
  }
  {
    const bool written = ::write(fd, bytes_.data(), kBytes) == static_cast<ssize_t>(kBytes);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      lastError_ = temporary + ": " + std::strerror(written ? errno : writeError);
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path_, ec);
  if (ec) {
    lastError_ = path_ + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace fieldset::sim
