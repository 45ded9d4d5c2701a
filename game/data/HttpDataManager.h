#pragma once

#include "data/ConfigInfo.h"
#include "data/LoginResponse.h"
#include "data/UpdateConfig.h"

#include <optional>
#include <string>

/// The game server's last good answers, kept in the preference store so every screen can read them
/// also before or without a connection. Each getter parses the stored text anew; absent, empty or
/// damaged text reads as the built-in default (a damaged one is logged).
class HttpDataManager
{
  public:
    static constexpr const char *KEY_USER = "key_user";
    static constexpr const char *KEY_CONFIG = "key_config";
    static constexpr const char *KEY_UPDATE = "key_update";
    static constexpr const char *KEY_COOKIE = "key_cookie";
    static constexpr const char *KEY_LUCKEY = "key_luckey";

    static void saveUser(const LoginResponse &response);
    /// Before the first sign-in: `money` 0.01, every other field zero or empty.
    static LoginResponse getUser();
    static void saveConfig(const ConfigInfo &info);
    /// Before the first fetch: the built-in configuration.
    static ConfigInfo GetConfigInfo();
    static void saveUpdateConfig(const UpdateConfig &info);
    /// Before the first fetch: no update (versions "0").
    static UpdateConfig GetUpdateInfo();
    /// The stored update information; none before the first fetch or when the stored text is damaged.
    static std::optional<UpdateConfig> StoredUpdateInfo();
    static void saveCookie(const std::string &value);
    static std::string getCookie();
    static void saveLuckey(bool value);
    static int getLuckey();
    static LoginResponse DefaultUser();
    static ConfigInfo DefaultConfig();
    static UpdateConfig DefaultUpdate();
};
