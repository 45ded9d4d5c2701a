#include "engine/Preferences.h"

#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/StorageStatus.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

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

bool IsDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

/// The value of a row (key, type, value) as the store writes it; none when the stored value does not fit the
/// type it claims (an integer out of range, text where a number belongs, an unknown type).
template <class Value> std::optional<Value> ReadValue(sqlite3_stmt *row)
{
    const int storage = sqlite3_column_type(row, 2);
    switch (sqlite3_column_int(row, 1))
    {
    case kInt:
    {
        const sqlite3_int64 i = sqlite3_column_int64(row, 2);
        if (storage != SQLITE_INTEGER || i < std::numeric_limits<std::int32_t>::min() ||
            i > std::numeric_limits<std::int32_t>::max())
        {
            return std::nullopt;
        }
        return Value(static_cast<std::int32_t>(i));
    }
    case kFloat:
    {
        const double d = sqlite3_column_double(row, 2);
        if ((storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) || !std::isfinite(d) ||
            std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        {
            return std::nullopt;
        }
        return Value(static_cast<float>(d));
    }
    case kString:
    {
        if (storage != SQLITE_TEXT)
        {
            return std::nullopt;
        }
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, 2));
        return Value(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, 2))));
    }
    default:
        return std::nullopt;
    }
}

/// Steps `select` (key, type, value) to its end, putting every readable row into `out` unless its key is there
/// already. The last result code: SQLITE_DONE when every row was read.
/// From a damaged store, text with a NUL byte is taken for what a cut or zeroed page reads as (the game never
/// stores one) and skipped like a value of the wrong type.
template <class Map>
int ReadRows(sqlite3_stmt *select, Map &out, int &wrongType, std::string &firstWrong, bool damaged = false)
{
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW)
    {
        if (sqlite3_column_type(select, 0) != SQLITE_TEXT)
        {
            if (wrongType++ == 0)
            {
                firstWrong = "a key that is not text";
            }
            continue;
        }
        const std::string key(reinterpret_cast<const char *>(sqlite3_column_text(select, 0)),
                              static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        auto value = ReadValue<typename Map::mapped_type>(select);
        if (damaged && value)
        {
            const auto *text = std::get_if<std::string>(&*value);
            if (key.find('\0') != std::string::npos || (text != nullptr && text->find('\0') != std::string::npos))
            {
                value.reset();
            }
        }
        if (!value)
        {
            if (wrongType++ == 0)
            {
                firstWrong = "\"" + key + "\"";
            }
            continue;
        }
        out.emplace(key, std::move(*value));
    }
    return rc;
}

void WarnWrongTypes(const std::filesystem::path &file, int wrongType, const std::string &firstWrong)
{
    if (wrongType > 0)
    {
        Log::Warning("preferences: " + std::to_string(wrongType) + " stored value(s) in " + file.string() +
                     " do not fit their type (the first: " + firstWrong + "); they read as the default");
    }
}

/// `file` for a "file:" URI: every byte but the unreserved ones and '/' percent-encoded.
std::string UriPath(const std::filesystem::path &file)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : file.string())
    {
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
        {
            out += static_cast<char>(c);
        }
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Message(sqlite3 *db)
{
    return db != nullptr ? sqlite3_errmsg(db) : "out of memory";
}

} // namespace

void Preferences::Changes::Absorb(Changes &&newer)
{
    if (newer.clearAll)
    {
        *this = std::move(newer);
        return;
    }
    for (auto &[key, value] : newer.rows)
    {
        rows.insert_or_assign(key, std::move(value));
    }
}

Preferences::Preferences(const std::filesystem::path &file)
{
    if (file.empty())
    {
        return;
    }
    std::string why;
    switch (Open(file, why))
    {
    case Opened::Ok:
        break;
    case Opened::Damaged:
        Recover(file, why);
        break;
    case Opened::Failed:
        // Not damage (no permission, a lock that outlasted the wait, a failing disk): nothing is set aside and
        // nothing is written over values that could not be read.
        Log::Error("preferences: cannot open " + file.string() + ": " + why +
                   "; the values of this run stay in memory");
        StorageStatus::ReportFailure();
        break;
    }
}

Preferences::~Preferences()
{
    Commit();
    StopWriter();
    const std::size_t lost = UnsavedCount();
    if (lost > 0)
    {
        std::string keys;
        constexpr std::size_t kNamed = 20;
        for (std::size_t i = 0; i < m_unwritten.size() && i < kNamed; ++i)
        {
            keys += (i == 0 ? "" : ", ") + m_unwritten[i];
        }
        if (m_unwritten.size() > kNamed)
        {
            keys += ", ...";
        }
        Log::Error("preferences: " + std::to_string(lost) + " value(s) could not be written before the store closed" +
                   (keys.empty() ? std::string() : ": " + keys));
    }
    Close();
}

Preferences &Preferences::Get()
{
    return Engine::Get().GetPreferences();
}

Preferences::Opened Preferences::Open(const std::filesystem::path &file, std::string &why)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    {
        why = "it is not a file";
        return Opened::Damaged;
    }
    if (int rc = sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        rc != SQLITE_OK)
    {
        why = Message(m_db);
        Close();
        return IsDamage(rc) ? Opened::Damaged : Opened::Failed;
    }
    // Reading at the start may wait a moment for another process; afterwards only the store's thread waits.
    sqlite3_busy_timeout(m_db, kOpenWaitMs);
    // Opening waits for no disk: creating the store (the switch of a new file to WAL syncs a rollback journal,
    // the file and the directory) does not sync; the store's thread syncs from its first commit on.
    sqlite3_exec(m_db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    // A reason given means the file is not what the store writes; otherwise SQLite's code tells.
    const auto fail = [&](int rc, std::string reason = {})
    {
        const bool damaged = !reason.empty() || IsDamage(rc);
        why = reason.empty() ? Message(m_db) : std::move(reason);
        // A damaged file stays as it is for a person to look at: the close must not move a log into it.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Close();
        return damaged ? Opened::Damaged : Opened::Failed;
    };
    // One statement's rows, one column each, as text; the result code of its end.
    const auto column = [&](const char *sql, std::vector<std::string> &out, int col = 0)
    {
        sqlite3_stmt *statement = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK)
        {
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, col));
                out.emplace_back(text != nullptr ? text : "");
            }
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    std::vector<std::string> rows;
    if (int rc = column("PRAGMA quick_check", rows); rc != SQLITE_OK)
    {
        return fail(rc);
    }
    if (rows.empty() || rows[0] != "ok")
    {
        return fail(SQLITE_CORRUPT, rows.empty() ? "the check found nothing to check" : rows[0]);
    }
    rows.clear();
    if (int rc = column("SELECT name FROM sqlite_schema WHERE name NOT IN ('prefs', 'sqlite_autoindex_prefs_1')", rows);
        rc != SQLITE_OK)
    {
        return fail(rc);
    }
    if (!rows.empty())
    {
        return fail(SQLITE_CORRUPT, "not a preference store (it holds \"" + rows[0] + "\")");
    }
    if (int rc = column("PRAGMA table_info(prefs)", rows, 1); rc != SQLITE_OK)
    {
        return fail(rc);
    }
    const bool fresh = rows.empty();
    if (!fresh && rows != std::vector<std::string>{"key", "type", "value"})
    {
        return fail(SQLITE_CORRUPT, "its table of values has other columns than key, type, value");
    }
    // Only a store found sound changes its journal: what is set aside stays as it was.
    if (int rc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr); rc != SQLITE_OK)
    {
        return fail(rc);
    }
    if (fresh)
    {
        char *error = nullptr;
        if (int rc =
                sqlite3_exec(m_db, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                             nullptr, nullptr, &error);
            rc != SQLITE_OK)
        {
            sqlite3_free(error);
            return fail(rc);
        }
    }
    // A commit only appends to the log, which the kernel keeps through a kill of the process; the store's
    // thread syncs it, and its checkpoints sync the log and the database. A log that a burst of writes grew
    // past its limit is cut back when it starts over.
    sqlite3_exec(m_db,
                 ("PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=" + std::to_string(kLogLimitBytes)).c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_wal_autocheckpoint(m_db, kCheckpointPages);
    if (sqlite3_prepare_v2(m_db,
                           "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                           -1, &m_upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "DELETE FROM prefs WHERE key = ?1", -1, &m_delete, nullptr) != SQLITE_OK)
    {
        return fail(SQLITE_ERROR);
    }
    sqlite3_stmt *select = nullptr;
    if (int rc = sqlite3_prepare_v2(m_db, "SELECT key, type, value FROM prefs", -1, &select, nullptr); rc != SQLITE_OK)
    {
        return fail(rc);
    }
    int wrongType = 0;
    std::string firstWrong;
    const int rc = ReadRows(select, m_values, wrongType, firstWrong);
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE)
    {
        m_values.clear();
        return fail(rc);
    }
    WarnWrongTypes(file, wrongType, firstWrong);
    sqlite3_busy_handler(m_db, &Preferences::OnBusy, this);
    m_walFile = file.string() + "-wal";
    return Opened::Ok;
}

void Preferences::Close()
{
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
    m_upsert = nullptr;
    m_delete = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
}

void Preferences::Recover(const std::filesystem::path &file, const std::string &why)
{
    // The log goes with the database it belongs to: it may hold the newest values, and left behind it would be
    // read into the new store.
    const auto aside = AtomicFile::SetAside(file);
    std::error_code ec;
    const std::filesystem::path wal = file.string() + "-wal";
    if (aside && std::filesystem::exists(wal, ec))
    {
        std::filesystem::rename(wal, aside->string() + "-wal", ec);
    }
    std::filesystem::remove(file.string() + "-shm", ec);
    if (!aside || std::filesystem::exists(wal, ec))
    {
        Log::Error("preferences: " + file.string() + " is damaged (" + why +
                   ") and cannot be set aside; the values of this run stay in memory");
        StorageStatus::ReportFailure();
        return;
    }

    // Whatever SQLite can still read of it: first with its log (the newest values), then, unless that read whole
    // and clean, from the database file alone (a log that belongs to another database hides it all). Read whole when it
    // can be, else row by row, each found through the table's inner pages, so that a damaged or missing page loses only
    // its own rows.
    std::unordered_map<std::string, Value, Hash, std::equal_to<>> kept;
    int wrongType = 0;
    std::string firstWrong;
    for (const std::string &source : {aside->string(), "file:" + UriPath(*aside) + "?immutable=1"})
    {
        sqlite3 *old = nullptr;
        sqlite3_stmt *select = nullptr;
        bool whole = false;
        // A file shorter than its header says is refused whole unless the schema is taken as it is (read-only:
        // nothing is written).
        if (sqlite3_open_v2(source.c_str(), &old, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
            sqlite3_exec(old, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(old, "SELECT key, type, value FROM prefs", -1, &select, nullptr) == SQLITE_OK)
        {
            whole = ReadRows(select, kept, wrongType, firstWrong, true) == SQLITE_DONE;
            sqlite3_finalize(select);
            select = nullptr;
            if (!whole && sqlite3_prepare_v2(old, "SELECT key, type, value FROM prefs WHERE rowid = ?1", -1, &select,
                                             nullptr) == SQLITE_OK)
            {
                // Row ids count up from 1 as values are added; far past the last one found there is nothing more.
                constexpr int kGiveUpAfter = 20000;
                for (sqlite3_int64 id = 1, misses = 0; misses < kGiveUpAfter; ++id)
                {
                    const std::size_t before = kept.size() + static_cast<std::size_t>(wrongType);
                    sqlite3_bind_int64(select, 1, id);
                    ReadRows(select, kept, wrongType, firstWrong, true);
                    sqlite3_reset(select);
                    misses = kept.size() + static_cast<std::size_t>(wrongType) > before ? 0 : misses + 1;
                }
                sqlite3_finalize(select);
            }
        }
        sqlite3_close(old);
        if (whole && wrongType == 0)
        {
            break;
        }
    }
    std::filesystem::remove(aside->string() + "-shm", ec);
    Log::Warning("preferences: " + file.string() + " is damaged (" + why + "); set aside as " +
                 aside->filename().string() + ", a new store starts with the " + std::to_string(kept.size()) +
                 " value(s) that could still be read");
    WarnWrongTypes(*aside, wrongType, firstWrong);

    std::string again;
    if (Open(file, again) != Opened::Ok)
    {
        Log::Error("preferences: cannot start a new store at " + file.string() + ": " + again +
                   "; the values of this run stay in memory");
        StorageStatus::ReportFailure();
        m_values = std::move(kept);
        return;
    }
    for (auto &[key, value] : kept)
    {
        m_frame.rows.emplace(key, value);
    }
    m_values = std::move(kept);
    Commit();
}

void Preferences::Change(std::string_view key, std::optional<Value> value)
{
    auto it = m_frame.rows.find(key);
    if (it == m_frame.rows.end())
    {
        m_frame.rows.emplace(std::string(key), std::move(value));
    }
    else
    {
        it->second = std::move(value);
    }
}

void Preferences::SetString(std::string_view key, std::string_view value)
{
    auto it = m_values.find(key);
    if (it != m_values.end())
    {
        if (const auto *s = std::get_if<std::string>(&it->second); s != nullptr && *s == value)
        {
            return; // unchanged: spare the disk (what is in memory is written or on its way)
        }
        it->second = std::string(value);
    }
    else
    {
        it = m_values.emplace(std::string(key), std::string(value)).first;
    }
    Change(key, it->second);
}

void Preferences::SetInt(std::string_view key, std::int32_t value)
{
    auto it = m_values.find(key);
    if (it != m_values.end())
    {
        if (const auto *i = std::get_if<std::int32_t>(&it->second); i != nullptr && *i == value)
        {
            return;
        }
        it->second = value;
    }
    else
    {
        m_values.emplace(std::string(key), value);
    }
    Change(key, Value(value));
}

void Preferences::SetFloat(std::string_view key, float value)
{
    auto it = m_values.find(key);
    if (it != m_values.end())
    {
        if (const auto *f = std::get_if<float>(&it->second); f != nullptr && *f == value)
        {
            return;
        }
        it->second = value;
    }
    else
    {
        m_values.emplace(std::string(key), value);
    }
    Change(key, Value(value));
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
    Change(key, std::nullopt);
}

void Preferences::DeleteAll()
{
    m_values.clear();
    m_frame = Changes{};
    m_frame.clearAll = true;
}

void Preferences::Commit()
{
    if (m_frame.Empty())
    {
        return;
    }
    if (m_db == nullptr)
    {
        m_frame = Changes{}; // in memory only
        return;
    }
    if (!m_writer.joinable())
    {
        StartWriter();
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_handed.Empty())
        {
            m_handed = std::move(m_frame);
        }
        else
        {
            m_handed.Absorb(std::move(m_frame));
        }
        ++m_handedCount;
    }
    m_frame = Changes{};
    m_wake.notify_one();
}

bool Preferences::Flush()
{
    Commit();
    if (!m_writer.joinable())
    {
        return m_db != nullptr;
    }
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_handedCount;
    // A try that began before this call may have failed just before a lock lifted: wait for one that begins
    // after it. Meanwhile no try waits for another process's lock.
    const std::uint64_t asked = ++m_flushAsked;
    m_flushWaiting = true;
    m_wake.notify_one();
    m_tried.wait(lock, [&] { return m_flushDone >= asked; });
    m_flushWaiting = false;
    return m_writtenCount >= target;
}

int Preferences::OnBusy(void *self, int count)
{
    constexpr int kStepMs = 2;
    if (static_cast<Preferences *>(self)->m_flushWaiting || count * kStepMs >= kBusyWaitMs)
    {
        return 0;
    }
    sqlite3_sleep(kStepMs);
    return 1;
}

std::size_t Preferences::UnsavedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_frame.rows.size() + m_handed.rows.size() + m_inWriter;
}

bool Preferences::Write(const Changes &changes, bool &busy, bool &full, std::string &why)
{
    const auto exec = [&](const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); };
    int rc = exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK && changes.clearAll)
    {
        rc = exec("DELETE FROM prefs");
    }
    for (auto it = changes.rows.begin(); rc == SQLITE_OK && it != changes.rows.end(); ++it)
    {
        const auto &[key, value] = *it;
        sqlite3_stmt *statement = value ? m_upsert : m_delete;
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value)
        {
            if (const auto *s = std::get_if<std::string>(&*value))
            {
                sqlite3_bind_int(statement, 2, kString);
                sqlite3_bind_text(statement, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
            }
            else if (const auto *i = std::get_if<std::int32_t>(&*value))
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
        rc = sqlite3_step(statement);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    if (rc == SQLITE_OK)
    {
        rc = exec("COMMIT");
    }
    if (rc == SQLITE_OK)
    {
        return true;
    }
    busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    full = (rc & 0xff) == SQLITE_FULL;
    why = Message(m_db);
    if (!sqlite3_get_autocommit(m_db))
    {
        exec("ROLLBACK");
    }
    if (full)
    {
        // The log may be what fills the disk: moved into the database and cut to nothing, it gives its space
        // back for the next try.
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    return false;
}

void Preferences::StartWriter()
{
    m_writer = std::thread([this] { WriterLoop(); });
}

void Preferences::StopWriter()
{
    if (!m_writer.joinable())
    {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_writer.join();
}

void Preferences::WriterLoop()
{
    using Steady = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    Changes batch; // taken from the hand-overs; kept whole until it is written
    const auto kRetryFirst = milliseconds(20);
    auto retryIn = kRetryFirst;
    auto retryAt = Steady::time_point::min();
    std::optional<Steady::time_point> closeBy;
    std::optional<Steady::time_point> syncAt; // when the log holds commits that are not synced yet
    bool failing = false;
    int walFd = -1;
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        if (!m_handed.Empty())
        {
            batch.Absorb(std::move(m_handed));
            m_handed = Changes{};
        }
        const std::uint64_t batchCount = m_handedCount;
        m_inWriter = batch.rows.size() + (batch.clearAll ? 1 : 0);
        auto now = Steady::now();
        if (m_stop && !closeBy)
        {
            closeBy = now + milliseconds(kCloseWaitMs);
            retryAt = now;
        }
        if (batch.Empty())
        {
            m_writtenCount = batchCount;
            m_flushDone = m_flushAsked;
            m_tried.notify_all();
            if (m_stop)
            {
                break;
            }
        }
        else if (now >= retryAt || m_flushAsked > m_flushDone)
        {
            const std::uint64_t serving = m_flushAsked;
            lock.unlock();
            bool busy = false;
            bool full = false;
            std::string why;
            const bool ok = Write(batch, busy, full, why);
            if (ok)
            {
                if (failing)
                {
                    Log::Info("preferences: writing again");
                }
                failing = false;
                StorageStatus::ReportSuccess();
            }
            else
            {
                // Logged once per run of failures: a full disk would otherwise log every try.
                if (!failing)
                {
                    const std::string what = std::to_string(batch.rows.size()) + " changed value(s)";
                    if (busy)
                    {
                        Log::Warning("preferences: the store is locked by another process; " + what +
                                     " wait in memory and are tried again");
                    }
                    else
                    {
                        Log::Error("preferences: cannot write: " + why + "; " + what + " kept in memory, trying again");
                    }
                }
                failing = true;
                if (!busy)
                {
                    StorageStatus::ReportFailure(); // a lock by another process passes; a disk that fails does not
                }
            }
            lock.lock();
            m_flushDone = serving;
            now = Steady::now();
            if (ok)
            {
                m_writtenCount = batchCount;
                batch = Changes{};
                m_inWriter = 0;
                retryIn = kRetryFirst;
                syncAt = syncAt.value_or(now + std::chrono::seconds(1));
            }
            else
            {
                retryAt = now + retryIn;
                retryIn = std::min<milliseconds>(retryIn * 2, std::chrono::seconds(1));
                if (m_stop && (!busy || now >= *closeBy))
                {
                    m_tried.notify_all();
                    break; // the close logs what is left
                }
            }
            m_tried.notify_all();
            continue;
        }
        if (syncAt && now >= *syncAt)
        {
            // Between checkpoints the log alone holds the newest writes: a power loss loses at most about a
            // second of them. SQLite's own checkpoints (on this thread, in a commit) sync the log and database.
            syncAt.reset();
            lock.unlock();
            if (walFd < 0)
            {
                walFd = ::open(m_walFile.c_str(), O_RDONLY | O_CLOEXEC);
            }
            if (walFd >= 0)
            {
                ::fdatasync(walFd);
            }
            lock.lock();
            continue;
        }
        std::optional<Steady::time_point> until = syncAt;
        if (!batch.Empty() && (!until || retryAt < *until))
        {
            until = retryAt;
        }
        const auto woken = [&] { return m_stop || m_flushAsked > m_flushDone || !m_handed.Empty(); };
        if (until)
        {
            m_wake.wait_until(lock, *until, woken);
        }
        else
        {
            m_wake.wait(lock, woken);
        }
    }
    m_inWriter = batch.rows.size() + (batch.clearAll ? 1 : 0);
    m_unwritten.clear();
    for (const auto &[key, value] : batch.rows)
    {
        m_unwritten.push_back(key);
    }
    std::sort(m_unwritten.begin(), m_unwritten.end());
    m_flushDone = m_flushAsked;
    m_tried.notify_all();
    lock.unlock();
    if (walFd >= 0)
    {
        if (syncAt)
        {
            ::fdatasync(walFd);
        }
        ::close(walFd);
    }
}

} // namespace engine
