#pragma once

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

    /// Nothing, with `error`, when the file cannot be read or lacks the cipher or the base key.
    static std::optional<ServerSettings> Load(const std::filesystem::path &file,
                                              const std::vector<std::string> &overrides, std::string &error);
};

} // namespace devserver
