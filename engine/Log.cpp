/*
 * Fans one message out to stderr, an optional rotating file and the subscribed listeners.
 * Everything meets in one process-wide LogState behind a mutex: Write outputs the line under the
 * lock, copies the listeners, and calls them after the lock is released. File lines may wait
 * unflushed for a while, so Write, FlushIfDue, OpenFile and CloseFile share FlushFile, which also
 * resets the record of waiting lines.
 */
#include "engine/Log.h"

#include "engine/RotatingFile.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace engine
{

namespace
{

// The mutex guards the other fields; `unflushed` is atomic because FlushIfDue also reads it
// without the lock. `unflushedSince` is the time of the oldest waiting line, empty when none
// waits, and `unflushed` mirrors whether it is set, so the two must change together.
struct LogState
{
    std::mutex mutex;
    std::vector<std::pair<Log::ListenerId, Log::Listener>> listeners;
    Log::ListenerId nextId = 1;
    std::shared_ptr<spdlog::logger> stderrLogger;
    std::unique_ptr<RotatingFile> file;
    std::optional<std::chrono::steady_clock::time_point> unflushedSince;
    std::atomic<bool> unflushed{false};
    bool fileFailing = false;
    bool stderrEnabled = true;
};

constexpr auto kFlushInterval = std::chrono::seconds(1);

// Built on first use, so a log call from another static's constructor finds it ready.
LogState &State()
{
    static LogState state;
    return state;
}

// A listener that logs must not loop back into the listeners on the same thread.
thread_local bool t_delivering = false;

spdlog::level::level_enum ToSpd(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

std::string FileLine(LogLevel level, std::string_view message)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[48];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "[%Y-%m-%d %H:%M:%S", &local);
    // strftime returns the 20 characters up to the seconds, and the milliseconds are written from
    // there, padded to three digits: 42 gives ".042] [".
    std::snprintf(stamp + n, sizeof stamp - n, ".%03d] [", static_cast<int>(millis));
    std::string line = stamp;
    line += ToString(level);
    line += "] ";
    line += message;
    line += '\n';
    return line;
}

// Called with the state locked. A log that cannot be written is said once on stderr, never fatal.
void NoteFileResult(LogState &state, bool ok)
{
    // Reads errno and the file's path, so a failure must be reported right after the failed call
    // and while state.file is set.
    if (!ok && !state.fileFailing)
    {
        std::cerr << "cannot write the log file " << state.file->File().string() << ": " << std::strerror(errno)
                  << "; trying again\n";
    }
    state.fileFailing = !ok;
}

// Needs state.file to be set. The waiting mark is cleared even when the flush fails, so the next
// try comes with a later line instead of on every frame.
void FlushFile(LogState &state)
{
    NoteFileResult(state, state.file->Flush());
    state.unflushedSince.reset();
    state.unflushed = false;
}

} // namespace

const char *ToString(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

void Log::Info(std::string_view message)
{
    Write(LogLevel::Info, message);
}

void Log::Warning(std::string_view message)
{
    Write(LogLevel::Warning, message);
}

void Log::Error(std::string_view message)
{
    Write(LogLevel::Error, message);
}

void Log::Write(LogLevel level, std::string_view message)
{
    LogState &state = State();
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(state.mutex);
        if (state.stderrEnabled)
        {
            if (!state.stderrLogger)
            {
                state.stderrLogger =
                    std::make_shared<spdlog::logger>("stderr", std::make_shared<spdlog::sinks::stderr_sink_mt>());
                state.stderrLogger->set_pattern("[%H:%M:%S.%e] [%l] %v");
            }
            // The message is passed as text, not as a format string, so braces in it are printed
            // as they are.
            state.stderrLogger->log(ToSpd(level), message);
        }
        if (state.file)
        {
            const bool written = state.file->Append(FileLine(level, message));
            // Only failure is noted here. Success is left to FlushFile, so fileFailing stays set
            // until a flush succeeds or another file is opened.
            if (!written)
            {
                NoteFileResult(state, false);
            }
            const auto now = std::chrono::steady_clock::now();
            if (!state.unflushedSince)
            {
                state.unflushedSince = now;
                state.unflushed = true;
            }
            // Warnings and errors are flushed at once. Info lines at 0.0, 0.4 and 1.1 seconds go
            // out together at the third, as 1.1 - 0.0 reaches the interval.
            if (written && (level != LogLevel::Info || now - *state.unflushedSince >= kFlushInterval))
            {
                FlushFile(state);
            }
        }
        // A line logged by a listener has been through stderr and the file by now; stopping here
        // prevents endless recursion.
        if (t_delivering || state.listeners.empty())
        {
            return;
        }
        listeners.reserve(state.listeners.size());
        // Copies are called, without the lock, because a listener may call Unsubscribe, which
        // takes the same non-recursive mutex. A listener removed by another thread meanwhile can
        // still get this line.
        for (const auto &entry : state.listeners)
        {
            listeners.push_back(entry.second);
        }
    }
    t_delivering = true;
    const std::string text(message);
    for (const auto &listener : listeners)
    {
        listener(level, text);
    }
    t_delivering = false;
}

Log::ListenerId Log::Subscribe(Listener listener)
{
    LogState &state = State();
    std::lock_guard lock(state.mutex);
    const ListenerId id = state.nextId++;
    state.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Log::Unsubscribe(ListenerId id)
{
    LogState &state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.listeners, [id](const auto &entry) { return entry.first == id; });
}

bool Log::OpenFile(const std::filesystem::path &file)
{
    LogState &state = State();
    std::lock_guard lock(state.mutex);
    // The old file's lines are flushed before it is replaced. If the new file fails, none stays
    // open, the old one included.
    if (state.file)
    {
        FlushFile(state);
    }
    state.file = std::make_unique<RotatingFile>(file, kFileBytes, kOldFiles);
    state.fileFailing = false;
    // Opened now, so that a file that cannot be made is known at once.
    const bool ok = state.file->Append("");
    if (!ok)
    {
        state.file.reset();
    }
    return ok;
}

void Log::CloseFile()
{
    LogState &state = State();
    std::lock_guard lock(state.mutex);
    if (state.file)
    {
        FlushFile(state);
        state.file.reset();
    }
}

void Log::FlushIfDue()
{
    LogState &state = State();
    // Spares the lock on frames with nothing waiting. A stale false only delays the flush to a
    // later call; a true is checked again under the lock, since another thread may have flushed or
    // closed the file.
    if (!state.unflushed.load(std::memory_order_relaxed))
    {
        return;
    }
    std::lock_guard lock(state.mutex);
    if (state.file && state.unflushedSince &&
        std::chrono::steady_clock::now() - *state.unflushedSince >= kFlushInterval)
    {
        FlushFile(state);
    }
}

void Log::SetStderrEnabled(bool enabled)
{
    LogState &state = State();
    std::lock_guard lock(state.mutex);
    state.stderrEnabled = enabled;
}

} // namespace engine
