#pragma once

#include "net/ConfigInfo.h"
#include "net/LoginResponse.h"
#include "net/UpdateConfig.h"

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
    static constexpr const char *KEY_DAYS = "key_days";
    static constexpr const char *KEY_MONEY_UNCONFIRMED = "key_money_unconfirmed";
    static constexpr const char *KEY_CASH_PENDING = "key_cash_pending";
    static constexpr const char *KEY_CASH_PENDING_CREDIT = "key_cash_pending_credit";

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
    /// Consecutive active days.
    static void setDay(int num);
    static int getDay();

    /// The local balance holds a credit that no SynData reply has confirmed yet: the next sign-in
    /// pushes the local balance instead of taking the server's.
    static void setMoneyUnconfirmed(bool unconfirmed);
    static bool isMoneyUnconfirmed();
    /// A withdrawal was sent and no reply said how it ended; the next sign-in settles it. Clearing
    /// it also clears the credits noted meanwhile.
    static void setCashPending(bool pending);
    static bool isCashPending();
    /// Marks a local credit of `v` yuan as unconfirmed; while a withdrawal is pending it is also
    /// added to the credits that the settling sign-in puts on top of the server's balance.
    static void noteLocalCredit(float v);
    static float getCreditWhileCashPending();

    static LoginResponse DefaultUser();
    static ConfigInfo DefaultConfig();
    static UpdateConfig DefaultUpdate();
};
