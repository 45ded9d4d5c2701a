/*
 * Holds an flock for as long as an object owns its descriptor. Acquire opens the file, tries the
 * lock once without blocking and wraps the descriptor; moving passes it on, and the destructor
 * closes it.
 */
#include "engine/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine
{

std::optional<DataDirLock> DataDirLock::Acquire(const std::filesystem::path &dir, std::string &reason)
{
    const std::filesystem::path file = dir / kFileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        reason = "cannot make its lock file: " + std::string(std::strerror(errno));
        return std::nullopt;
    }
    int result = 0;
    do
    {
        // A signal can interrupt the call, so EINTR tries again; LOCK_NB turns a held lock into
        // EWOULDBLOCK.
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
    {
        // Saved first, since close may change errno.
        const int lockErrno = errno;
        ::close(fd);
        reason = lockErrno == EWOULDBLOCK ? "another Morvessa is running on it"
                                          : "cannot lock it: " + std::string(std::strerror(lockErrno));
        return std::nullopt;
    }
    return DataDirLock(fd);
}

// The source is left with -1, so its destructor closes nothing and the lock is released once.
DataDirLock::DataDirLock(DataDirLock &&other) noexcept : m_fd(std::exchange(other.m_fd, -1))
{
}

DataDirLock &DataDirLock::operator=(DataDirLock &&other) noexcept
{
    if (this != &other)
    {
        if (m_fd >= 0)
        {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

DataDirLock::~DataDirLock()
{
    if (m_fd >= 0)
    {
        ::close(m_fd); // closing the only descriptor releases the lock
    }
}

} // namespace engine
