#include "engine/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace engine
{

namespace
{

struct LogState
{
    std::mutex mutex;
    std::vector<std::pair<Log::ListenerId, Log::Listener>> listeners;
    Log::ListenerId nextId = 1;
    std::shared_ptr<spdlog::logger> stderrLogger;
    std::shared_ptr<spdlog::logger> fileLogger;
    bool stderrEnabled = true;
};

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
            state.stderrLogger->log(ToSpd(level), message);
        }
        if (state.fileLogger)
        {
            state.fileLogger->log(ToSpd(level), message);
        }
        if (t_delivering)
        {
            return;
        }
        listeners.reserve(state.listeners.size());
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
    try
    {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
        auto logger = std::make_shared<spdlog::logger>("file", sink);
        logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        logger->flush_on(spdlog::level::info);
        state.fileLogger = std::move(logger);
        return true;
    }
    catch (const spdlog::spdlog_ex &)
    {
        return false;
    }
}

void Log::CloseFile()
{
    LogState &state = State();
    std::lock_guard lock(state.mutex);
    state.fileLogger.reset();
}

void Log::SetStderrEnabled(bool enabled)
{
    LogState &state = State();
    std::lock_guard lock(state.mutex);
    state.stderrEnabled = enabled;
}

} // namespace engine
