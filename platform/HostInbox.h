#pragma once

#include "engine/Engine.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace platform
{

/// Splits the host's byte stream into lines of at most `kMaxLine` bytes. A longer line is refused
/// whole, with one log line, and its bytes are dropped as they come: the buffer never holds more
/// than one line's worth, and each byte is scanned once.
class HostLineReader
{
  public:
    static constexpr std::size_t kMaxLine = 64 * 1024;

    /// Appends `bytes`; calls `line` with each complete line (without its newline).
    void Feed(std::string_view bytes, const std::function<void(std::string_view)> &line);
    /// Bytes held for the line not yet ended.
    std::size_t Buffered() const
    {
        return m_pending.size();
    }

  private:
    std::string m_pending;
    bool m_skipping = false; // inside a refused line, until its newline
};

/// The host application's calls into the game: a method, by name, of a component on the node with
/// the given name, with one text argument. Calls posted from any thread wait in a queue that the
/// main thread drains once per frame, at the input stage.
class HostInbox final : public engine::EngineService
{
  public:
    struct Call
    {
        std::string object;
        std::string method;
        std::string argument;
    };

    explicit HostInbox(engine::Engine &engine);
    ~HostInbox() override;

    /// Queues `call` for the next frame. Safe from any thread.
    void Post(Call call);
    /// Delivers `call` now (main thread): the first component of the active node `object` that
    /// exposes `method` with a text argument gets `argument`; with an empty argument a method
    /// without one is taken too. False, with a log line, when no node or method answers.
    static bool Deliver(const Call &call);
    /// Parses a line "object method argument" (the argument is the rest of the line, may be empty).
    static bool ParseLine(std::string_view line, Call &call);

    /// Reads calls from standard input, one line each, on a background thread until destruction
    /// or the end of the input.
    void StartReadingStdin();

  private:
    void Drain();
    void ReadLoop();

    engine::Engine &m_engine;
    engine::Engine::StageId m_stage = 0;
    std::mutex m_mutex;
    std::deque<Call> m_calls;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};

} // namespace platform
