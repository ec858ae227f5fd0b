#pragma once
// Writes a whole file so that a reader never sees half of it: the bytes go to
// a temporary file beside the target, which then replaces the target in one
// rename. A failure leaves the old file (if any) as it was and no temporary
// file behind. The temporary name has a random suffix, so what a killed
// write left never blocks a later one; such leftovers of the same target
// older than an hour are removed before writing.
//
// An output path comes from the person (a command line, a file dialog) and
// may name anything. Only a regular file is ever replaced: a folder, a FIFO
// or a device (/dev/null, run as root) is refused, since a rename over it
// would put a plain file in its place. A symbolic link is written through:
// the file it names is replaced, in that file's own folder, and the link
// stays a link.

#include <filesystem>
#include <string>

namespace fieldset {

struct FileWriteResult {
  bool Ok = false;
  // Empty on success; otherwise names the path and the reason, ready to show.
  std::string Error;
};

FileWriteResult WriteFileWhole(const std::filesystem::path& target, const std::string& bytes);

// Why `target` cannot be replaced by a file, judged before anything is
// written ("" when it can): it exists as something other than a regular
// file (itself or what its links name), or its links go round in a loop.
// Used to refuse an output before a long operation starts.
std::string OutputPathProblem(const std::filesystem::path& target);

// The path a write of `target` replaces: the file its chain of symbolic
// links ends at (which may not exist yet), or `target` itself.
std::filesystem::path ResolveOutputPath(const std::filesystem::path& target, std::error_code& error);

// "a directory", "a FIFO", "a character device", ...; empty for a regular file.
std::string FileKindText(const std::filesystem::file_status& status);

}  // namespace fieldset
