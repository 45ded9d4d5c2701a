#include "base/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace base
{

std::optional<std::string> SmallFile::Read(const std::filesystem::path &file, std::size_t maxBytes)
{
    // Non-blocking, so that opening a FIFO does not wait for a writer; the check below refuses it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        return std::nullopt;
    }
    struct stat info
    {
    };
    std::optional<std::string> contents;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= maxBytes)
    {
        // Read to the cap, not to the size: the file may grow meanwhile.
        std::string text;
        char buffer[16384];
        bool ok = true;
        for (;;)
        {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
            {
                continue;
            }
            if (got <= 0)
            {
                ok = got == 0;
                break;
            }
            if (static_cast<std::size_t>(got) > maxBytes - text.size())
            {
                ok = false;
                break;
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
        if (ok)
        {
            contents = std::move(text);
        }
    }
    ::close(fd);
    return contents;
}

} // namespace base
