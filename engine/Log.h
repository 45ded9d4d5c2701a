#pragma once

#include <cstdint>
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

    /// Also writes every line to `file` (appending). The file is handed to the system at every warning
    /// and error, at least once a second (see FlushIfDue) and when it closes; past kFileBytes it rotates,
    /// keeping kOldFiles old files. False if it cannot be opened; a file that stops taking lines later is
    /// reported once on stderr and tried again, never fatal.
    static bool OpenFile(const std::filesystem::path &file);
    static void CloseFile();
    /// Flushes the log file when its oldest unflushed line is a second old (the engine calls it every frame).
    static void FlushIfDue();
    static constexpr std::uintmax_t kFileBytes = 1024 * 1024;
    static constexpr int kOldFiles = 2;
    /// Stops writing to stderr (tests that expect noisy failures keep their output readable).
    static void SetStderrEnabled(bool enabled);
};

const char *ToString(LogLevel level);

} // namespace engine
