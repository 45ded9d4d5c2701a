#pragma once

#include "RewardRules.h"
#include "ServerSettings.h"
#include "Store.h"
#include "Wire.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace devserver
{

/// The reference server without its sockets: takes one request, answers it, as one unit of work on
/// the store. Safe to call from several threads. Nothing a request carries can make it throw.
class Service
{
  public:
    struct Options
    {
        ServerSettings settings;
        /// Where config.json and update.json are read from, on every request.
        std::filesystem::path filesDir;
        /// Seconds since 1970 UTC, before the settable offset.
        std::function<std::int64_t()> wallClock;
        std::function<void(const std::string &)> log;
        RewardRules rules;
    };

    Service(Options options, Store &store);

    Reply Handle(const Request &request);

    // For the handlers.
    Store &GetStore()
    {
        return m_store;
    }
    const ServerSettings &Settings() const
    {
        return m_options.settings;
    }
    /// Server time: the wall clock plus the offset set through the admin path.
    std::int64_t Now();
    /// The server day: days since 1970 in Beijing time (UTC+8).
    std::int64_t Day();
    static std::int64_t DayOf(std::int64_t seconds);
    void Log(const std::string &line);
    /// One of the editable JSON files; nothing (and a log line) when it is missing or broken.
    std::optional<Json> ReadFile(const std::string &name);
    /// The wall clock without the settable offset: what outside services stamp their messages with.
    std::int64_t WallNow()
    {
        return m_options.wallClock();
    }
    /// The game's reward rules, read at start from its resource folders.
    const RewardRules &Rules() const
    {
        return m_options.rules;
    }
    /// The confirmed videos a server day needs before it counts as active: the smaller of the two tiers'
    /// daily red packets in config.json (each was a rewarded video); nothing when the file is broken.
    std::optional<std::int64_t> ActiveDayQuota();
    /// Records what the rules could not explain, with one log line.
    void Signal(std::int64_t userId, const std::string &peer, const std::string &kind, const std::string &claimed,
                const std::string &allowed);
    /// An update package served under /download/NAME, registered through the admin path.
    struct Package
    {
        std::size_t bytes = 0;
        std::size_t chunkBytes = 0;
        int chunkDelayMs = 0;
    };
    void SetPackage(const std::string &name, const Package &package)
    {
        std::lock_guard lock(m_stateMutex);
        m_packages[name] = package;
    }
    std::optional<Package> FindPackage(std::string_view name) const;
    /// Update information served instead of update.json until the server stops; none: the file.
    void SetUpdateOverride(std::optional<Json> update)
    {
        std::lock_guard lock(m_stateMutex);
        m_updateOverride = std::move(update);
    }
    std::optional<Json> UpdateOverride()
    {
        std::lock_guard lock(m_stateMutex);
        return m_updateOverride;
    }
    /// 32 random lowercase hexadecimal digits.
    static std::string RandomHex();
    /// The answer to the next withdrawal request waits `seconds` before it leaves (set through the
    /// admin path); taking it clears it.
    void SetWithdrawalHold(std::int64_t seconds)
    {
        std::lock_guard lock(m_stateMutex);
        m_withdrawalHold = seconds;
    }
    std::int64_t TakeWithdrawalHold()
    {
        std::lock_guard lock(m_stateMutex);
        return std::exchange(m_withdrawalHold, 0);
    }

  private:
    Reply Dispatch(const Request &request);
    Reply ServerError(const Request &request, const std::exception &e);

    Options m_options;
    Store &m_store;
    /// The admin path's test switches below: this process's own, not the database's.
    mutable std::mutex m_stateMutex;
    std::map<std::string, Package, std::less<>> m_packages;
    std::optional<Json> m_updateOverride;
    std::int64_t m_withdrawalHold = 0;
};

} // namespace devserver
