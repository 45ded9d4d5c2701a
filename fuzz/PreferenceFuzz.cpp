// The preference store as the game reads it back: a store file (rows of any key, type code and storage class,
// or raw bytes standing for a damaged file) opened by a headless engine, every value read through the typed
// getters and through what the game parses out of them (the server records kept as JSON, money rounded to
// cents, stored times). A store that opened, or the new one that replaced a damaged one, must take a write.
#include "data/HttpDataManager.h"
#include "data/LocalTime.h"
#include "data/MoneyText.h"
#include "data/Wallet.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

std::filesystem::path g_dir;

// The keys the game reads, so that the inputs reach its parsers.
constexpr const char *kKeys[] = {
    "key_user",
    "key_config",
    "key_update",
    "key_cookie",
    "key_current_money",
    "key_current_Debris",
    "key_cash_pending_credit",
    "key_current_lottery",
    "key_days",
    "key_luckey",
    "key_money_unconfirmed",
    "key_cash_pending",
    "Time",
    "key_create_time",
    "key_login_time",
    "key_max_score",
    "key_composite_count",
    "First",
    "Shock",
    "RVNUM",
    "",
    "key_Merga_RedNum",
    "KEY_ShowVideo",
    "SkyCartRed",
};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

/// Reads bytes off the front of the input.
struct Input
{
    const std::uint8_t *data;
    std::size_t size;

    std::uint8_t Byte()
    {
        if (size == 0)
        {
            return 0;
        }
        --size;
        return *data++;
    }
    std::string Bytes(std::size_t n)
    {
        n = std::min(n, size);
        std::string out(reinterpret_cast<const char *>(data), n);
        data += n;
        size -= n;
        return out;
    }
};

/// A store written as the fuzzer says: each row a key, a type code and a value of any storage class.
void WriteRows(const std::filesystem::path &file, Input in)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
    {
        std::abort();
    }
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                 "value)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    while (in.size > 0)
    {
        const std::uint8_t keyByte = in.Byte();
        const std::string key = keyByte < kKeyCount ? kKeys[keyByte] : "key_" + std::to_string(keyByte);
        const int type = static_cast<std::int8_t>(in.Byte());
        const std::uint8_t storage = in.Byte();
        const std::string payload = in.Bytes(in.Byte());
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, type);
        switch (storage % 5)
        {
        case 0:
        {
            std::int64_t i = 0;
            std::memcpy(&i, payload.data(), std::min(payload.size(), sizeof i));
            sqlite3_bind_int64(insert, 3, i);
            break;
        }
        case 1:
        {
            double d = 0;
            std::memcpy(&d, payload.data(), std::min(payload.size(), sizeof d));
            sqlite3_bind_double(insert, 3, d);
            break;
        }
        case 2:
            sqlite3_bind_text(insert, 3, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
            break;
        case 3:
            sqlite3_bind_blob(insert, 3, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_bind_null(insert, 3);
            break;
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void ReadEverything()
{
    engine::Preferences &prefs = engine::Preferences::Get();
    for (const char *key : kKeys)
    {
        (void)prefs.HasKey(key);
        (void)prefs.GetInt(key, -1);
        (void)MoneyText::Round(prefs.GetFloat(key, -1.0f), 2);
        (void)MoneyText::Fixed(prefs.GetFloat(key, -1.0f), 1);
        (void)LocalTime::Parse(prefs.GetString(key, "x"));
    }
    (void)HttpDataManager::getUser();
    (void)HttpDataManager::GetConfigInfo();
    (void)HttpDataManager::GetUpdateInfo();
    (void)HttpDataManager::StoredUpdateInfo();
    (void)HttpDataManager::getCookie();
    (void)Wallet::CreditWhilePending();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool once = []
    {
        // In memory where the machine has it: every input closes a store, and a close syncs the disk.
        const std::filesystem::path shm = "/dev/shm";
        g_dir = (std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
                ("morvessa-prefs-fuzz-" + std::to_string(::getpid()));
        std::atexit(
            []
            {
                std::error_code ec;
                std::filesystem::remove_all(g_dir, ec);
            });
        engine::Log::SetStderrEnabled(false); // a warning per odd input would drown the fuzzer
        return true;
    }();
    (void)once;
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    std::filesystem::create_directories(g_dir);
    const std::filesystem::path file = g_dir / "preferences.sqlite3";
    Input in{data, size};
    if (in.Byte() % 2 == 0)
    {
        WriteRows(file, in);
    }
    else
    {
        std::ofstream(file, std::ios::binary) << in.Bytes(in.size); // a damaged (or, rarely, sound) file
    }

    engine::EngineOptions options;
    options.assetRoot = MORVESSA_ASSET_DIR;
    options.dataDir = g_dir;
    options.logToFile = false;
    engine::Engine engine(options);
    ReadEverything();
    engine::Preferences &prefs = engine::Preferences::Get();
    prefs.SetString("key_fuzz", "written");
    if (prefs.IsPersistent() && !prefs.Flush())
    {
        std::abort(); // a store that opened (or replaced a damaged one) must take writes
    }
    return 0;
}
