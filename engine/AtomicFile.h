#pragma once

#include "base/SmallFile.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine
{

/// Whole-file writes that never leave a half-written file behind: the new contents go to a
/// temporary file beside the target, are flushed to disk, and replace the target by a rename.
class AtomicFile
{
  public:
    /// True when `file` holds `contents` on disk; on failure the old file is untouched and the
    /// reason is logged.
    static bool Write(const std::filesystem::path &file, std::string_view contents);
    /// The temporary file that Write(`file`, ...) writes before the rename: named for this process,
    /// so that two processes writing one file never write into each other's.
    static std::filesystem::path TempPath(const std::filesystem::path &file);
    /// Renames `file` (a file or a directory) to `file.damaged-<seconds since 1970>` (with "-N" added when that
    /// name is taken) for a person to look at; the new path, or nothing (logged) when it cannot be moved.
    static std::optional<std::filesystem::path> SetAside(const std::filesystem::path &file);
    /// Removes the temporary files (TempPath) in `dir` that writes cut off by a crash left behind; only
    /// while no other process writes there. Returns how many went, each logged.
    static int RemoveLeftovers(const std::filesystem::path &dir);
    /// base::SmallFile::Read: the whole regular file up to `maxBytes`, or nothing.
    static std::optional<std::string> Read(const std::filesystem::path &file,
                                           std::size_t maxBytes = base::SmallFile::kMaxBytes);
};

} // namespace engine
