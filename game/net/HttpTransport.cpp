#include "net/HttpTransport.h"

#include "analytics/SdkAll.h"
#include "base/Settings.h"
#include "core/LogUtil.h"
#include "data/HttpDataManager.h"
#include "engine/Log.h"
#include "net/AesCbcUtil.h"
#include "net/HttpConstant.h"

namespace
{

/// `text` with every secret of the settings replaced by "***", for the log.
std::string Masked(std::string text)
{
    for (const std::string &secret : base::Settings::Current().SecretValues())
    {
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        {
            text.replace(at, secret.size(), "***");
        }
    }
    return text;
}

} // namespace

HttpTransport::HttpTransport(engine::Component &owner) : m_owner(owner)
{
}

std::string HttpTransport::APPLICATION_ID()
{
    return base::Settings::Current().GetOr("server.pkg_name");
}

std::string HttpTransport::BaseUrl()
{
    if (const SdkAll *sdk = SdkAll::Instance())
    {
        return sdk->BaseUrl();
    }
    const bool release = base::Settings::Current().GetOr("server.type") == "RELEASE";
    return release ? HttpConstant::RELEASE_URL() : HttpConstant::DEBUG_URL();
}

std::string HttpTransport::getEncodeUrl(const std::string &oldUrl)
{
    std::string url = BaseUrl() + "/" + oldUrl;
    engine::Log::Info("http>>>>request>>>url>>>" + Masked(url));
    return url;
}

void HttpTransport::Send(engine::WebMethod method, const std::string &url, std::optional<std::string> parameter,
                         bool sendOnce, TextHandler handler)
{
    engine::WebRequest request;
    request.method = method;
    request.url = getEncodeUrl(url);
    request.sendOnce = sendOnce;
    if (parameter)
    {
        auto body = AesCbcUtil::Encrypt(*parameter);
        if (!body)
        {
            engine::Log::Error("http>>>res>>>error no cipher key and IV in the settings");
            // Callers never see their callback run inside the call that started the request.
            m_owner.Invoke("http", 0.0f, [handler = std::move(handler), url] { handler(nullptr, url); });
            return;
        }
        request.body = std::move(*body);
    }
    request.headers = {{"lang", "cn"},
                       {"iv", AesCbcUtil::IV()},
                       {"Pkg-Name", APPLICATION_ID()},
                       {"Content-Type", "application/json;charset=utf-8"}};
    // The server reads the session back from the header it set it with.
    if (const std::string cookie = HttpDataManager::getCookie(); !cookie.empty())
    {
        request.headers.emplace_back("Set-Cookie", cookie);
    }
    engine::WebRequests::Get().Send(
        m_owner, std::move(request),
        [this, handler = std::move(handler), url](const engine::WebReply &reply)
        {
            if (!reply.Ok())
            {
                engine::Log::Error("http>>>res>>>error" +
                                   (reply.error.empty() ? " HTTP " + std::to_string(reply.status) : reply.error));
                handler(nullptr, url);
                return;
            }
            std::string error;
            const auto text = AesCbcUtil::Decipher(reply.body, error);
            if (!text)
            {
                LogUnreadable(url, error);
                handler(nullptr, url);
                return;
            }
            if (const std::string *cookie = reply.Header("Set-Cookie"))
            {
                HttpDataManager::saveCookie(*cookie);
            }
            LogUtil::D("http", "返回数据>>" + url + ">>" + *text);
            handler(&*text, url);
            m_answered.Raise();
        });
}

void HttpTransport::Get(const std::string &url, bool encrypted, bool withSession, TextHandler handler)
{
    LogUtil::D("http", "url>>>" + Masked(url));
    engine::WebRequest request;
    request.method = engine::WebMethod::Get;
    request.url = url;
    if (const std::string cookie = HttpDataManager::getCookie(); withSession && !cookie.empty())
    {
        request.headers.emplace_back("Set-Cookie", cookie);
    }
    engine::WebRequests::Get().Send(m_owner, std::move(request),
                                    [this, handler = std::move(handler), url, encrypted](const engine::WebReply &reply)
                                    {
                                        if (!reply.Ok())
                                        {
                                            LogUtil::D("http",
                                                       "网络错误>>>>" + std::to_string(reply.status) + reply.error);
                                            handler(nullptr, url);
                                            return;
                                        }
                                        std::string text = reply.body;
                                        if (encrypted)
                                        {
                                            std::string error;
                                            auto plain = AesCbcUtil::Decipher(reply.body, error);
                                            if (!plain)
                                            {
                                                LogUnreadable(url, error);
                                                handler(nullptr, url);
                                                return;
                                            }
                                            text = std::move(*plain);
                                            if (const std::string *cookie = reply.Header("Set-Cookie"))
                                            {
                                                HttpDataManager::saveCookie(*cookie);
                                            }
                                        }
                                        LogUtil::D("http", "返回数据>>" + Masked(url) + ">>" + text);
                                        handler(&text, url);
                                        m_answered.Raise();
                                    });
}

void HttpTransport::LogPut(const std::string &parameter)
{
    engine::Log::Info("put http>>>>request>>>params>>>" + parameter);
}

void HttpTransport::LogUnreadable(const std::string &url, const std::string &error)
{
    engine::Log::Error("http>>>res>>>error " + error + ">>>>" + Masked(url));
}

void HttpTransport::LogRefusal(Logging logging, int code, const std::string &msg)
{
    switch (logging)
    {
    case Logging::Get:
        LogUtil::D("http", "拉取错误>>>code:" + std::to_string(code) + ">>>message:" + msg);
        break;
    case Logging::Post:
        engine::Log::Error("http>>>res>>>error code=" + std::to_string(code) + ">>>>msg:" + msg);
        break;
    case Logging::Quiet:
        break;
    }
}
