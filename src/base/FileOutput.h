#pragma once
// Writes a whole file so that a reader never sees half of it: the bytes go to
// a temporary file beside the target, which then replaces the target in one
// rename. A failure leaves the old file (if any) as it was and no temporary
// file behind. The temporary name has a random suffix, so what a killed
// write left never blocks a later one; such leftovers of the same target
// older than an hour are removed before writing.

#include <filesystem>
#include <string>

namespace fieldset {

struct FileWriteResult {
  bool Ok = false;
  // Empty on success; otherwise names the path and the reason, ready to show.
  std::string Error;
};

FileWriteResult WriteFileWhole(const std::filesystem::path& target, const std::string& bytes);

}  // namespace fieldset
