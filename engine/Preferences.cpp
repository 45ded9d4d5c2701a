#include "engine/Preferences.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <sqlite3.h>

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
    // WAL with full sync: a write is on disk when it returns, and readers never block it.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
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
}

Preferences::~Preferences()
{
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
    if (m_db != nullptr)
    {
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
    sqlite3_reset(m_upsert);
    sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const auto *s = std::get_if<std::string>(&value))
    {
        sqlite3_bind_int(m_upsert, 2, kString);
        sqlite3_bind_text(m_upsert, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    }
    else if (const auto *i = std::get_if<std::int32_t>(&value))
    {
        sqlite3_bind_int(m_upsert, 2, kInt);
        sqlite3_bind_int(m_upsert, 3, *i);
    }
    else
    {
        sqlite3_bind_int(m_upsert, 2, kFloat);
        sqlite3_bind_double(m_upsert, 3, static_cast<double>(std::get<float>(value)));
    }
    if (sqlite3_step(m_upsert) != SQLITE_DONE)
    {
        Log::Error("preferences: cannot write " + std::string(key) + ": " + sqlite3_errmsg(m_db));
    }
    sqlite3_reset(m_upsert);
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
    sqlite3_reset(m_delete);
    sqlite3_bind_text(m_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(m_delete) != SQLITE_DONE)
    {
        Log::Error("preferences: cannot delete " + std::string(key) + ": " + sqlite3_errmsg(m_db));
    }
    sqlite3_reset(m_delete);
}

void Preferences::DeleteAll()
{
    m_values.clear();
    if (m_db != nullptr)
    {
        Exec("DELETE FROM prefs");
    }
}

} // namespace engine
