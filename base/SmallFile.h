#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace base
{

/// Reads the small files a program reads whole (settings, the player file, ids).
class SmallFile
{
  public:
    /// The whole file, or nothing when it cannot be read, is not a regular file (a FIFO, a device, a directory;
    /// a link counts as what it points to) or holds more than `maxBytes`. Never waits for a writer.
    static std::optional<std::string> Read(const std::filesystem::path &file, std::size_t maxBytes = kMaxBytes);

    /// The files read whole are a few kilobytes.
    static constexpr std::size_t kMaxBytes = 1024 * 1024;
};

} // namespace base
