#pragma once

#include "core/SingletonGetMono.h"
#include "engine/Signal.h"
#include "engine/web/WebRequests.h"
#include "net/AccountCalls.h"
#include "net/HttpTransport.h"
#include "net/LotteryResponse.h"
#include "net/WithDrawResponseData.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The game's client of its own game server: one operation per server call, over HttpTransport (the
/// address, headers, cipher, cookie and reply pipeline), writing what the server says through the
/// wallet and the stores. Every reply is handled on the main thread; callbacks may be absent and run
/// at most once, with true and the payload or with false and none.
///
/// Calls that change the account (SynData, LotteryData, PutDays, requestCash) leave one at a time in
/// the order they were made (AccountCalls). The money is the wallet's: this client sends what the
/// wallet asks to be sent and hands it the server's word back.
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

    template <class T> using CallBack = HttpTransport::CallBack<T>;
    using CashCallBack = HttpTransport::CashCallBack;

    static std::string APPLICATION_ID()
    {
        return HttpTransport::APPLICATION_ID();
    }
    static std::string BaseUrl()
    {
        return HttpTransport::BaseUrl();
    }
    std::string getEncodeUrl(const std::string &oldUrl)
    {
        return HttpTransport::getEncodeUrl(oldUrl);
    }

    /// GET of the absolute address `url`: no headers, no body; no cookie but on the days GET, whose
    /// count the server gives only for the session. The days, time and user-tag replies are encrypted,
    /// every other one plain JSON.
    template <class T> void GET(const std::string &url, CallBack<T> callBack)
    {
        m_transport.Get(url, IsEncryptedGet(url), url == BaseUrl() + "/" + URL_DAYS,
                        [callBack = std::move(callBack)](const std::string *text, const std::string &path)
                        { HttpTransport::Finish<BaseModel<T>>(text, path, callBack, HttpTransport::Logging::Get); });
    }
    /// POST of `parameter` (JSON text, encrypted; absent: no body) to the path `url`. On the withdraw
    /// path a refusal goes to `Cash` alone.
    template <class T>
    void POST(const std::string &url, std::optional<std::string> parameter, CallBack<T> callBack,
              CashCallBack Cash = {})
    {
        m_transport.Send(
            engine::WebMethod::Post, url, std::move(parameter), false,
            [callBack = std::move(callBack), Cash = std::move(Cash)](const std::string *text, const std::string &path)
            {
                if (path == URL_CASH)
                {
                    HttpTransport::Finish<WithDrawResponse<T>>(text, path, callBack, HttpTransport::Logging::Quiet,
                                                               &Cash);
                }
                else
                {
                    HttpTransport::Finish<BaseModel<T>>(text, path, callBack, HttpTransport::Logging::Post);
                }
            });
    }
    /// PUT of `parameter` (JSON text, encrypted) to the path `url`.
    template <class T> void put(const std::string &url, const std::string &parameter, CallBack<T> callBack)
    {
        HttpTransport::LogPut(parameter);
        const bool withdraw = url.find(URL_CASH) != std::string::npos;
        m_transport.Send(
            engine::WebMethod::Put, url, parameter, withdraw,
            [callBack = std::move(callBack), withdraw](const std::string *text, const std::string &path)
            {
                if (withdraw)
                {
                    HttpTransport::Finish<WithDrawResponse<T>>(text, path, callBack, HttpTransport::Logging::Quiet);
                }
                else
                {
                    HttpTransport::Finish<BaseModel<T>>(text, path, callBack, HttpTransport::Logging::Post);
                }
            });
    }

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
    /// Asks the server to pay `cash` yuan to the bound WeChat account; `callBack(true)` when it did,
    /// after the wallet has debited it. The withdrawal is pending from the moment it leaves until its
    /// answer, so that a game ended meanwhile leaves it to the next sign-in. A request whose outcome is
    /// unknown (no reply) reports false, is never sent again and stays pending until the server's next
    /// answer (or the next sign-in) settles it; no other one is sent meanwhile. While the server has
    /// not confirmed the local balance, the balance is sent first; a balance it still cannot confirm
    /// keeps the withdrawal from leaving (false).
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
        return m_accountCalls.Size();
    }
    /// True from a requestCash until its answer (or its refusal to send).
    bool isCashRequested() const
    {
        return m_accountCalls.Has(AccountCalls::Kind::requestCash);
    }

  protected:
    /// Listens to the wallet and the player store for what the server must hear.
    void Awake() override;

  private:
    /// requestCash; `syncFirst`: an unconfirmed balance is sent before the withdrawal tries again.
    void RequestCash(float cash, std::function<void(bool)> callBack, bool syncFirst);
    /// The GET replies that come encrypted: the days, the time and the user tags.
    static bool IsEncryptedGet(const std::string &url);

    /// Takes the balance of a sign-in or binding, or pushes the local one when it holds a credit the
    /// server has not confirmed. `keepOnZero`: a balance of 0 leaves the local one. True when the
    /// server's balance was stored.
    bool AdoptBalance(double money, bool keepOnZero);
    void LotteryPost(std::function<void()> then);
    /// Any answer of the server while a withdrawal's outcome is unknown: its balance settles it.
    void SettleUnknownWithdrawal();
    /// The server's balance, for a sync it refused: the server's word is what the game shows.
    void TakeServerBalance(const std::string &why);

    HttpTransport m_transport{*this};
    AccountCalls m_accountCalls;
    std::vector<engine::Connection> m_connections;
};
