/*
 * Exchanges sign-in, configuration, time, active days, lottery state and money with the game
 * server, and passes the answers on to Wallet, DataManager, HttpDataManager and BeijingTime. A
 * successful login stores the user and starts the follow-up reads. Calls that change account
 * state, or must be read after such changes, take turns in m_accountCalls, where each job holds
 * its turn until it calls `done`; the other requests go out directly. A withdrawal of unknown
 * outcome holds back balance uploads and further withdrawals until a server balance settles it.
 */
#include "net/HttpClient.h"

#include "analytics/AndroidSend.h"
#include "analytics/SdkAll.h"
#include "analytics/StatisticUtil.h"
#include "base/Settings.h"
#include "core/LogUtil.h"
#include "data/ConfigInfo.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "data/LoginResponse.h"
#include "data/UpdateConfig.h"
#include "data/Wallet.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"
#include "net/AesCbcUtil.h"
#include "net/BeijingTime.h"
#include "net/CashRequest.h"
#include "net/Days.h"
#include "net/GtModel.h"
#include "net/HttpConstant.h"
#include "net/HttpTime.h"
#include "net/LoginRequest.h"
#include "net/LotteryRequest.h"
#include "net/LotteryResponse.h"
#include "net/LuckyResponse.h"
#include "net/SynRequest.h"
#include "net/SynResponse.h"
#include "platform/AdNetwork.h"

#include <nlohmann/json.hpp>

#include <charconv>

using base::JsonMapper;

namespace
{

/// A body that carries no fields.
constexpr const char *kNoFields = "{}";

// Reads the whole text as one number. std::from_chars skips no leading blanks, and its end pointer
// must reach the end of the text: "12" gives 12, while "", " 12", "12a" and a value too large for
// T give nothing.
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
    // T comes from the setter's parameter type. A malformed text leaves the stored value as it
    // was.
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

bool HttpClient::IsEncryptedGet(const std::string &url)
{
    // Days and time have fixed addresses and are compared whole; the user-tag address carries a
    // query with the user's id, so URL_GT is searched for anywhere in it. getDays, getTime and
    // getGT must keep building their addresses in this form.
    const std::string base = BaseUrl();
    return url == base + "/" + URL_DAYS || url == base + "/" + URL_TIME || url.find(URL_GT) != std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// Wiring

void HttpClient::Awake()
{
    SingletonGetMono<HttpClient>::Awake();
    // A second HttpClient stops here, before connecting; otherwise both objects would send an
    // upload for the same signal.
    if (Instance() != this)
    {
        return;
    }
    // Each answer is a chance to settle an open withdrawal. The three signals after it turn
    // changes made elsewhere into uploads.
    m_connections.push_back(m_transport.Answered().Connect([this] { SettleUnknownWithdrawal(); }));
    m_connections.push_back(Wallet::SyncWanted().Connect([this] { SynData(); }));
    m_connections.push_back(Wallet::ActiveDayCounted().Connect([this](int) { PutDays(); }));
    m_connections.push_back(DataManager::LotteryChanged().Connect([this] { LotteryData(); }));
}

// ---------------------------------------------------------------------------------------------
// The game-server API

bool HttpClient::AdoptBalance(double money, bool keepOnZero)
{
    // Returns true when the server's balance was taken or used to settle, false when the local one
    // stands. The order matters: a pending withdrawal comes first because SynData sends nothing
    // while one is open, and the unconfirmed test precedes the zero test so that local credits are
    // still uploaded when the server reports 0.
    if (Wallet::IsWithdrawalPending())
    {
        // A withdrawal of unknown outcome: the server's balance says how it ended; credits made
        // since then go on top of it.
        Wallet::SettleFromServer(Wallet::ToCents(money));
        return true;
    }
    if (Wallet::IsUnconfirmed())
    {
        engine::Log::Info("http>>>local balance " + DataManager::FormatMoney(DataManager::getCurrentMoney()) +
                          " not confirmed by the server; sending it instead of taking " + JsonMapper::Text(money));
        SynData();
        return false;
    }
    // At sign-in a server balance of 0 does not displace the local one: with 3.50 held here and
    // 0.0 received, 3.50 stays. Binding passes keepOnZero as false, so there a 0 is adopted.
    if (keepOnZero && money == 0.0)
    {
        return false;
    }
    Wallet::AdoptServerBalance(Wallet::ToCents(money), keepOnZero ? "sign-in" : "binding");
    return true;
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
                                // Evaluated from left to right: an unreadable balance never
                                // reaches AdoptBalance, and the amount is reported only when the
                                // server's figure was used and is not 0.
                                if (user->money_read && AdoptBalance(user->money, true) && user->money != 0.0)
                                {
                                    AndroidSend::sendValua("money_number", "money",
                                                           JsonMapper::Text(static_cast<float>(user->money)));
                                }
                                // These follow AdoptBalance so that an upload it queued stands
                                // ahead of getRedNum's read. The other calls do not wait in that
                                // queue.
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
    // callBack, when given, runs once on either path: here at once with false, or below with the
    // outcome of the server's answer.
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
                                if (user->money_read)
                                {
                                    AdoptBalance(user->money, false);
                                }
                                // Shows what the wallet holds after AdoptBalance, which may still
                                // be the local balance rather than the server's.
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
    // The version goes out as the single number VersionCode makes of it: "1.4.2" is sent as
    // app_version_code=7.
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
                      // BeijingTime decides whether a new day has begun and may in turn start
                      // lottery calls through this client. After a failed request no day check
                      // follows from here.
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
                      Wallet::SetActiveDays(days->days);
                  }
              });
}

void HttpClient::PutDays()
{
    Days days;
    // The body is fixed at call time, one above the wallet's count: with 4 active days it carries
    // 5. The local count is not raised here; it follows the server's reply and stays at 4 if the
    // put fails.
    days.days = Wallet::ActiveDays() + 1;
    const std::string body = Body(days.ToJson());
    m_accountCalls.Enqueue(AccountCalls::Kind::PutDays,
                           [this, body](std::function<void()> done)
                           {
                               put<Days>(URL_DAYS, body,
                                         [done](bool success, std::optional<Days> reply)
                                         {
                                             if (success)
                                             {
                                                 engine::Log::Error("上传天数");
                                                 // The server counts the days; the dialog shows its count.
                                                 Wallet::SetActiveDays(reply->days);
                                             }
                                             // Needed on both outcomes: a path that skipped `done`
                                             // would keep the jobs behind this one waiting.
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
    if (Wallet::IsWithdrawalPending())
    {
        // Until the server tells how the withdrawal ended, the local balance may still hold money
        // the server has paid out; the credits wait for that answer.
        engine::Log::Info("http>>>balance not sent: a withdrawal's outcome is not known yet");
        return;
    }
    // The body and `sent` are taken together, before queuing, so the reply is compared with the
    // balance as it was then, even if the wallet changes while the call waits.
    const SynRequest request = SynRequest::Current();
    const std::string body = Body(request.ToJson());
    const Wallet::Cents sent = Wallet::Balance();
    m_accountCalls.Enqueue(AccountCalls::Kind::SynData,
                           [this, body, sent](std::function<void()> done)
                           {
                               HttpTransport::LogPut(body);
                               // Uses the transport directly because a plain success flag could
                               // not tell a refusal from an unknown outcome: a refusal makes the
                               // client read the server's balance, an unknown outcome leaves the
                               // wallet as it is.
                               m_transport.Send(engine::WebMethod::Put, URL_SYN, body, false,
                                                [this, done, sent](const std::string *text, const std::string &url)
                                                {
                                                    BaseModel<SynResponse> model;
                                                    const HttpTransport::Outcome outcome = HttpTransport::Read(
                                                        text, url, model, HttpTransport::Logging::Post);
                                                    // A newer balance is on its way: that one's answer is the word that
                                                    // counts.
                                                    const bool newer =
                                                        m_accountCalls.Waiting(AccountCalls::Kind::SynData);
                                                    if (outcome == HttpTransport::Outcome::Success && !newer)
                                                    {
                                                        // Say 500 cents were sent. An answer of 500 confirms
                                                        // them. An answer of 300 is adopted while the wallet
                                                        // still holds 500; if it holds 520 by now, nothing
                                                        // changes, since adopting 300 would drop the 20
                                                        // credited meanwhile.
                                                        const Wallet::Cents server = Wallet::ToCents(model.data.money);
                                                        // A balance dropped as out of range says nothing against
                                                        // the one sent.
                                                        if (!model.data.money_read || server == sent)
                                                        {
                                                            Wallet::ConfirmSynced(sent);
                                                        }
                                                        else if (Wallet::Balance() == sent)
                                                        {
                                                            Wallet::AdoptServerBalance(server, "balance sync answered");
                                                        }
                                                    }
                                                    else if (outcome == HttpTransport::Outcome::Refused && !newer)
                                                    {
                                                        TakeServerBalance("balance sync refused (" + model.msg + ")");
                                                    }
                                                    done();
                                                });
                           });
}

void HttpClient::TakeServerBalance(const std::string &why)
{
    m_accountCalls.Enqueue(AccountCalls::Kind::ReadBalance,
                           [this, why](std::function<void()> done)
                           {
                               // A POST without fields to the address SynData puts to reads the
                               // account's state back.
                               POST<SynResponse>(URL_SYN, std::string(kNoFields),
                                                 [done, why](bool success, std::optional<SynResponse> info)
                                                 {
                                                     // Tested when the answer arrives, not when the read
                                                     // was queued: a withdrawal open by then has to go
                                                     // through SettleFromServer, which a plain adoption
                                                     // would bypass.
                                                     if (success && info->money_read && !Wallet::IsWithdrawalPending())
                                                     {
                                                         Wallet::AdoptServerBalance(Wallet::ToCents(info->money), why);
                                                     }
                                                     done();
                                                 });
                           });
}

void HttpClient::SettleUnknownWithdrawal()
{
    // This runs after every answer the transport signals. A requestCash in the queue may still
    // bring its own outcome, and one SettleCash is enough; without that test, answers arriving
    // meanwhile would each queue another.
    if (!Wallet::IsWithdrawalPending() || m_accountCalls.Has(AccountCalls::Kind::requestCash) ||
        m_accountCalls.Has(AccountCalls::Kind::SettleCash))
    {
        return;
    }
    m_accountCalls.Enqueue(AccountCalls::Kind::SettleCash,
                           [this](std::function<void()> done)
                           {
                               POST<SynResponse>(URL_SYN, std::string(kNoFields),
                                                 [this, done](bool success, std::optional<SynResponse> info)
                                                 {
                                                     // Pending is tested again because a sign-in or
                                                     // binding, which do not wait in the queue, may have
                                                     // settled the withdrawal through AdoptBalance in the
                                                     // meantime. If the read fails, the withdrawal stays
                                                     // pending and a later answer starts another try.
                                                     if (success && info->money_read && Wallet::IsWithdrawalPending())
                                                     {
                                                         Wallet::SettleFromServer(Wallet::ToCents(info->money));
                                                         // Whether it was paid is the record's to say.
                                                         getCash();
                                                     }
                                                     done();
                                                 });
                           });
}

void HttpClient::getRedNum()
{
    // Behind the account changes still on their way (a sign-in may have just pushed the local
    // state), so the position read back is the one the server ends with.
    m_accountCalls.Enqueue(AccountCalls::Kind::getRedNum,
                           [this](std::function<void()> done)
                           {
                               POST<SynResponse>(URL_SYN, std::string(kNoFields),
                                                 [done](bool success, std::optional<SynResponse> info)
                                                 {
                                                     if (success && info && info->coin_read)
                                                     {
                                                         // The position is stored before it is marked known,
                                                         // so the mark does not vouch for an old value.
                                                         // Without a readable coin neither is touched.
                                                         Wallet::SetRewardPosition(info->coin);
                                                         Wallet::SetPositionKnown(true);
                                                     }
                                                     done();
                                                 });
                           });
}

void HttpClient::LotteryData()
{
    // The state is captured at the call, so a queued upload carries the counters as they were
    // then, not as they are when its turn comes.
    const std::string body = Body(LotteryRequest::Current().ToJson());
    m_accountCalls.Enqueue(AccountCalls::Kind::LotteryData,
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
                              // `then` is empty when the overload without arguments was used, and
                              // calling an empty std::function throws. It runs after a failure
                              // too, because LotteryData passes its `done` here.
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
    // With lotteryNum "5" and allDebrisNum "", the lottery count becomes 5 and the loop stops, so
    // the other four counters keep their values. The two calls after the loop run all the same.
    for (const auto &step : steps)
    {
        if (!step())
        {
            break;
        }
    }
    DataManager::setShowAli(state.aliShow);
    DataManager::lotteryStored();
}

void HttpClient::getCash()
{
    POST<std::vector<WithDrawResponseData>>(URL_CASH, std::string(kNoFields),
                                            [](bool success, std::optional<std::vector<WithDrawResponseData>> list)
                                            {
                                                if (success && list && !list->empty())
                                                {
                                                    // Stores 1 for any non-empty list, so three records
                                                    // also give 1. An empty list or a failed call leaves
                                                    // the stored value alone.
                                                    Wallet::SetCashCount(1);
                                                }
                                            });
}

void HttpClient::requestCash(float cash, std::function<void(bool)> callBack)
{
    RequestCash(cash, std::move(callBack), true);
}

void HttpClient::RequestCash(float cash, std::function<void(bool)> callBack, bool syncFirst)
{
    // The body is fixed at the call, but the wallet is checked when the job's turn comes, because
    // calls queued earlier may change it before then.
    const std::string body = Body(CashRequest::Of(cash).ToJson());
    m_accountCalls.Enqueue(
        AccountCalls::Kind::requestCash,
        [this, cash, syncFirst, body, callBack = std::move(callBack)](std::function<void()> done)
        {
            if (Wallet::IsWithdrawalPending())
            {
                engine::Log::Warning("http>>>withdrawal not sent: the last one's outcome is not known yet");
                if (callBack)
                {
                    callBack(false);
                }
                done();
                return;
            }
            // For example, the server holds 10.00 and the wallet 12.00. A 5.00 withdrawal of
            // unknown outcome would be settled from a server balance of 5.00 or 10.00, and the
            // 2.00 credited beforehand would be missing.
            if (Wallet::IsUnconfirmed())
            {
                // A withdrawal of unknown outcome is settled by the server's next answer from its
                // balance plus the credits made while it was pending: credits the server had not
                // confirmed before it left would be lost. The balance goes first.
                if (syncFirst)
                {
                    // The upload is queued first and the withdrawal behind it, so the second
                    // attempt sees the upload's result. callBack travels along and is not called
                    // here. Passing false allows one such round: a balance still unconfirmed then
                    // ends in a refusal instead of repeated uploads.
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
            HttpTransport::LogPut(body);
            // Marked before it leaves: should the game end before the answer is in, the server may
            // have paid, and only the server's next answer can tell.
            Wallet::BeginWithdrawal(Wallet::ToCents(cash));
            m_transport.Send(engine::WebMethod::Put, URL_CASH, body, true,
                             [this, callBack, done](const std::string *text, const std::string &url)
                             {
                                 WithDrawResponse<HttpReply::Ignored> model;
                                 const HttpTransport::Outcome outcome =
                                     HttpTransport::Read(text, url, model, HttpTransport::Logging::Quiet);
                                 if (outcome == HttpTransport::Outcome::Unknown)
                                 {
                                     // Perhaps paid, perhaps not: never sent again; the server's next answer settles
                                     // it.
                                     engine::Log::Error(
                                         "http>>>withdrawal outcome unknown; the server's next answer settles it");
                                 }
                                 else
                                 {
                                     // Either definite answer closes what BeginWithdrawal opened.
                                     // An unknown one leaves it pending for
                                     // SettleUnknownWithdrawal or AdoptBalance.
                                     Wallet::SettleWithdrawal(outcome == HttpTransport::Outcome::Success);
                                 }
                                 // Runs after the wallet was settled, so the receiver can read the
                                 // resulting balance. A false covers a refusal and an unknown
                                 // outcome alike; it does not prove that nothing was paid.
                                 if (callBack)
                                 {
                                     callBack(outcome == HttpTransport::Outcome::Success);
                                 }
                                 // The unknown case is left out because SynData returns at once
                                 // while a withdrawal is pending.
                                 if (outcome != HttpTransport::Outcome::Unknown && Wallet::IsUnconfirmed())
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
    // The id is placed in the query's quoted list without escaping, so other characters could
    // change the list or the address.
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
                     // With no age or sex found there is nothing to hand over, and without a
                     // current ad network the labels are dropped.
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
    // Adds up the parts between the dots: "1.12.3" gives 1 + 12 + 3 = 16. A part that is not a
    // whole number counts as 0, so "1.2b.3" gives 4 and an empty text 0.
    int sum = 0;
    std::size_t start = 0;
    // start may equal the size, for an empty text or after a trailing dot; substr accepts that
    // position and yields an empty part. When no dot is left, find returns npos, std::min cuts it
    // to the size, and start ends one past the size, which stops the loop.
    while (start <= versionText.size())
    {
        const std::size_t dot = std::min(versionText.find('.', start), versionText.size());
        const std::string part(versionText.substr(start, dot - start));
        sum += ParseNumber<int>(part).value_or(0);
        start = dot + 1;
    }
    return sum;
}
