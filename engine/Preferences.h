#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine
{

/// The key-value preference store: string, 32-bit integer and 32-bit float values by key.
/// Reads come from memory; every write is in the database (SQLite, WAL, full sync) when the call returns.
/// A value read with another type than it was written with reads as the default.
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
    void Exec(const char *sql);
    void LoadAll();

    std::unordered_map<std::string, Value, Hash, std::equal_to<>> m_values;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_upsert = nullptr;
    sqlite3_stmt *m_delete = nullptr;
};

} // namespace engine
