#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace testing_support
{

/// SQLite's own check of the database `file`: "ok" when it is sound, else its first complaint.
inline std::string IntegrityCheck(const std::filesystem::path &file)
{
    sqlite3 *db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
    {
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void *out, int, char **values, char **)
            {
                *static_cast<std::string *>(out) = values[0] != nullptr ? values[0] : "";
                return 0;
            },
            &result, nullptr);
    }
    sqlite3_close(db);
    return result;
}

} // namespace testing_support
