#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine
{

/// The key-value preference store: string, 32-bit integer and 32-bit float values by key.
/// Reads come from memory. Every write is in the database's write-ahead log when the call returns, so it
/// survives a kill of the process; the caller never waits for the disk: a thread of the store syncs the log
/// within a second and moves it into the database. A power loss can lose the writes of that last second,
/// never the database's integrity. A value read with another type than it was written with reads as the
/// default. A write that fails (a full or read-only disk) is kept in memory and tried again with the next
/// write.
class Preferences
{
  public:
    /// Opens (or creates) the database at `file`; an empty path keeps the values in memory only.
    explicit Preferences(const std::filesystem::path &file);
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;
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
    /// True when the values live in a database file (false when it could not be opened).
    bool IsPersistent() const
    {
        return m_db != nullptr;
    }
    /// Values whose last write has not reached the database yet (it failed and waits for a retry).
    std::size_t UnsavedCount() const
    {
        return m_unsaved.size();
    }
    /// Write-ahead log pages at which the store's thread moves the log into the database.
    static constexpr int kCheckpointPages = 1000;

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

    void Store(std::string_view key, const Value &value);
    bool WriteRow(std::string_view key, const Value *value);
    void RetryUnsaved();
    void Exec(const char *sql);
    void LoadAll();
    void StartSyncer(const std::filesystem::path &file);
    void StopSyncer();
    void SyncLoop(sqlite3 *db, std::filesystem::path wal);
    static int OnWalCommit(void *self, sqlite3 *db, const char *name, int pages);

    std::unordered_map<std::string, Value, Hash, std::equal_to<>> m_values;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_upsert = nullptr;
    sqlite3_stmt *m_delete = nullptr;
    std::unordered_set<std::string, Hash, std::equal_to<>> m_unsaved;
    bool m_failing = false;

    // The syncer thread: its own connection syncs and checkpoints the log, so no fsync runs on the caller.
    std::thread m_syncer;
    std::mutex m_syncMutex;
    std::condition_variable m_syncWake;
    bool m_syncStop = false;
    bool m_syncDirty = false;
    int m_walPages = 0;
};

} // namespace engine
