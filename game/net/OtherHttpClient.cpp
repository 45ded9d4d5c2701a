#include "net/OtherHttpClient.h"

#include "analytics/AndroidSend.h"
#include "base/Crypto.h"
#include "base/JsonMapper.h"
#include "base/Settings.h"
#include "core/LogUtil.h"
#include "engine/Log.h"
#include "engine/web/WebRequests.h"
#include "net/HttpClient.h"
#include "net/OppoRequest.h"
#include "net/OtherRequest.h"
#include "net/WxModel.h"
#include "platform/WallClock.h"

#include <nlohmann/json.hpp>

#include <chrono>

using base::JsonMapper;

namespace
{

// Whole seconds, for the Tencent report; the OPPO report uses milliseconds.
std::int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(platform::WallClock::Now().time_since_epoch()).count();
}

std::int64_t NowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(platform::WallClock::Now().time_since_epoch()).count();
}

/// The settings at `paths`, or nothing (and a warning naming the first one missing).
std::optional<std::vector<std::string>> Require(const char *operation, std::initializer_list<const char *> paths)
{
    std::vector<std::string> values;
    for (const char *path : paths)
    {
        auto value = base::Settings::Current().Get(path);
        if (!value || value->empty())
        {
            engine::Log::Warning(std::string("OtherHttpClient ") + operation + ": " + path + " not set; not sent");
            return std::nullopt;
        }
        values.push_back(std::move(*value));
    }
    return values;
}

/// The transport's error text, or the status line a failed reply stands for.
std::string ErrorText(const engine::WebReply &reply)
{
    return base::Settings::Current().MaskSecrets(reply.error.empty() ? "HTTP " + std::to_string(reply.status)
                                                                     : reply.error);
}

void DebugUrl(const std::string &url)
{
    // The query carries the secret or the access token.
    LogUtil::D("http", "url>>>" + base::Settings::Current().MaskSecrets(url));
}

} // namespace

void OtherHttpClient::Awake()
{
    SingletonGetMono::Awake();
    const base::Settings &settings = base::Settings::Current();
    wxid = settings.GetOr("sdk.wx_app_id");
    wxsecret = settings.GetOr("wechat.secret");
    ExposeOperation("getToken", [this](const std::string &code) { getToken(code); });
    ExposeOperation("sendCL", [this] { sendCL(); });
    ExposeOperation("sendOppo", [this] { sendOppo(); });
}

void OtherHttpClient::getToken(const std::string &code)
{
    // The code is put into the query below without escaping, so a character such as & or # would
    // change the address.
    if (!AndroidSend::IsAddressSafe(code))
    {
        engine::Log::Warning("OtherHttpClient getToken: a code that is not letters, digits, _ and - is refused");
        return;
    }
    const auto root = Require("getToken", {"wechat.oauth_url"});
    if (!root || wxid.empty() || wxsecret.empty())
    {
        // When the address is missing, Require has already warned; this second warning is for the
        // id and the secret only.
        if (root)
        {
            engine::Log::Warning("OtherHttpClient getToken: sdk.wx_app_id or wechat.secret not set; not sent");
        }
        return;
    }
    engine::WebRequest request;
    request.url = (*root)[0] + "/sns/oauth2/access_token?appid=" + wxid + "&secret=" + wxsecret + "&code=" + code +
                  "&grant_type=authorization_code";
    // Logged before the request is moved into Send, after which its url can no longer be relied
    // on.
    DebugUrl(request.url);
    engine::WebRequests::Get().Send(
        *this, std::move(request),
        [](const engine::WebReply &reply)
        {
            // A transport error or any status other than exactly 200 ends the exchange here, with
            // no binding.
            if (reply.status != 200 || !reply.error.empty())
            {
                LogUtil::D("http", "网络错误>>>>" + std::to_string(reply.status) +
                                       (reply.error.empty() ? "" : " " + ErrorText(reply)));
                return;
            }
            // Malformed text gives a discarded value instead of a throw. That value is not an
            // object, so the check below catches it together with arrays and plain values.
            const JsonMapper::Json json = JsonMapper::Json::parse(reply.body, nullptr, false);
            WxModel model;
            try
            {
                if (!json.is_object())
                {
                    throw JsonMapper::Error("not a JSON object");
                }
                model = WxModel::FromJson(json);
            }
            catch (const JsonMapper::Error &error)
            {
                engine::Log::Warning(std::string("OtherHttpClient getToken: WeChat's reply cannot be read: ") +
                                     error.what());
                return;
            }
            // The binding updates the balance, the sign-in record and the host itself.
            if (HttpClient *client = HttpClient::Instance())
            {
                // The client is looked up when the reply arrives, not when the request is sent,
                // and without one the answer is dropped.
                client->bind(model.openid, model.access_token, {});
            }
        });
}

void OtherHttpClient::sendCL()
{
    const auto settings = Require(
        "sendCL", {"reports.tencent_url", "reports.access_token", "reports.account_id", "reports.user_action_set_id"});
    if (!settings)
    {
        return;
    }
    // One clock reading serves as both timestamp and nonce: at 1700000000 the query ends in
    // "&timestamp=1700000000&nonce=1700000000".
    const std::int64_t t = NowSeconds();
    LogUtil::D("time", t);
    const std::string seconds = std::to_string(t);
    engine::WebRequest request;
    request.method = engine::WebMethod::Post;
    request.url = (*settings)[0] + "/v1.1/user_actions/add?access_token=" + (*settings)[1] + "&timestamp=" + seconds +
                  "&nonce=" + seconds;
    // Indexes 2 and 3 are the account id and the action set id from the list above; 0 and 1 went
    // into the address.
    const std::string body = JsonMapper::Dump(
        OtherRequest::Create((*settings)[2], (*settings)[3], AndroidSend::getNative("imei"), NowSeconds()).ToJson());
    LogUtil::D("other", body);
    request.body = body;
    DebugUrl(request.url);
    engine::WebRequests::Get().Send(*this, std::move(request),
                                    [](const engine::WebReply &reply)
                                    {
                                        if (reply.Ok())
                                        {
                                            LogUtil::D("http", "返回数据>>>>" + reply.body);
                                        }
                                    });
}

void OtherHttpClient::sendOppo()
{
    const auto settings = Require("sendOppo", {"server.oppo_url", "reports.oppo_key", "reports.salt"});
    if (!settings)
    {
        return;
    }
    const auto key = base::Crypto::Base64Decode((*settings)[1]);
    const auto report = key ? OppoRequest::Create(AndroidSend::getNative("imei"), *key,
                                                  base::Settings::Current().GetOr("server.application_id"),
                                                  (*settings)[2], NowMilliseconds())
                            : std::nullopt;
    if (!report)
    {
        engine::Log::Warning("OtherHttpClient sendOppo: reports.oppo_key is not a 16-byte key; not sent");
        return;
    }
    const std::string body = JsonMapper::Dump(report->ToJson());
    const std::string ts = std::to_string(report->timestamp);
    engine::WebRequest request;
    request.method = engine::WebMethod::Post;
    request.url = (*settings)[0];
    request.headers = {{"signature", base::Crypto::Md5Hex(body + ts + report->salt)}, {"timestamp", ts}};
    request.body = body; // the exact bytes the signature covers
    engine::WebRequests::Get().Send(*this, std::move(request),
                                    [](const engine::WebReply &reply)
                                    {
                                        LogUtil::D("OtherHttpClient http",
                                                   reply.Ok() ? "返回数据>>>>" + reply.body
                                                              : "http>>>res>>>error" + ErrorText(reply));
                                    });
}
