#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace engine
{

/// Replaces one file atomically (AtomicFile::Write) from a thread of its own, so that the caller never
/// waits for the disk. Contents handed in while a write runs replace each other: only the newest is
/// written next, and the file always holds one whole hand-off.
class AtomicFileWriter
{
  public:
    /// Makes the contents on the writer's thread.
    using Contents = std::function<std::string()>;
    /// Called on the writer's thread after each write, with the hand-off's number and whether it is on disk.
    using Written = std::function<void(std::uint64_t number, bool ok)>;

    explicit AtomicFileWriter(std::filesystem::path file, Written written = {});
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;
    /// Writes what is still pending, then stops the thread.
    ~AtomicFileWriter();

    /// Hands in the file's next contents; returns the hand-off's number (1, 2, …). The thread starts on
    /// the first hand-off, creating the file's directory when it is missing.
    std::uint64_t Submit(Contents contents);
    /// Waits until the newest hand-off so far is written or has failed.
    void Flush();

  private:
    void Run();

    std::filesystem::path m_file;
    Written m_written;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finishedChanged;
    Contents m_pending;
    std::uint64_t m_submitted = 0;
    /// The newest hand-off written or failed; the ones it replaced count as done with it.
    std::uint64_t m_finished = 0;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace engine
