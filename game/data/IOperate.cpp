/*
 * Writes a stored file whole and reads it back as lines. Reading goes through ReadLines, which
 * checks and reads one open descriptor, so the file it measured is the file it reads; ReadFile
 * wraps it with practically no limit and drops the reason for a failure. Replacing and moving
 * files is left to AtomicFile.
 */
#include "data/IOperate.h"

#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

std::string IOperate::getBasePath() const
{
    return engine::Engine::Exists() ? engine::Engine::Get().GetDataDir().string() : std::string();
}

bool IOperate::isExistsFile(const std::string &name) const
{
    std::error_code ec;
    // With the error code passed in, a failed lookup does not throw and reads as false.
    return std::filesystem::exists(getBasePath() + "//" + name, ec);
}

bool IOperate::CreateFile(const std::string &Data, const std::string &name, const std::string &_path)
{
    // Joined without a separator, so a _path that names a subdirectory brings its own leading
    // slash.
    const std::filesystem::path dir = getBasePath() + _path;
    if (!name.empty())
    {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec)
        {
            engine::Log::Error("cannot create " + dir.string() + ": " + ec.message());
            return false;
        }
    }
    return engine::AtomicFile::Write(dir.string() + "//" + name, Data);
}

std::optional<std::vector<std::string>> IOperate::ReadFile(const std::string &name, const std::string &_path) const
{
    // One below SIZE_MAX, because ReadLines computes maxBytes + 1, which would otherwise wrap to
    // 0.
    Contents contents = ReadLines(name, SIZE_MAX - 1, _path);
    if (contents.result != Contents::Result::Read)
    {
        return std::nullopt;
    }
    return std::move(contents.lines);
}

IOperate::Contents IOperate::ReadLines(const std::string &name, std::size_t maxBytes, const std::string &_path) const
{
    const std::string file = getBasePath() + _path + "//" + name;
    Contents contents;
    // O_NONBLOCK keeps the open from waiting for a writer when the name belongs to a pipe; the
    // file type check below then refuses it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const auto fail = [&contents](Contents::Result result, std::string why)
    {
        contents.result = result;
        contents.why = std::move(why);
        return contents;
    };
    if (fd < 0)
    {
        return fail(errno == ENOENT ? Contents::Result::Missing : Contents::Result::Unreadable, std::strerror(errno));
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
    {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        return fail(Contents::Result::Unreadable, std::strerror(error));
    }
    if (!S_ISREG(info.st_mode))
    {
        ::close(fd);
        return fail(Contents::Result::Unreadable,
                    S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file");
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
    {
        ::close(fd);
        return fail(Contents::Result::TooLarge, std::to_string(info.st_size) + " bytes");
    }
    // Read one byte past the limit: a file that grew since the stat is refused too.
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t done = 0;
    for (;;)
    {
        if (done == text.size())
        {
            if (text.size() > maxBytes)
            {
                ::close(fd);
                return fail(Contents::Result::TooLarge, "over " + std::to_string(maxBytes) + " bytes");
            }
            // The buffer doubles up to one byte over the limit: from a size of 10 and a limit of
            // 100 it can go 11, 22, 44, 88, 101. Filling all 101 means the file is too large.
            text.resize(std::min(maxBytes + 1, text.size() * 2));
        }
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        // A signal interrupted the read before any byte arrived, so it is tried again.
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            const int error = errno;
            ::close(fd);
            return fail(Contents::Result::Unreadable, std::strerror(error));
        }
        // Only a read of 0 marks the end; a short read just moves `done` forward.
        if (n == 0)
        {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    contents.result = Contents::Result::Read;
    // "a\r\n\nb\n" gives "a", "" and "b": blank lines are kept, a final line end adds no extra
    // line, and an empty file gives no lines.
    for (std::size_t start = 0; start < text.size();)
    {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        end = end == std::string::npos ? text.size() : end;
        if (end > start && text[end - 1] == '\r')
        {
            --end;
        }
        contents.lines.emplace_back(text, start, end - start);
        start = next;
    }
    return contents;
}

std::optional<std::string> IOperate::SetAside(const std::string &name, const std::string &_path)
{
    const auto aside = engine::AtomicFile::SetAside(getBasePath() + _path + "//" + name);
    if (!aside)
    {
        return std::nullopt;
    }
    return aside->filename().string();
}
