#pragma once

#include "base/Settings.h"

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support
{

/// The real reference server, started as its own process on a free loopback port with a fresh
/// database (SQLite; or a new PostgreSQL database when MORVESSA_PG_URL names a cluster, as under
/// scripts/with-postgres) and the example settings, for tests that speak the protocol over real sockets. The
/// constructor returns once the server answers (it throws when it does not within 10 s); the
/// destructor stops it and removes its files.
class DevServer
{
  public:
    /// `files`: where the server reads config.json and update.json (empty: its own folder).
    /// `extraArgs`: more options for the server process.
    explicit DevServer(std::filesystem::path files = {}, std::vector<std::string> extraArgs = {});
    /// Another server process on `other`'s database: several servers serving one store.
    DevServer(const DevServer &other, std::filesystem::path files, std::vector<std::string> extraArgs = {});
    /// True when the servers run on PostgreSQL (MORVESSA_PG_URL is set).
    static bool OnPostgres();
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    /// "http://127.0.0.1:PORT", the server root.
    const std::string &BaseUrl() const
    {
        return m_baseUrl;
    }
    int Port() const
    {
        return m_port;
    }
    /// The settings file the server reads (the repository's example settings).
    static std::filesystem::path SettingsFile();
    /// Command-line arguments that point a game process at this server.
    std::vector<std::string> GameArgs() const;
    /// The example settings with the server root pointing here, for in-process games.
    base::Settings Settings() const;
    /// What the server wrote to its standard error so far.
    std::string Log() const;

    // The admin path (plain JSON); a status other than 200 throws.
    nlohmann::json Admin(const std::string &method, const std::string &path,
                         const nlohmann::json &body = nullptr) const;
    /// Account state by device id: balance, balance_cents, coin, active_days, lottery counters, …
    nlohmann::json Account(const std::string &deviceId) const;
    nlohmann::json Accounts() const;
    /// The account fields both sides keep (balance, reward position, active days, lottery counters), as
    /// this server holds them for `deviceId` and as the game left them in its data directory; two
    /// equal results mean the two sides agree to the cent.
    nlohmann::json SharedAccount(const std::string &deviceId) const;
    static nlohmann::json ClientAccount(const std::filesystem::path &dataDir);
    nlohmann::json Ledger(std::int64_t userId) const;
    nlohmann::json Reports() const;
    /// The fraud signals the server raised (of one account when `userId` > 0).
    nlohmann::json Fraud(std::int64_t userId = 0) const;
    /// Confirms one rewarded video of `userId` as the ad network does, signed with the settings' secret;
    /// returns the HTTP status of the callback.
    int ConfirmVideo(std::int64_t userId, const std::string &transactionId) const;
    void SetClockOffset(std::int64_t seconds) const;
    /// Sets fields of an account (`user_id` or `device_id` names it); returns the new state.
    nlohmann::json SetAccount(const nlohmann::json &fields) const;
    void SetBalanceCents(std::int64_t userId, std::int64_t cents) const;
    /// Serves `update` as the update information (instead of update.json).
    void SetUpdate(const nlohmann::json &update) const;
    /// Serves a package of `bytes` bytes under "/download/NAME", in pieces of `chunkBytes` with
    /// `chunkDelayMs` between them (0: in one piece); returns its address.
    std::string SetPackage(const std::string &name, std::size_t bytes, std::size_t chunkBytes = 0,
                           int chunkDelayMs = 0) const;
    /// Stops the server at once, as a crash or a pulled cable would (SIGKILL).
    void Kill();
    /// Stops the server cleanly (SIGTERM; a server that does not exit 0 fails the test).
    void Stop();
    /// Starts a stopped server again on the same port with the same database.
    void Start();

    /// One request as the game sends it: the four headers, the body encrypted, the cookie (when
    /// given) under "Set-Cookie"; GETs plain. The reply is decrypted when it does not read as JSON.
    struct WireReply
    {
        int status = 0;
        std::string body;
        /// The body decrypted, or as it came when it is not encrypted.
        std::string text;
        /// The reply's "Set-Cookie" header, or "".
        std::string cookie;
        /// The parsed (decrypted when needed) body; discarded when it is neither.
        nlohmann::json json;
    };
    /// `extraHeaders` go out after the game's own (a hostile client's additions).
    WireReply Call(const std::string &method, const std::string &path,
                   const std::optional<std::string> &jsonBody = std::nullopt, const std::string &cookie = "",
                   const std::vector<std::pair<std::string, std::string>> &extraHeaders = {}) const;
    /// A raw request: exactly these headers and this body.
    WireReply Raw(const std::string &method, const std::string &path,
                  const std::vector<std::pair<std::string, std::string>> &headers, const std::string &body) const;
    /// Signs in a device with platform 0, sending back the cookie its last sign-in got, as the game does;
    /// returns the new cookie.
    std::string SignIn(const std::string &deviceId) const;
    /// Signs in the device of a game's data directory (not running) and leaves the cookie, with the
    /// device's secret, in its preferences, as the game keeps it; returns the cookie.
    std::string SignInFor(const std::filesystem::path &dataDir) const;
    /// The settings' admin key.
    const std::string &AdminToken() const
    {
        return m_adminToken;
    }

  private:
    std::filesystem::path m_dir;
    /// The --db argument: a file in m_dir or a PostgreSQL URI.
    std::string m_db;
    /// The PostgreSQL database this server created and drops at the end; "" when it joined another's.
    std::string m_ownDatabase;
    std::filesystem::path m_files;
    std::vector<std::string> m_extraArgs;
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_baseUrl;
    std::string m_key;
    std::string m_iv;
    std::string m_adminToken;
    std::string m_rewardSecret;
    /// The cookie each device's last sign-in got (its device secret rides in it).
    mutable std::map<std::string, std::string> m_cookies;
};

} // namespace testing_support
