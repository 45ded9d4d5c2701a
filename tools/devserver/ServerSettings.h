#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devserver
{

/// The settings the server checks its clients against, read from the game's settings file (with
/// the game's environment variables and --set overrides).
struct ServerSettings
{
    std::string key;
    std::string iv;
    std::string baseKey;
    /// The package name the OPPO report must carry.
    std::string packageName;
    std::string wxAppId;
    std::string wxSecret;
    std::string reportToken;
    std::string reportAccountId;
    std::string reportActionSetId;
    std::string oppoKey;
    std::string oppoSalt;
    std::string imei;
    /// The game-server root in force (by server.type).
    std::string root;
    /// The admin path's key ("admin.token"); empty: the admin path is off.
    std::string adminToken;
    /// The secret the ad network signs its reward callbacks with ("adnet.reward_secret"); empty: no
    /// video is confirmed.
    std::string rewardSecret;

    /// Limits an operator tunes ("rules.*"); the defaults are far above what an honest game reaches.
    struct Rules
    {
        std::int64_t accountsPerAddressPerHour = 30;
        std::int64_t signInsPerDevicePerMinute = 20;
        std::int64_t redPacketsPerDay = 400;
        std::int64_t spinsPerDay = 100;
        std::int64_t creditCentsPerDay = 100000;
        std::int64_t withdrawMaxCents = 100000;
        /// Per server day and per 30 server days, for one account, one open id and one address each.
        std::int64_t withdrawCentsPerDay = 100000;
        std::int64_t withdrawCentsPer30Days = 500000;
        /// Video callbacks older (or further ahead) than this are refused.
        std::int64_t videoMaxAgeSeconds = 3600;
    } rules;

    /// Nothing, with `error`, when the file cannot be read or lacks the cipher or the base key.
    static std::optional<ServerSettings> Load(const std::filesystem::path &file,
                                              const std::vector<std::string> &overrides, std::string &error);
};

} // namespace devserver
