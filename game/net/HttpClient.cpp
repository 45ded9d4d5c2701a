#include "net/HttpClient.h"

#include "ads/AdManager.h"
#include "analytics/AndroidSend.h"
#include "analytics/SdkAll.h"
#include "analytics/StatisticUtil.h"
#include "base/Settings.h"
#include "board/Config.h"
#include "core/LogUtil.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"
#include "net/AesCbcUtil.h"
#include "net/BeijingTime.h"
#include "net/CashRequest.h"
#include "net/ConfigInfo.h"
#include "net/Days.h"
#include "net/GtModel.h"
#include "net/HttpConstant.h"
#include "net/HttpDataManager.h"
#include "net/HttpTime.h"
#include "net/LoginRequest.h"
#include "net/LoginResponse.h"
#include "net/LotteryRequest.h"
#include "net/LotteryResponse.h"
#include "net/LuckyResponse.h"
#include "net/SynRequest.h"
#include "net/SynResponse.h"
#include "net/UpdateConfig.h"
#include "platform/AdNetwork.h"

#include <nlohmann/json.hpp>

#include <charconv>

ENGINE_REGISTER_COMPONENT(HttpClient, "HttpClient")

using base::JsonMapper;

namespace
{

/// A body that carries no fields.
constexpr const char *kNoFields = "{}";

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

template <class T> std::optional<T> ParseNumber(const std::string &text)
{
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size())
    {
        return std::nullopt;
    }
    return value;
}

/// Stores `text` read as a number through `set`; false when it is not one.
template <class T> bool StoreParsed(const std::string &text, void (*set)(T))
{
    const auto value = ParseNumber<T>(text);
    if (value)
    {
        set(*value);
    }
    return value.has_value();
}

std::string Body(const JsonMapper::Json &json)
{
    return JsonMapper::Dump(json);
}

} // namespace

std::string HttpClient::APPLICATION_ID()
{
    return base::Settings::Current().GetOr("server.pkg_name");
}

std::string HttpClient::BaseUrl()
{
    if (const SdkAll *sdk = SdkAll::Instance())
    {
        return sdk->BaseUrl();
    }
    const bool release = base::Settings::Current().GetOr("server.type") == "RELEASE";
    return release ? HttpConstant::RELEASE_URL() : HttpConstant::DEBUG_URL();
}

std::string HttpClient::getEncodeUrl(const std::string &oldUrl)
{
    std::string url = BaseUrl() + "/" + oldUrl;
    engine::Log::Info("http>>>>request>>>url>>>" + Masked(url));
    return url;
}

// ---------------------------------------------------------------------------------------------
// Transport

void HttpClient::Send(engine::WebMethod method, const std::string &url, std::optional<std::string> parameter,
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
            Invoke("http", 0.0f, [handler = std::move(handler), url] { handler(nullptr, url); });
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
        *this, std::move(request),
        [handler = std::move(handler), url](const engine::WebReply &reply)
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
        });
}

void HttpClient::Get(const std::string &url, TextHandler handler)
{
    LogUtil::D("http", "url>>>" + Masked(url));
    engine::WebRequest request;
    request.method = engine::WebMethod::Get;
    request.url = url;
    // The active days are the player's own: the server answers them only for the session, so this
    // one GET carries the cookie the other calls carry.
    if (const std::string cookie = HttpDataManager::getCookie(); !cookie.empty() && url == BaseUrl() + "/" + URL_DAYS)
    {
        request.headers.emplace_back("Set-Cookie", cookie);
    }
    engine::WebRequests::Get().Send(
        *this, std::move(request),
        [handler = std::move(handler), url](const engine::WebReply &reply)
        {
            if (!reply.Ok())
            {
                LogUtil::D("http", "网络错误>>>>" + std::to_string(reply.status) + reply.error);
                handler(nullptr, url);
                return;
            }
            const std::string base = BaseUrl();
            const bool encrypted =
                url == base + "/" + URL_DAYS || url == base + "/" + URL_TIME || url.find(URL_GT) != std::string::npos;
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
        });
}

void HttpClient::LogPut(const std::string &parameter)
{
    engine::Log::Info("put http>>>>request>>>params>>>" + parameter);
}

void HttpClient::LogUnreadable(const std::string &url, const std::string &error)
{
    engine::Log::Error("http>>>res>>>error " + error + ">>>>" + Masked(url));
}

void HttpClient::LogRefusal(Logging logging, int code, const std::string &msg)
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

// ---------------------------------------------------------------------------------------------
// Account-changing calls, one at a time

void HttpClient::EnqueueAccountCall(const char *kind, std::function<void(std::function<void()> done)> start)
{
    if (std::string_view(kind) == "SynData")
    {
        for (AccountCall &call : m_accountCalls)
        {
            if (!call.started && std::string_view(call.kind) == kind)
            {
                call.start = std::move(start); // the newest balance is the one worth sending
                return;
            }
        }
    }
    m_accountCalls.push_back({kind, std::move(start)});
    StartNextAccountCall();
}

void HttpClient::StartNextAccountCall()
{
    if (m_accountCalls.empty() || m_accountCalls.front().started)
    {
        return;
    }
    AccountCall &call = m_accountCalls.front();
    call.started = true;
    const auto start = call.start;
    start(
        [self = engine::Ref<HttpClient>(this)]
        {
            if (self && !self->m_accountCalls.empty())
            {
                self->m_accountCalls.pop_front();
                self->StartNextAccountCall();
            }
        });
}

// ---------------------------------------------------------------------------------------------
// The game-server API

bool HttpClient::AdoptBalance(double money, bool keepOnZero)
{
    if (HttpDataManager::isCashPending())
    {
        // A withdrawal of unknown outcome: the server's balance says how it ended; credits made
        // since then go on top of it.
        const float credit = HttpDataManager::getCreditWhileCashPending();
        HttpDataManager::setCashPending(false);
        DataManager::setCurrentMoney(static_cast<float>(money) + credit);
        engine::Log::Info("http>>>balance settled after a withdrawal of unknown outcome: server " +
                          JsonMapper::Text(money) + " + " + JsonMapper::Text(credit));
        if (credit != 0.0f)
        {
            SynData();
        }
        else
        {
            HttpDataManager::setMoneyUnconfirmed(false);
        }
        return true;
    }
    if (HttpDataManager::isMoneyUnconfirmed())
    {
        engine::Log::Info("http>>>local balance " + DataManager::FormatMoney(DataManager::getCurrentMoney()) +
                          " not confirmed by the server; sending it instead of taking " + JsonMapper::Text(money));
        SynData();
        return false;
    }
    if (keepOnZero && money == 0.0)
    {
        return false;
    }
    DataManager::setCurrentMoney(static_cast<float>(money));
    return true;
}

void HttpClient::HandUserIdToAds(std::int64_t userId)
{
    if (AdManager *ads = AdManager::Instance(); ads != nullptr && userId > 0)
    {
        ads->setUserId(std::to_string(userId));
    }
}

void HttpClient::login()
{
    const std::string body = Body(LoginRequest::SignIn(engine::Device::GetDeviceUniqueIdentifier()).ToJson());
    POST<LoginResponse>(URL_LOGIN, body,
                        [this](bool success, std::optional<LoginResponse> user)
                        {
                            if (success)
                            {
                                StatisticUtil::login(std::to_string(user->user_id));
                                HttpDataManager::saveUser(*user);
                                HandUserIdToAds(user->user_id);
                                if (user->money_read && AdoptBalance(user->money, true) && user->money != 0.0)
                                {
                                    AndroidSend::sendValua("money_number", "money",
                                                           JsonMapper::Text(static_cast<float>(user->money)));
                                }
                                getLuckey();
                                getDays();
                                getCash();
                                getRedNum();
                                getUpdateConfig();
                                getTime();
                                if (const std::string gt = AndroidSend::getNative("gt_uid"); !gt.empty())
                                {
                                    getGT(gt);
                                }
                            }
                            AndroidSend::onEventRegister("OTHER", success);
                        });
}

void HttpClient::bind(const std::string &openId, const std::string &token, std::function<void(bool)> callBack)
{
    if (openId.empty() || token.empty())
    {
        // A failed WeChat exchange gives neither; binding with them would bind nothing.
        engine::Log::Warning("http>>>bind: no WeChat open id or token; not sent");
        AndroidSend::onEventRegister("WECHAT", false);
        if (callBack)
        {
            callBack(false);
        }
        return;
    }
    const std::string body =
        Body(LoginRequest::Bind(openId, token, engine::Device::GetDeviceUniqueIdentifier()).ToJson());
    POST<LoginResponse>(URL_LOGIN, body,
                        [this, callBack = std::move(callBack)](bool success, std::optional<LoginResponse> user)
                        {
                            if (success)
                            {
                                StatisticUtil::login(std::to_string(user->user_id));
                                HttpDataManager::saveUser(*user);
                                HandUserIdToAds(user->user_id);
                                if (user->money_read)
                                {
                                    AdoptBalance(user->money, false);
                                }
                                if (engine::Node *label = engine::Engine::Get().GetScene().Find("WithDraw_Text"))
                                {
                                    if (auto *text = label->GetComponent<engine::Text>())
                                    {
                                        text->SetText(DataManager::FormatMoney(DataManager::getCurrentMoney()));
                                    }
                                }
                            }
                            AndroidSend::onEventRegister("WECHAT", success);
                            if (callBack)
                            {
                                callBack(success);
                            }
                        });
}

void HttpClient::getConfig()
{
    GET<ConfigInfo>(BaseUrl() + "/api/" + HttpConstant::BASE_KEY() + "/" + HttpConstant::KEY_CONFIG,
                    [](bool success, std::optional<ConfigInfo> info)
                    {
                        if (success)
                        {
                            HttpDataManager::saveConfig(*info);
                        }
                    });
}

void HttpClient::getUpdateConfig()
{
    GET<UpdateConfig>(BaseUrl() + "/api/" + HttpConstant::BASE_KEY() + "/" + HttpConstant::KEY_UPDATE +
                          "?app_version_code=" + std::to_string(VersionCode(SdkAll::VersionName())),
                      [](bool success, std::optional<UpdateConfig> info)
                      {
                          if (success)
                          {
                              HttpDataManager::saveUpdateConfig(*info);
                          }
                      });
}

void HttpClient::getTime()
{
    GET<HttpTime>(BaseUrl() + "/" + URL_TIME,
                  [](bool success, std::optional<HttpTime> time)
                  {
                      if (!success)
                      {
                          return;
                      }
                      engine::Log::Error("result.time" + std::to_string(time->timestamp));
                      if (BeijingTime *clock = BeijingTime::Instance())
                      {
                          clock->GetTime(time->timestamp);
                      }
                  });
}

void HttpClient::getDays()
{
    GET<Days>(BaseUrl() + "/" + URL_DAYS,
              [](bool success, std::optional<Days> days)
              {
                  if (success)
                  {
                      HttpDataManager::setDay(days->days);
                  }
              });
}

void HttpClient::PutDays()
{
    Days days;
    days.days = HttpDataManager::getDay() + 1;
    const std::string body = Body(days.ToJson());
    EnqueueAccountCall("PutDays",
                       [this, body](std::function<void()> done)
                       {
                           put<Days>(URL_DAYS, body,
                                     [done](bool success, std::optional<Days>)
                                     {
                                         if (success)
                                         {
                                             engine::Log::Error("上传天数");
                                         }
                                         done();
                                     });
                       });
}

void HttpClient::getLuckey()
{
    POST<LuckyResponse>(URL_LUCKY, std::string(kNoFields),
                        [](bool success, std::optional<LuckyResponse> lucky)
                        {
                            if (success)
                            {
                                HttpDataManager::saveLuckey(lucky->is_lucky_dog);
                            }
                        });
}

void HttpClient::SynData()
{
    if (HttpDataManager::isCashPending())
    {
        // Until the next sign-in tells how the withdrawal ended, the local balance may still hold
        // money the server has paid out; the credits wait for that sign-in.
        engine::Log::Info("http>>>balance not sent: a withdrawal's outcome is not known yet");
        return;
    }
    const SynRequest request = SynRequest::Current();
    const std::string body = Body(request.ToJson());
    EnqueueAccountCall("SynData",
                       [this, body, money = request.money](std::function<void()> done)
                       {
                           put<SynResponse>(
                               URL_SYN, body,
                               [this, done, money](bool success, std::optional<SynResponse>)
                               {
                                   const bool newer = std::any_of(m_accountCalls.begin() + 1, m_accountCalls.end(),
                                                                  [](const AccountCall &call)
                                                                  { return std::string_view(call.kind) == "SynData"; });
                                   if (success && !newer && money == JsonMapper::Text(DataManager::getCurrentMoney()))
                                   {
                                       HttpDataManager::setMoneyUnconfirmed(false);
                                   }
                                   done();
                               });
                       });
}

void HttpClient::getRedNum()
{
    // Behind the account changes still on their way (a sign-in may have just pushed the local
    // state), so the position read back is the one the server ends with.
    EnqueueAccountCall("getRedNum",
                       [this](std::function<void()> done)
                       {
                           POST<SynResponse>(URL_SYN, std::string(kNoFields),
                                             [done](bool success, std::optional<SynResponse> info)
                                             {
                                                 if (success && info && info->coin_read)
                                                 {
                                                     DataManager::setRedint(info->coin);
                                                     Config::GetHttp = true;
                                                 }
                                                 done();
                                             });
                       });
}

void HttpClient::LotteryData()
{
    const std::string body = Body(LotteryRequest::Current().ToJson());
    EnqueueAccountCall("LotteryData",
                       [this, body](std::function<void()> done)
                       {
                           put<LotteryResponse>(URL_Lottery, body,
                                                [this, done](bool success, std::optional<LotteryResponse>)
                                                {
                                                    if (success)
                                                    {
                                                        // The next change leaves once the server's state is back.
                                                        LotteryPost(done);
                                                    }
                                                    else
                                                    {
                                                        done();
                                                    }
                                                });
                       });
}

void HttpClient::LotteryPost()
{
    LotteryPost({});
}

void HttpClient::LotteryPost(std::function<void()> then)
{
    POST<LotteryResponse>(URL_Lottery, std::string(kNoFields),
                          [then = std::move(then)](bool success, std::optional<LotteryResponse> state)
                          {
                              if (success && state)
                              {
                                  ApplyLottery(*state);
                              }
                              if (then)
                              {
                                  then();
                              }
                          });
}

void HttpClient::ApplyLottery(const LotteryResponse &state)
{
    // In this order, each counter only while every one before it parsed.
    const std::function<bool()> steps[] = {
        [&] { return StoreParsed(state.lotteryNum, &DataManager::setCurrentLottery); },
        [&] { return StoreParsed(state.allDebrisNum, &DataManager::setCurrentDebris); },
        [&] { return StoreParsed(state.redmergaNum, &DataManager::setMergaRedNum); },
        [&] { return StoreParsed(state.showVideoNum, &DataManager::setShowVideoNum); },
        [&] { return StoreParsed(state.redmergalotteryNum, &DataManager::setRedMergaLotteryNum); },
    };
    for (const auto &step : steps)
    {
        if (!step())
        {
            break;
        }
    }
    DataManager::setShowAli(state.aliShow);
    if (AdManager *ads = AdManager::Instance())
    {
        ads->updateInitCustomMap();
    }
}

void HttpClient::getCash()
{
    POST<std::vector<WithDrawResponseData>>(URL_CASH, std::string(kNoFields),
                                            [](bool success, std::optional<std::vector<WithDrawResponseData>> list)
                                            {
                                                if (success && !list->empty())
                                                {
                                                    Config::CashCount = 1;
                                                }
                                            });
}

void HttpClient::requestCash(float cash, std::function<void(bool)> callBack)
{
    RequestCash(cash, std::move(callBack), true);
}

void HttpClient::RequestCash(float cash, std::function<void(bool)> callBack, bool syncFirst)
{
    const std::string body = Body(CashRequest::Of(cash).ToJson());
    EnqueueAccountCall(
        "requestCash",
        [this, cash, syncFirst, body, callBack = std::move(callBack)](std::function<void()> done)
        {
            if (HttpDataManager::isCashPending())
            {
                engine::Log::Warning("http>>>withdrawal not sent: the last one's outcome is not known yet");
                if (callBack)
                {
                    callBack(false);
                }
                done();
                return;
            }
            if (HttpDataManager::isMoneyUnconfirmed())
            {
                // A withdrawal of unknown outcome is settled at the next sign-in from the server's
                // balance plus the credits made while it was pending: credits the server had not
                // confirmed before it left would be lost. The balance goes first.
                if (syncFirst)
                {
                    SynData();
                    RequestCash(cash, callBack, false);
                }
                else
                {
                    engine::Log::Warning("http>>>withdrawal not sent: the server has not confirmed the balance");
                    if (callBack)
                    {
                        callBack(false);
                    }
                }
                done();
                return;
            }
            LogPut(body);
            // Marked before it leaves: should the game end before the answer is in, the server may
            // have paid, and only the next sign-in can tell.
            HttpDataManager::setCashPending(true);
            Send(engine::WebMethod::Put, URL_CASH, body, true,
                 [this, callBack, done](const std::string *text, const std::string &url)
                 {
                     WithDrawResponse<HttpReply::Ignored> model;
                     const Outcome outcome = Read(text, url, model, Logging::Quiet);
                     if (outcome == Outcome::Unknown)
                     {
                         // Perhaps paid, perhaps not: never sent again; the next sign-in settles it.
                         engine::Log::Error("http>>>withdrawal outcome unknown; the next sign-in settles it");
                     }
                     else
                     {
                         HttpDataManager::setCashPending(false);
                     }
                     if (callBack)
                     {
                         callBack(outcome == Outcome::Success);
                     }
                     if (outcome != Outcome::Unknown && HttpDataManager::isMoneyUnconfirmed())
                     {
                         // Credits made while it was on its way waited for the answer.
                         SynData();
                     }
                     done();
                 });
        });
}

void HttpClient::getGT(const std::string &guid)
{
    if (!AndroidSend::IsAddressSafe(guid))
    {
        engine::Log::Warning("http>>>gt_uid is not made of letters, digits, _ and -; no user tags asked for");
        return;
    }
    GET<GtModel>(BaseUrl() + "/" + URL_GT + "?userid_list=[\"" + guid + "\"]",
                 [](bool success, std::optional<GtModel> model)
                 {
                     if (!success)
                     {
                         return;
                     }
                     LogUtil::D("---", model->ToText());
                     const auto map = model->TargetingMap();
                     for (const auto &[key, value] : map)
                     {
                         LogUtil::D("tg", key + "====" + value);
                     }
                     if (!map.empty())
                     {
                         if (auto network = platform::AdNetwork::Current())
                         {
                             network->InitCustomMap(map);
                         }
                     }
                 });
}

int HttpClient::VersionCode(std::string_view versionText)
{
    int sum = 0;
    std::size_t start = 0;
    while (start <= versionText.size())
    {
        const std::size_t dot = std::min(versionText.find('.', start), versionText.size());
        const std::string part(versionText.substr(start, dot - start));
        sum += ParseNumber<int>(part).value_or(0);
        start = dot + 1;
    }
    return sum;
}
