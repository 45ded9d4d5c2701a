/*
 * Replaces whole files through a temporary file in the same directory: write, sync, rename, then
 * sync the directory. A failure before the rename removes the temporary file and leaves the target
 * alone. Write reports each outcome to StorageStatus, while the other operations only log or
 * return nothing. TempPath and RemoveLeftovers share one naming pattern, so a change to one must
 * be made in both.
 */
#include "engine/AtomicFile.h"

#include "engine/Log.h"
#include "engine/StorageStatus.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine
{

namespace
{

// One write call may take only part of the data: if 4 of 10 bytes go out, the loop continues with
// the last 6. Empty contents succeed without a call.
bool WriteAll(int fd, std::string_view contents)
{
    const char *data = contents.data();
    std::size_t left = contents.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Best effort: errors are ignored, because the rename has already happened by then. An empty path,
// the parent of a bare file name, means the current directory.
void SyncDirectory(const std::filesystem::path &dir)
{
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::optional<std::filesystem::path> AtomicFile::SetAside(const std::filesystem::path &file)
{
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::error_code ec;
    // Tries the plain stamped name first, then "-1" to "-99".
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string aside = file.string() + ".damaged-" + std::to_string(stamp);
        if (attempt > 0)
        {
            aside += "-" + std::to_string(attempt);
        }
        // symlink_status does not follow links, so a dangling link also counts as taken; the
        // rename would otherwise replace it.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec)))
        {
            continue;
        }
        std::filesystem::rename(file, aside, ec);
        if (ec)
        {
            Log::Error("cannot move " + file.string() + " aside: " + ec.message());
            return std::nullopt;
        }
        return aside;
    }
    Log::Error("cannot move " + file.string() + " aside: every name is taken");
    return std::nullopt;
}

std::filesystem::path AtomicFile::TempPath(const std::filesystem::path &file)
{
    return file.string() + ".tmp." + std::to_string(::getpid());
}

bool AtomicFile::Write(const std::filesystem::path &file, std::string_view contents)
{
    const std::filesystem::path temp = TempPath(file);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        Log::Error("cannot write " + temp.string() + ": " + std::strerror(errno));
        StorageStatus::ReportFailure();
        return false;
    }
    const bool ok = WriteAll(fd, contents) && ::fsync(fd) == 0;
    // Saved because close may overwrite errno before the message is built.
    const int savedErrno = errno;
    ::close(fd);
    if (!ok)
    {
        Log::Error("cannot write " + temp.string() + ": " + std::strerror(savedErrno));
        std::filesystem::remove(temp);
        StorageStatus::ReportFailure();
        return false;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0)
    {
        Log::Error("cannot replace " + file.string() + ": " + std::strerror(errno));
        std::filesystem::remove(temp);
        StorageStatus::ReportFailure();
        return false;
    }
    // The rename itself is durable only once the directory is synced.
    SyncDirectory(file.parent_path());
    StorageStatus::ReportSuccess();
    return true;
}

int AtomicFile::RemoveLeftovers(const std::filesystem::path &dir)
{
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    {
        // "<file>.tmp.<pid>", as TempPath names them.
        std::error_code fileError;
        const std::string name = it->path().filename().string();
        const auto mark = name.rfind(".tmp.");
        const std::string_view pid =
            mark == std::string::npos ? std::string_view() : std::string_view(name).substr(mark + 5);
        // For "save.json.tmp.412" the mark is 9 and the pid "412", so it goes. Names with nothing
        // before the mark, or with anything but digits after it, are kept, as are directories.
        if (mark == 0 || pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos ||
            !it->is_regular_file(fileError))
        {
            continue;
        }
        if (std::filesystem::remove(it->path(), fileError))
        {
            Log::Info("removed " + it->path().string() + ", left by a write that did not finish");
            ++removed;
        }
    }
    return removed;
}

std::optional<std::string> AtomicFile::Read(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        return std::nullopt;
    }
    // An empty file gives an empty string, which callers can tell from the nothing of a file that
    // did not open.
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

} // namespace engine
