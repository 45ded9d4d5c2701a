#include "engine/Preferences.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/StorageStatus.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace engine
{

namespace
{
enum ValueType : int
{
    kString = 0,
    kInt = 1,
    kFloat = 2,
};
} // namespace

Preferences::Preferences(const std::filesystem::path &file)
{
    if (file.empty())
    {
        return;
    }
    if (sqlite3_open(file.string().c_str(), &m_db) != SQLITE_OK)
    {
        Log::Error("preferences: cannot open " + file.string() + ": " + sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, 2000);
    // A commit only appends to the log, which the kernel keeps through a kill of the process; the syncer
    // thread makes it durable on disk. This connection itself never syncs, so no write waits for the disk,
    // nor does creating the store (the switch to WAL on a new file syncs a rollback journal, the file and
    // the directory; each new log, its header) - except for its last checkpoint, at close. Replacing the
    // WAL hook also turns SQLite's own checkpoints off, so none runs (and syncs) here.
    Exec("PRAGMA synchronous=OFF");
    Exec("PRAGMA journal_mode=WAL");
    // A log that a burst of writes grew past twice its checkpoint size is cut back when it starts over.
    Exec("PRAGMA journal_size_limit=8388608");
    sqlite3_wal_hook(m_db, &Preferences::OnWalCommit, this);
    Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
    if (sqlite3_prepare_v2(m_db,
                           "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                           -1, &m_upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "DELETE FROM prefs WHERE key = ?1", -1, &m_delete, nullptr) != SQLITE_OK)
    {
        Log::Error(std::string("preferences: cannot prepare statements: ") + sqlite3_errmsg(m_db));
    }
    LoadAll();
    StartSyncer(file);
}

Preferences::~Preferences()
{
    if (!m_unsaved.empty())
    {
        RetryUnsaved();
    }
    StopSyncer();
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
    if (m_db != nullptr)
    {
        // Closing copies the log into the database and removes it: both must be on disk first.
        Exec("PRAGMA synchronous=NORMAL");
        sqlite3_close(m_db);
    }
}

Preferences &Preferences::Get()
{
    return Engine::Get().GetPreferences();
}

void Preferences::Exec(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK)
    {
        Log::Error(std::string("preferences: ") + sql + ": " + (error != nullptr ? error : "failed"));
        sqlite3_free(error);
    }
}

void Preferences::LoadAll()
{
    sqlite3_stmt *select = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT key, type, value FROM prefs", -1, &select, nullptr) != SQLITE_OK)
    {
        Log::Error(std::string("preferences: cannot read: ") + sqlite3_errmsg(m_db));
        return;
    }
    while (sqlite3_step(select) == SQLITE_ROW)
    {
        const auto *key = reinterpret_cast<const char *>(sqlite3_column_text(select, 0));
        if (key == nullptr)
        {
            continue;
        }
        switch (sqlite3_column_int(select, 1))
        {
        case kInt:
            m_values[key] = static_cast<std::int32_t>(sqlite3_column_int(select, 2));
            break;
        case kFloat:
            m_values[key] = static_cast<float>(sqlite3_column_double(select, 2));
            break;
        default:
        {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(select, 2));
            const int bytes = sqlite3_column_bytes(select, 2);
            m_values[key] = text != nullptr ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
            break;
        }
        }
    }
    sqlite3_finalize(select);
}

void Preferences::Store(std::string_view key, const Value &value)
{
    auto it = m_values.find(key);
    if (it != m_values.end())
    {
        if (it->second == value)
        {
            return; // unchanged: spare the disk
        }
        it->second = value;
    }
    else
    {
        m_values.emplace(std::string(key), value);
    }
    if (m_upsert == nullptr)
    {
        return;
    }
    if (!m_unsaved.empty())
    {
        RetryUnsaved();
    }
    if (!WriteRow(key, &value))
    {
        m_unsaved.emplace(key);
    }
}

bool Preferences::WriteRow(std::string_view key, const Value *value)
{
    sqlite3_stmt *statement = value != nullptr ? m_upsert : m_delete;
    sqlite3_reset(statement);
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value != nullptr)
    {
        if (const auto *s = std::get_if<std::string>(value))
        {
            sqlite3_bind_int(statement, 2, kString);
            sqlite3_bind_text(statement, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        }
        else if (const auto *i = std::get_if<std::int32_t>(value))
        {
            sqlite3_bind_int(statement, 2, kInt);
            sqlite3_bind_int(statement, 3, *i);
        }
        else
        {
            sqlite3_bind_int(statement, 2, kFloat);
            sqlite3_bind_double(statement, 3, static_cast<double>(std::get<float>(*value)));
        }
    }
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    if (!ok)
    {
        // Logged once per run of failures: a full disk would otherwise log every write.
        if (!m_failing)
        {
            Log::Error("preferences: cannot " + std::string(value != nullptr ? "write " : "delete ") +
                       std::string(key) + ": " + sqlite3_errmsg(m_db) + "; kept in memory, trying again");
        }
        m_failing = true;
        StorageStatus::ReportFailure();
        return false;
    }
    if (m_failing)
    {
        m_failing = false;
        Log::Info("preferences: writing again");
    }
    StorageStatus::ReportSuccess();
    return true;
}

void Preferences::RetryUnsaved()
{
    for (auto it = m_unsaved.begin(); it != m_unsaved.end();)
    {
        const auto value = m_values.find(*it);
        if (!WriteRow(*it, value != m_values.end() ? &value->second : nullptr))
        {
            return; // still failing: the rest waits for the next write
        }
        it = m_unsaved.erase(it);
    }
}

void Preferences::SetString(std::string_view key, std::string_view value)
{
    Store(key, Value(std::string(value)));
}

void Preferences::SetInt(std::string_view key, std::int32_t value)
{
    Store(key, Value(value));
}

void Preferences::SetFloat(std::string_view key, float value)
{
    Store(key, Value(value));
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const
{
    auto it = m_values.find(key);
    if (it != m_values.end())
    {
        if (const auto *s = std::get_if<std::string>(&it->second))
        {
            return *s;
        }
    }
    return std::string(defaultValue);
}

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t defaultValue) const
{
    auto it = m_values.find(key);
    if (it != m_values.end())
    {
        if (const auto *i = std::get_if<std::int32_t>(&it->second))
        {
            return *i;
        }
    }
    return defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const
{
    auto it = m_values.find(key);
    if (it != m_values.end())
    {
        if (const auto *f = std::get_if<float>(&it->second))
        {
            return *f;
        }
    }
    return defaultValue;
}

bool Preferences::HasKey(std::string_view key) const
{
    return m_values.find(key) != m_values.end();
}

void Preferences::DeleteKey(std::string_view key)
{
    auto it = m_values.find(key);
    if (it == m_values.end())
    {
        return;
    }
    m_values.erase(it);
    if (m_delete == nullptr)
    {
        return;
    }
    if (!m_unsaved.empty())
    {
        RetryUnsaved();
    }
    if (!WriteRow(key, nullptr))
    {
        m_unsaved.emplace(key);
    }
}

void Preferences::DeleteAll()
{
    m_values.clear();
    m_unsaved.clear();
    if (m_db != nullptr)
    {
        Exec("DELETE FROM prefs");
    }
}

int Preferences::OnWalCommit(void *self, sqlite3 *, const char *, int pages)
{
    auto &prefs = *static_cast<Preferences *>(self);
    std::lock_guard lock(prefs.m_syncMutex);
    prefs.m_syncDirty = true;
    prefs.m_walPages = pages;
    if (pages >= kCheckpointPages)
    {
        prefs.m_syncWake.notify_one();
    }
    return SQLITE_OK;
}

void Preferences::StartSyncer(const std::filesystem::path &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    {
        Log::Warning("preferences: no syncer for " + file.string() + ": " + sqlite3_errmsg(db) +
                     "; the log is synced when the store closes");
        sqlite3_close(db);
        return;
    }
    // Checkpoints from this connection sync the log before they copy it and the database after.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 2000);
    m_syncer = std::thread([this, db, wal = std::filesystem::path(file.string() + "-wal")] { SyncLoop(db, wal); });
}

void Preferences::StopSyncer()
{
    if (!m_syncer.joinable())
    {
        return;
    }
    {
        std::lock_guard lock(m_syncMutex);
        m_syncStop = true;
    }
    m_syncWake.notify_one();
    m_syncer.join();
}

void Preferences::SyncLoop(sqlite3 *db, std::filesystem::path wal)
{
    int walFd = -1;
    bool lagging = false;
    std::unique_lock lock(m_syncMutex);
    while (!m_syncStop)
    {
        m_syncWake.wait_for(lock, std::chrono::seconds(1),
                            [this] { return m_syncStop || m_walPages >= kCheckpointPages; });
        const bool checkpoint = m_walPages >= kCheckpointPages;
        const bool dirty = std::exchange(m_syncDirty, false);
        if (checkpoint)
        {
            m_walPages = 0; // the next commit tells how far the log has grown again
        }
        if (!checkpoint && !dirty)
        {
            continue;
        }
        lock.unlock();
        if (checkpoint)
        {
            // Passive never waits for the writer, so the caller of a write never waits for it either. The log
            // starts over at the next write once all of it is in the database; when writes keep coming faster
            // than that, the next checkpoint holds them back for a moment instead of letting the log grow.
            int logPages = 0;
            int copiedPages = 0;
            const int mode = lagging ? SQLITE_CHECKPOINT_RESTART : SQLITE_CHECKPOINT_PASSIVE;
            const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, mode, &logPages, &copiedPages);
            lagging = rc == SQLITE_OK && mode == SQLITE_CHECKPOINT_PASSIVE && copiedPages < logPages;
        }
        else
        {
            // Between checkpoints the log alone holds the newest writes: sync it so that a power loss
            // loses at most about a second of them.
            if (walFd < 0)
            {
                walFd = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
            }
            if (walFd >= 0)
            {
                ::fdatasync(walFd);
            }
        }
        lock.lock();
    }
    lock.unlock();
    if (walFd >= 0)
    {
        ::close(walFd);
    }
    sqlite3_close(db);
}

} // namespace engine
