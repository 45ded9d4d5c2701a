/*
 * Replaces whole files by writing a temporary file beside the target, syncing it, renaming it over
 * the target and then syncing the directory, in that order, so a crash leaves either the old
 * contents or the new. Each outcome goes to a table of failure runs, shared by the process and
 * guarded by a mutex, and to StorageStatus. The other functions deal with what goes wrong around a
 * write: moving a damaged file out of the way and clearing temporary files that never reached
 * their rename.
 */
#include "engine/AtomicFile.h"

#include "base/SmallFile.h"
#include "engine/Log.h"
#include "engine/StaticReset.h"
#include "engine/StorageStatus.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace engine
{

namespace
{

// write() may take only part of the data: of 10000 bytes it may accept 4096, and the loop goes on
// with the other 5904. A call interrupted by a signal is repeated; other errors return false with
// errno still set for the caller.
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

// A bare file name such as "save.json" has an empty parent path, which means the current
// directory. A failure here is not reported: the rename has already happened.
void SyncDirectory(const std::filesystem::path &dir)
{
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

/// Failed writes in a row, by file: a disk that stays full or read-only would otherwise log every save.
class FailureRuns
{
  public:
    // Logs only the first failure of a run. Five failures and then a success give one error line
    // and one info line that names the 5.
    void Failed(const std::filesystem::path &file, const std::string &why)
    {
        std::lock_guard lock(m_mutex);
        if (++m_runs[file.string()] == 1)
        {
            Log::Error(why + "; further failures of this file are counted until a write succeeds");
        }
    }
    void Succeeded(const std::filesystem::path &file)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_runs.find(file.string());
        if (it != m_runs.end())
        {
            Log::Info("writing " + file.string() + " again after " + std::to_string(it->second) + " failed write(s)");
            m_runs.erase(it);
        }
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_runs.clear();
    }

  private:
    std::mutex m_mutex;
    std::unordered_map<std::string, std::uint64_t> m_runs;
};

FailureRuns &Runs()
{
    static FailureRuns runs;
    // The static initialiser registers the reset once, however often Runs() is called.
    static const bool registered = StaticReset::Register([] { runs.Clear(); });
    (void)registered;
    return runs;
}

} // namespace

// Tries the plain stamped name first, then the suffixes "-1" to "-99". Only a taken name leads to
// another try; a failed rename ends the search at once.
std::optional<std::filesystem::path> AtomicFile::SetAside(const std::filesystem::path &file)
{
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string aside = file.string() + ".damaged-" + std::to_string(stamp);
        if (attempt > 0)
        {
            aside += "-" + std::to_string(attempt);
        }
        // A rename would silently replace an existing file, so the name must be free.
        // symlink_status does not follow links, so a dangling link counts as taken too.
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
    const auto fail = [&file](const std::string &why)
    {
        Runs().Failed(file, why);
        StorageStatus::ReportFailure();
        return false;
    };
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        return fail("cannot write " + temp.string() + ": " + std::strerror(errno));
    }
    const bool ok = WriteAll(fd, contents) && ::fsync(fd) == 0;
    // close() and remove() may overwrite errno, so the reason is kept before either runs.
    const int savedErrno = errno;
    ::close(fd);
    std::error_code ec;
    if (!ok)
    {
        std::filesystem::remove(temp, ec);
        return fail("cannot write " + temp.string() + ": " + std::strerror(savedErrno));
    }
    if (::rename(temp.c_str(), file.c_str()) != 0)
    {
        const std::string why = "cannot replace " + file.string() + ": " + std::strerror(errno);
        std::filesystem::remove(temp, ec);
        return fail(why);
    }
    // The rename itself is durable only once the directory is synced.
    SyncDirectory(file.parent_path());
    Runs().Succeeded(file);
    StorageStatus::ReportSuccess();
    return true;
}

int AtomicFile::RemoveLeftovers(const std::filesystem::path &dir)
{
    int removed = 0;
    // An error in `ec` ends the scan, while `fileError` concerns one entry, so a file that cannot
    // be removed does not stop the others from going.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    {
        // "<file>.tmp.<pid>", as TempPath names them.
        std::error_code fileError;
        const std::string name = it->path().filename().string();
        // The last mark counts, and only digits may follow it: "save.json.tmp.4242" matches,
        // "save.json.tmp.old" does not, nor does ".tmp.4242", which has no file name before the
        // mark.
        const auto mark = name.rfind(".tmp.");
        const std::string_view pid =
            mark == std::string::npos ? std::string_view() : std::string_view(name).substr(mark + 5);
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

std::optional<std::string> AtomicFile::Read(const std::filesystem::path &file, std::size_t maxBytes)
{
    return base::SmallFile::Read(file, maxBytes);
}

} // namespace engine
