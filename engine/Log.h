#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine
{

enum class LogLevel
{
    Info,
    Warning,
    Error,
};

/// The engine log: info, warning and error lines, to stderr, to a log file once one is opened,
/// and to every subscriber. Safe to call from any thread; subscribers run on the calling thread.
class Log
{
  public:
    using Listener = std::function<void(LogLevel level, const std::string &message)>;
    using ListenerId = std::uint64_t;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    /// Every line reaches `listener` from now on, until Unsubscribe. A listener may unsubscribe
    /// itself while a line is delivered; a line it logs itself is not delivered back to listeners.
    static ListenerId Subscribe(Listener listener);
    static void Unsubscribe(ListenerId id);

    /// Also writes every line to `file` (appending), flushed line by line. False if it cannot be opened.
    static bool OpenFile(const std::filesystem::path &file);
    static void CloseFile();
    /// Stops writing to stderr (tests that expect noisy failures keep their output readable).
    static void SetStderrEnabled(bool enabled);
};

const char *ToString(LogLevel level);

} // namespace engine
