#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine
{

/// An exclusive lock on a data directory, held while the object lives: two games on one
/// directory would overwrite each other's saves. The lock is an flock on a file in the directory,
/// so the system drops it when the process ends, however it ends.
class DataDirLock
{
  public:
    static constexpr const char *kFileName = "morvessa.lock";

    /// Takes the lock without waiting. Empty, with `reason` set, when another process holds it or
    /// the lock file cannot be made.
    static std::optional<DataDirLock> Acquire(const std::filesystem::path &dir, std::string &reason);

    DataDirLock(DataDirLock &&other) noexcept;
    DataDirLock &operator=(DataDirLock &&other) noexcept;
    DataDirLock(const DataDirLock &) = delete;
    DataDirLock &operator=(const DataDirLock &) = delete;
    ~DataDirLock();

  private:
    explicit DataDirLock(int fd) : m_fd(fd)
    {
    }
    int m_fd = -1;
};

} // namespace engine
