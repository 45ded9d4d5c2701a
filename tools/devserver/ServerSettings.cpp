/*
 * Copies the merged settings into a ServerSettings, parses the numeric limits and refuses to load
 * without the cipher key, its iv and the base key. Each failure returns nothing and leaves its
 * reason in the error string.
 */
#include "ServerSettings.h"

#include "base/Settings.h"

#include <cstdlib>

namespace devserver
{

std::optional<ServerSettings> ServerSettings::Load(const std::filesystem::path &file,
                                                   const std::vector<std::string> &overrides, std::string &error)
{
    const auto settings = base::Settings::Load({file, {}, &std::getenv, overrides}, error);
    if (!settings)
    {
        return std::nullopt;
    }
    const auto get = [&settings](const char *path) { return settings->GetOr(path); };
    ServerSettings out;
    out.key = get("cipher.key");
    out.iv = get("cipher.iv");
    out.baseKey = get("server.base_key");
    out.packageName = get("server.application_id");
    out.wxAppId = get("sdk.wx_app_id");
    out.wxSecret = get("wechat.secret");
    out.reportToken = get("reports.access_token");
    out.reportAccountId = get("reports.account_id");
    out.reportActionSetId = get("reports.user_action_set_id");
    out.oppoKey = get("reports.oppo_key");
    out.oppoSalt = get("reports.salt");
    out.imei = get("host.imei");
    // Only the exact text "RELEASE" selects the release address; any other type, or none, selects
    // the debug one.
    out.root = get(get("server.type") == "RELEASE" ? "server.release_url" : "server.debug_url");
    out.adminToken = get("admin.token");
    out.rewardSecret = get("adnet.reward_secret");
    // Each entry points straight into the result's rules, so a new limit needs a field there and
    // one line here.
    const struct
    {
        const char *name;
        std::int64_t *value;
    } limits[] = {
        {"rules.accounts_per_address_per_hour", &out.rules.accountsPerAddressPerHour},
        {"rules.sign_ins_per_device_per_minute", &out.rules.signInsPerDevicePerMinute},
        {"rules.red_packets_per_day", &out.rules.redPacketsPerDay},
        {"rules.spins_per_day", &out.rules.spinsPerDay},
        {"rules.credit_cents_per_day", &out.rules.creditCentsPerDay},
        {"rules.withdraw_max_cents", &out.rules.withdrawMaxCents},
        {"rules.withdraw_cents_per_day", &out.rules.withdrawCentsPerDay},
        {"rules.withdraw_cents_per_30_days", &out.rules.withdrawCentsPer30Days},
        {"rules.video_max_age_seconds", &out.rules.videoMaxAgeSeconds},
    };
    for (const auto &limit : limits)
    {
        const std::string text = get(limit.name);
        // An empty value keeps the default from Rules, while "0" is a real value and replaces it.
        if (text.empty())
        {
            continue;
        }
        char *end = nullptr;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        // The whole text must be consumed: "12x" stops at the x and is refused, as is "-5" for
        // being negative.
        if (*end != '\0' || value < 0)
        {
            error = settings->Origin() + ": " + limit.name + " must be a whole number of at least 0";
            return std::nullopt;
        }
        *limit.value = value;
    }
    // Checked in this order, so the error names the first one absent. Other text settings may stay
    // empty.
    for (const auto &[name, value] :
         {std::pair{"cipher.key", out.key}, {"cipher.iv", out.iv}, {"server.base_key", out.baseKey}})
    {
        if (value.empty())
        {
            error = settings->Origin() + " has no " + name;
            return std::nullopt;
        }
    }
    return out;
}

} // namespace devserver
