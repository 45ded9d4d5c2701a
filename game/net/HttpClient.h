#pragma once

#include "core/SingletonGetMono.h"
#include "engine/web/WebRequests.h"
#include "net/HttpReply.h"
#include "net/LotteryResponse.h"
#include "net/WithDrawResponseData.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The game's client of its own game server: the GET, POST and PUT routines with the body cipher,
/// the four headers and the session cookie, and one operation per server call. Every reply is
/// handled on the main thread; callbacks may be absent and run at most once, with true and the
/// payload or with false and none.
///
/// Calls that change the account (SynData, LotteryData, PutDays, requestCash) leave one at a time in
/// the order they were made, so the server never sees an older balance after a newer one; a
/// SynData still waiting is replaced by a newer one. The reward position's read (getRedNum) waits
/// behind them.
class HttpClient : public SingletonGetMono<HttpClient>
{
  public:
    static constexpr const char *URL_LOGIN = "lw/auth2";
    static constexpr const char *URL_SYN = "lw/user/info";
    static constexpr const char *URL_Lottery = "lw/client/data";
    static constexpr const char *URL_CASH = "lw/withdraw/cash";
    static constexpr const char *URL_LUCKY = "lw/withdraw/lucky";
    static constexpr const char *URL_DAYS = "lw/user/active/days";
    static constexpr const char *URL_TIME = "lw/common/data";
    static constexpr const char *URL_GT = "gexiang/querytag";

    template <class T> using CallBack = std::function<void(bool success, std::optional<T> data)>;
    using CashCallBack = CallBack<std::vector<WithDrawResponseData>>;

    /// The package name sent in the "Pkg-Name" header ("server.pkg_name").
    static std::string APPLICATION_ID();
    /// The chosen server's root (SdkAll.BaseUrl), without a trailing "/".
    static std::string BaseUrl();

    /// GET of the absolute address `url`: no headers, no body, no cookie. The days, time and user-tag
    /// replies are encrypted, every other one plain JSON.
    template <class T> void GET(const std::string &url, CallBack<T> callBack)
    {
        Get(url, [callBack = std::move(callBack)](const std::string *text, const std::string &path)
            { Finish<BaseModel<T>>(text, path, callBack, Logging::Get); });
    }
    /// POST of `parameter` (JSON text, encrypted; absent: no body) to the path `url`. On the withdraw
    /// path a refusal goes to `Cash` alone.
    template <class T>
    void POST(const std::string &url, std::optional<std::string> parameter, CallBack<T> callBack,
              CashCallBack Cash = {})
    {
        Send(engine::WebMethod::Post, url, std::move(parameter), false,
             [callBack = std::move(callBack), Cash = std::move(Cash)](const std::string *text, const std::string &path)
             {
                 if (path == URL_CASH)
                 {
                     Finish<WithDrawResponse<T>>(text, path, callBack, Logging::Quiet, &Cash);
                 }
                 else
                 {
                     Finish<BaseModel<T>>(text, path, callBack, Logging::Post);
                 }
             });
    }
    /// PUT of `parameter` (JSON text, encrypted) to the path `url`.
    template <class T> void put(const std::string &url, const std::string &parameter, CallBack<T> callBack)
    {
        Put<T>(url, parameter, std::move(callBack));
    }
    /// Base address + "/" + `oldUrl`, also written to the log.
    std::string getEncodeUrl(const std::string &oldUrl);

    // The game-server API.
    /// Sign-in with the device's identifier, then the follow-up calls.
    void login();
    /// Binds the WeChat account to this account; `callBack(success)`. An empty id or token is not sent.
    void bind(const std::string &openId, const std::string &token, std::function<void(bool)> callBack);
    void getConfig();
    void getUpdateConfig();
    void getTime();
    void getDays();
    /// Sends the active-day counter, which the caller has raised already, plus one.
    void PutDays();
    void getLuckey();
    /// Sends the balance, the reward position and the video count.
    void SynData();
    void getRedNum();
    /// Sends the lottery state; the reply is followed by LotteryPost.
    void LotteryData();
    /// Fetches the lottery state and stores it.
    void LotteryPost();
    void getCash();
    /// Asks the server to pay `cash` yuan to the bound WeChat account; `callBack(true)` when it did.
    /// The withdrawal is marked pending from the moment it leaves until its answer, so that a game
    /// ended meanwhile leaves it to the next sign-in. A request whose outcome is unknown (no reply)
    /// reports false, is never sent again and stays pending until the next sign-in settles it; no
    /// other one is sent meanwhile. While the server has not confirmed the local balance, the balance
    /// is sent first; a balance it still cannot confirm keeps the withdrawal from leaving (false).
    void requestCash(float cash, std::function<void(bool)> callBack);
    /// The user tags of `guid`, handed to the ad SDK's targeting.
    void getGT(const std::string &guid);

    /// Stores the server's lottery state: each counter only while every one before it parsed, then
    /// the Alipay flag.
    static void ApplyLottery(const LotteryResponse &state);

    /// The sum of the numbers of a version text split at ".": "1.0.19" gives 20.
    static int VersionCode(std::string_view versionText);
    /// Account-changing calls made and not yet answered (the one in flight included).
    std::size_t QueuedAccountCalls() const
    {
        return m_accountCalls.size();
    }
    /// True from a requestCash until its answer (or its refusal to send).
    bool isCashRequested() const
    {
        return std::any_of(m_accountCalls.begin(), m_accountCalls.end(),
                           [](const AccountCall &call) { return std::string_view(call.kind) == "requestCash"; });
    }

  private:
    /// The ad network confirms rewarded videos to the server for the signed-in user id.
    static void HandUserIdToAds(std::int64_t userId);
    /// requestCash; `syncFirst`: an unconfirmed balance is sent before the withdrawal tries again.
    void RequestCash(float cash, std::function<void(bool)> callBack, bool syncFirst);

    enum class Logging
    {
        Get,   // debug line "拉取错误" on a refusal
        Post,  // engine line "http>>>res>>>error code=" on a refusal
        Quiet, // the withdraw path: no line, the refusal goes to its callback
    };
    /// The reply text of a request, or null when there is none (already logged), and the address.
    using TextHandler = std::function<void(const std::string *text, const std::string &url)>;

    void Get(const std::string &url, TextHandler handler);
    /// `sendOnce`: a fresh connection that the transport never resends on.
    void Send(engine::WebMethod method, const std::string &url, std::optional<std::string> parameter, bool sendOnce,
              TextHandler handler);

    template <class T> void Put(const std::string &url, const std::string &parameter, CallBack<T> callBack)
    {
        LogPut(parameter);
        const bool withdraw = url.find(URL_CASH) != std::string::npos;
        Send(engine::WebMethod::Put, url, parameter, withdraw,
             [callBack = std::move(callBack), withdraw](const std::string *text, const std::string &path)
             {
                 if (withdraw)
                 {
                     Finish<WithDrawResponse<T>>(text, path, callBack, Logging::Quiet);
                 }
                 else
                 {
                     Finish<BaseModel<T>>(text, path, callBack, Logging::Post);
                 }
             });
    }

    enum class Outcome
    {
        Success,
        Refused, // the envelope's code said no
        Unknown, // no reply, or one that could not be read
    };
    /// Reads `text` (null: no reply) as a `Model` envelope, writing the log line of a failure.
    template <class Model>
    static Outcome Read(const std::string *text, const std::string &url, Model &model, Logging logging)
    {
        if (text == nullptr)
        {
            return Outcome::Unknown;
        }
        std::string error;
        if (!HttpReply::Read(*text, model, error))
        {
            LogUnreadable(url, error);
            return Outcome::Unknown;
        }
        if (model.code != 200)
        {
            LogRefusal(logging, model.code, model.msg);
            return Outcome::Refused;
        }
        return Outcome::Success;
    }
    /// Reports the reply to `callBack`; with `refused` set, failures go to it alone (the withdraw POST).
    template <class Model, class T>
    static void Finish(const std::string *text, const std::string &url, const CallBack<T> &callBack, Logging logging,
                       const CashCallBack *refused = nullptr)
    {
        Model model;
        if (Read(text, url, model, logging) == Outcome::Success)
        {
            if (callBack)
            {
                callBack(true, std::move(model.data));
            }
        }
        else if (refused != nullptr)
        {
            if (*refused)
            {
                (*refused)(false, std::nullopt);
            }
        }
        else if (callBack)
        {
            callBack(false, std::nullopt);
        }
    }

    static void LogPut(const std::string &parameter);
    static void LogUnreadable(const std::string &url, const std::string &error);
    static void LogRefusal(Logging logging, int code, const std::string &msg);

    /// Queues an account-changing call; `start` sends it and calls its argument once it is answered.
    void EnqueueAccountCall(const char *kind, std::function<void(std::function<void()> done)> start);
    void StartNextAccountCall();
    /// Takes the balance of a sign-in or binding, or pushes the local one when it holds a credit the
    /// server has not confirmed. `keepOnZero`: a balance of 0 leaves the local one. True when the
    /// server's balance was stored.
    bool AdoptBalance(double money, bool keepOnZero);
    void LotteryPost(std::function<void()> then);

    struct AccountCall
    {
        const char *kind;
        std::function<void(std::function<void()>)> start;
        bool started = false;
    };
    std::deque<AccountCall> m_accountCalls;
};
