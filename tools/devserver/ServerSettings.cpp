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
    out.root = get(get("server.type") == "RELEASE" ? "server.release_url" : "server.debug_url");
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
