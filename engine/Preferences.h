#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine
{

/// The key-value preference store: string, 32-bit integer and 32-bit float values by key.
/// Reads and writes go to memory; the caller never waits for the database. Commit() (the engine calls it at
/// the end of every frame) hands the changes since the last one to the store's thread, which writes them as
/// one transaction into the database's write-ahead log, so a kill of the process loses at most the last
/// frame's changes. The same thread syncs the log within a second: a power loss can lose that last second,
/// never the database's integrity. A write that fails (a full disk, a lock held by another process) is kept
/// and tried again until it is in; the store's values are never dropped on the way. A damaged database is set
/// aside as `NAME.damaged-<time>` with a warning, and a new one starts with the values that could still be
/// read from it. A value read with another type than it was written with reads as the default.
class Preferences
{
  public:
    /// Opens (or creates) the database at `file`; an empty path keeps the values in memory only.
    explicit Preferences(const std::filesystem::path &file);
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;
    /// Writes what is left; waits at most kCloseWaitMs for a lock held by another process.
    ~Preferences();

    /// The store of the running engine.
    static Preferences &Get();

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Hands the changes made since the last call to the store's thread. Cheap when nothing changed.
    void Commit();
    /// Commit(), then waits until the store's thread has tried to write everything handed to it (one try, which
    /// does not wait for a lock another process holds: a locked store delays the write, never the caller). True
    /// when all of it is written.
    bool Flush();

    /// True when the values live in a database file (false when it could not be opened).
    bool IsPersistent() const
    {
        return m_db != nullptr;
    }
    /// Keys whose last change is not in the database yet: not handed over, on its way, or waiting for a
    /// retry after a failed write.
    std::size_t UnsavedCount() const;

    /// Write-ahead log pages at which a commit of the store's thread moves the log into the database: a small
    /// bound, so that the log never takes much of a small disk.
    static constexpr int kCheckpointPages = 64;
    /// The size a log that a burst of writes grew past it is cut back to when it starts over.
    static constexpr int kLogLimitBytes = 256 * 1024;
    /// How long one try of the store's thread waits for a lock held by another process, unless a Flush() waits.
    static constexpr int kBusyWaitMs = 100;
    /// How long the close waits for such a lock before it gives the rest up (with an error line naming the keys).
    static constexpr int kCloseWaitMs = 500;
    /// How long reading the store at the start waits for such a lock.
    static constexpr int kOpenWaitMs = 3000;

  private:
    using Value = std::variant<std::string, std::int32_t, float>;
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const
        {
            return std::hash<std::string_view>{}(s);
        }
    };
    /// Changes in the order of the calls folded into one: the newest value of each key (none: deleted),
    /// after clearing everything when `clearAll`.
    struct Changes
    {
        bool clearAll = false;
        std::unordered_map<std::string, std::optional<Value>, Hash, std::equal_to<>> rows;

        bool Empty() const
        {
            return !clearAll && rows.empty();
        }
        /// Folds `newer` in on top.
        void Absorb(Changes &&newer);
    };
    enum class Opened
    {
        Ok,
        Damaged,
        Failed,
    };

    void Change(std::string_view key, std::optional<Value> value);
    Opened Open(const std::filesystem::path &file, std::string &why);
    void Close();
    void Recover(const std::filesystem::path &file, const std::string &why);
    /// `full`: the write failed for space.
    bool Write(const Changes &changes, bool &busy, bool &full, std::string &why);
    /// SQLite's busy handler on the store's thread: waits up to kBusyWaitMs, and not at all while a Flush() waits.
    static int OnBusy(void *self, int count);
    void StartWriter();
    void StopWriter();
    void WriterLoop();

    std::unordered_map<std::string, Value, Hash, std::equal_to<>> m_values;
    Changes m_frame; // main thread only: the changes since the last Commit()
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_upsert = nullptr;
    sqlite3_stmt *m_delete = nullptr;

    // Shared with the store's thread, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_tried;
    std::thread m_writer;
    std::filesystem::path m_walFile;
    Changes m_handed;                 // handed over, not yet taken by the thread
    std::size_t m_inWriter = 0;       // keys the thread holds that are not written yet
    std::uint64_t m_handedCount = 0;  // hand-overs so far
    std::uint64_t m_writtenCount = 0; // the last hand-over that is in the database
    std::uint64_t m_flushAsked = 0;   // Flush() calls so far
    std::uint64_t m_flushDone = 0;    // the last of them that a try begun after it has answered
    bool m_stop = false;
    std::vector<std::string> m_unwritten; // the keys the thread gave up at the close
    std::atomic<bool> m_flushWaiting{false};
};

} // namespace engine
