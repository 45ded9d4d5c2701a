// The game-server client against the reference server over loopback sockets. A
// wire tap between them records what the game sends, byte for byte, and passes
// everything on unchanged.
#include "net/HttpClient.h"

#include "board/Config.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "data/Wallet.h"
#include "engine/Device.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "engine/web/WebRequests.h"
#include "net/AesCbcUtil.h"
#include "net/BeijingTime.h"
#include "net/HttpTime.h"
#include "net/LuckyResponse.h"
#include "net/OtherHttpClient.h"
#include "net/SynResponse.h"
#include "platform/desktop/DesktopAdNetwork.h"
#include "platform/desktop/DesktopPlatform.h"
#include "support/DevServer.h"
#include "support/EngineTest.h"
#include "support/LogCapture.h"
#include "support/Loopback.h"
#include "support/StoreTest.h"
#include "support/WireTap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace
{

using testing_support::WireTap;

// Drives one HttpClient inside a running engine and checks each exchange from three sides: what
// the wire tap recorded, what the server's account holds, and what the game and its host log hold
// afterwards. SetUp chains game, tap and server, and Use points the same client at another root or
// other settings in the middle of a test. A test makes its calls, lets Settle step frames until
// they are answered, and only then reads results through Sent, Account and HostCalls. Whatever is
// checked before Settle is the state while calls are still waiting.
class HttpClientTest : public testing_support::EngineTest
{
  protected:
    // The order is fixed by what each step needs: Use installs the platform into the running
    // engine, the tap needs the server's port, and the settings need the tap's address.
    void SetUp() override
    {
        EngineTest::SetUp();
        server.emplace();
        tap.emplace(server->Port());
        Use(tap->BaseUrl());
    }
    // Takes the chain down from the game's end: the engine with its open connections first, then
    // the tap, then the server the tap forwards to.
    void TearDown() override
    {
        EngineTest::TearDown();
        tap.reset();
        server.reset();
    }
    /// Points the game at `root` with the example settings and puts the client in
    /// the scene.
    void Use(const std::string &root, const std::vector<std::string> &overrides = {})
    {
        // Each call starts again from the server's settings, so overrides given to an earlier Use
        // are gone unless they are passed again.
        base::Settings settings = server->Settings();
        std::string error;
        // A failed ASSERT in a helper leaves only the helper; the calling test runs on, with the
        // failure recorded.
        ASSERT_TRUE(settings.Set("server.debug_url", root, "test", error)) << error;
        for (const std::string &pair : overrides)
        {
            // Splits at the first '=', so the value may hold more of them: `host.gt_uid=a"]&x=1`
            // gives the key `host.gt_uid` and the value `a"]&x=1`. Each override must contain at
            // least one.
            const auto eq = pair.find('=');
            ASSERT_TRUE(settings.Set(pair.substr(0, eq), pair.substr(eq + 1), "test", error)) << error;
        }
        base::Settings::Install(settings);
        platform::DesktopPlatform::Install(Eng(), base::Settings::Current(), {});
        // The components are made once. A later Use swaps settings and platform under the same
        // client, which lets a test sign in at one server and then send its next call to another.
        if (client == nullptr)
        {
            client = &engine::Node::Create("HttpClient").AddComponent<HttpClient>();
            engine::Node::Create("BeijingTime").AddComponent<BeijingTime>();
        }
    }
    /// Runs frames until nothing is on its way.
    void Settle(int maxFrames = 600)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            // Steps before it looks, so at least one frame runs even when both counts are already
            // zero.
            Step();
            // Both counts are needed: account calls go out one at a time, so a call can still be
            // queued while no request is on its way.
            if (engine::WebRequests::Get().PendingCount() == 0 && client->QueuedAccountCalls() == 0)
            {
                return;
            }
        }
        FAIL() << "requests still running after " << maxFrames << " frames";
    }
    std::string DeviceId() const
    {
        return engine::Device::GetDeviceUniqueIdentifier(DataDir());
    }
    nlohmann::json Account() const
    {
        return server->Account(DeviceId());
    }
    /// The recorded requests to `method` `path` (the path without its query).
    std::vector<WireTap::Request> Sent(const std::string &method, const std::string &path) const
    {
        // Keeps the order of the recording: the first element is the earliest request, back() the
        // latest.
        std::vector<WireTap::Request> out;
        for (const auto &request : tap->Requests())
        {
            // Without a '?' find returns npos and substr keeps the whole target, so plain paths go
            // through the same comparison.
            if (request.method == method && request.target.substr(0, request.target.find('?')) == path)
            {
                out.push_back(request);
            }
        }
        return out;
    }
    /// The JSON text of a recorded encrypted body.
    static std::string Plain(const WireTap::Request &request)
    {
        std::string error;
        // A body that can't be deciphered comes back as its error text in angle brackets, so the
        // comparison in the test fails and shows the reason.
        return AesCbcUtil::Decipher(request.body, error).value_or("<" + error + ">");
    }
    /// The headers the game added: everything but the transport's own.
    static std::vector<std::pair<std::string, std::string>> GameHeaders(const WireTap::Request &request)
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto &header : request.headers)
        {
            static const char *kTransport[] = {"Host", "Accept", "Content-Length", "Expect", "Connection"};
            // The comparison is exact, case included. A header missing from the list counts as the
            // game's and breaks the equality checks of the sign-in test.
            if (std::find(std::begin(kTransport), std::end(kTransport), header.first) == std::end(kTransport))
            {
                out.push_back(header);
            }
        }
        return out;
    }
    std::vector<nlohmann::json> HostCalls(const std::string &method) const
    {
        std::vector<nlohmann::json> out;
        // Reads the whole log each time, so counts add up over the test: after two sign-ins both
        // are in it.
        for (const auto &call : testing_support::ReadJsonLines(DataDir() / "host.jsonl"))
        {
            if (call["method"] == method)
            {
                out.push_back(call);
            }
        }
        return out;
    }

    // Optional, so that SetUp can build these after the engine and TearDown can destroy them in
    // its own order.
    std::optional<testing_support::DevServer> server;
    std::optional<WireTap> tap;
    // Not owned: the component belongs to its node in the engine's scene, so the pointer must not
    // be used after the engine is torn down.
    HttpClient *client = nullptr;
};

TEST_F(HttpClientTest, SignInSendsTheFourHeadersThenReplaysTheCookieOnPostPutAndTheDaysGet)
{
    client->login();
    Settle();
    const auto signIn = Sent("POST", "/lw/auth2");
    ASSERT_EQ(signIn.size(), 1u);
    // Compared as a vector of pairs, so the order counts too, and one extra header is a failure.
    const std::vector<std::pair<std::string, std::string>> four = {{"lang", "cn"},
                                                                   {"iv", AesCbcUtil::IV()},
                                                                   {"Pkg-Name", "com.sallovet.game"},
                                                                   {"Content-Type", "application/json;charset=utf-8"}};
    EXPECT_EQ(GameHeaders(signIn[0]), four);
    // Compared as text, which pins the order of the fields as well. A plain sign-in sends platform
    // 0 and the device's identifier as both openid and device_id; binding sends platform 1 and the
    // WeChat openid instead.
    EXPECT_EQ(Plain(signIn[0]), R"({"platform":0,"openid":")" + DeviceId() + R"(","device_id":")" + DeviceId() +
                                    R"(","token":"","pl_name":"","pl_avatar_url":"","adid":"","country":"CN",)"
                                    R"("token_for_business":"","master_pk_name":"","is_new":false})");

    const std::string cookie = HttpDataManager::getCookie();
    ASSERT_FALSE(cookie.empty());
    // The sign-in's follow-up calls, each once.
    for (const auto &[method, path] : std::vector<std::pair<std::string, std::string>>{{"POST", "/lw/withdraw/lucky"},
                                                                                       {"GET", "/lw/user/active/days"},
                                                                                       {"POST", "/lw/withdraw/cash"},
                                                                                       {"POST", "/lw/user/info"},
                                                                                       {"GET", "/api/morvessa/update"},
                                                                                       {"GET", "/lw/common/data"}})
    {
        // The test called nothing but login(), so each of these requests was set off by the
        // sign-in itself.
        EXPECT_EQ(Sent(method, path).size(), 1u) << method << " " << path;
    }
    EXPECT_EQ(Sent("GET", "/api/morvessa/update")[0].target, "/api/morvessa/update?app_version_code=20");
    for (const auto &request : tap->Requests())
    {
        SCOPED_TRACE(request.method + " " + request.target);
        if (request.method == "GET" && request.target == "/lw/user/active/days")
        {
            // The days are the player's own: that GET carries the session, and nothing else of the game's.
            EXPECT_EQ(GameHeaders(request), (std::vector<std::pair<std::string, std::string>>{{"Set-Cookie", cookie}}));
        }
        else if (request.method == "GET")
        {
            EXPECT_TRUE(GameHeaders(request).empty());
        }
        else if (request.target != "/lw/auth2")
        {
            auto expected = four;
            // The session travels in a request header named Set-Cookie, and it comes after the
            // four fixed ones.
            expected.emplace_back("Set-Cookie", cookie);
            EXPECT_EQ(GameHeaders(request), expected);
            if (request.method == "POST")
            {
                EXPECT_EQ(Plain(request), "{}"); // a body without fields
            }
        }
    }
    // The time reply is decrypted and reaches the server clock: the first one is
    // a new day.
    EXPECT_TRUE(engine::Preferences::Get().HasKey("Time"));
    const auto lotteryPut = Sent("PUT", "/lw/client/data");
    ASSERT_EQ(lotteryPut.size(), 1u);
    EXPECT_EQ(Account()["lottery"]["lotteryNum"], 2);
    EXPECT_EQ(DataManager::getCurrentLottery(), 2);
    EXPECT_EQ(HostCalls("onEventRegister").size(), 1u);
    EXPECT_EQ(HostCalls("onEventRegister")[0]["args"], nlohmann::json::parse(R"(["OTHER", true])"));
}

TEST_F(HttpClientTest, TheConfigurationArrivesPlainAndTheDaysDecrypted)
{
    client->getConfig();
    Settle();
    EXPECT_GT(HttpDataManager::GetConfigInfo().lvmax, 0);
    const auto config = Sent("GET", "/api/morvessa/config");
    ASSERT_EQ(config.size(), 1u);

    client->login();
    Settle();
    // Changed on the server after the sign-in has already fetched the days, so the 6 can only
    // reach the wallet through the getDays call below.
    server->SetAccount({{"device_id", DeviceId()}, {"active_days", 6}});
    client->getDays();
    Settle();
    // The server answers the days only for the session: the GET carries the game's cookie.
    const auto days = Sent("GET", "/lw/user/active/days");
    ASSERT_FALSE(days.empty());
    EXPECT_NE(days.back().Header("Set-Cookie"), nullptr);
    EXPECT_EQ(Wallet::ActiveDays(), 6);
}

TEST_F(HttpClientTest, SignInTakesTheServerBalanceUnlessItIsZero)
{
    // A balance set this way is not pushed: the server still holds 0 after the sign-in. That 0
    // does not replace the local 3.5 either, and the host is told no value.
    DataManager::setCurrentMoney(3.5f);
    client->login();
    Settle();
    EXPECT_EQ(Account()["balance_cents"], 0);
    EXPECT_EQ(DataManager::getCurrentMoney(), 3.5f);
    EXPECT_TRUE(HostCalls("sendMsgvalua").empty());

    // 1250 cents are not zero, so this time the server wins over the local 3.5. The player sees
    // 12.50 with two decimals, while the host gets the shorter text 12.5.
    server->SetBalanceCents(Account()["user_id"].get<std::int64_t>(), 1250);
    client->login();
    Settle();
    EXPECT_EQ(DataManager::FormatMoney(DataManager::getCurrentMoney()), "12.50");
    const auto value = HostCalls("sendMsgvalua");
    ASSERT_EQ(value.size(), 1u);
    EXPECT_EQ(value[0]["args"], nlohmann::json::parse(R"(["money_number", "money", "12.5"])"));
    EXPECT_EQ(HttpDataManager::getUser().user_id, Account()["user_id"]);
}

TEST_F(HttpClientTest, AnEnvelopeCodeOtherThan200FailsWithOneLogLine)
{
    testing_support::LogCapture log;
    bool called = false;
    // No session yet: the server refuses with 401.
    client->put<SynResponse>(HttpClient::URL_SYN, "{}",
                             [&](bool success, std::optional<SynResponse> data)
                             {
                                 called = true;
                                 EXPECT_FALSE(success);
                                 EXPECT_FALSE(data);
                             });
    Settle();
    EXPECT_TRUE(called);
    const auto errors = log.Texts(engine::LogLevel::Error);
    // Counts by prefix, so a second error line with different wording would fail here; the next
    // check pins the exact text.
    ASSERT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string &line) { return line.starts_with("http>>>res>>>error"); }),
              1);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "http>>>res>>>error code=401>>>>msg:not signed in"),
              errors.end());
}

TEST_F(HttpClientTest, TheWithdrawEnvelopeOnBothMethods)
{
    // POST: a refusal reaches the second callback only.
    int first = 0;
    int second = 0;
    client->POST<std::vector<WithDrawResponseData>>(
        HttpClient::URL_CASH, std::string("{}"), [&](bool, auto) { ++first; },
        [&](bool success, auto)
        {
            ++second;
            EXPECT_FALSE(success);
        });
    Settle();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // Signed in, the record comes back as an empty list: CashCount stays.
    client->login();
    Settle();
    EXPECT_EQ(Wallet::CashCount(), 0);

    // PUT: the server refuses a withdrawal without a WeChat binding; a refusal is
    // no unknown outcome.
    DataManager::setCurrentMoney(120.0f);
    // The optional tells three outcomes apart: empty means the callback never ran, which a plain
    // bool starting at false would hide.
    std::optional<bool> paid;
    client->requestCash(100.0f, [&](bool success) { paid = success; });
    Settle();
    ASSERT_TRUE(paid);
    EXPECT_FALSE(*paid);
    EXPECT_FALSE(Wallet::IsWithdrawalPending());
    const auto cash = Sent("PUT", "/lw/withdraw/cash");
    ASSERT_EQ(cash.size(), 1u);
    // The amount goes out as text without decimals, 100.0f as "100", and the account is the
    // server's user_id, not the device's identifier.
    EXPECT_EQ(Plain(cash[0]), R"({"code":0,"amount":"100","wd_type":"1","account":")" +
                                  std::to_string(Account()["user_id"].get<std::int64_t>()) + R"(","data":[]})");
}

TEST_F(HttpClientTest, AWithdrawalThePlayerMayMakeIsPaidAndCountsAsTheFirst)
{
    client->login();
    Settle();
    const std::int64_t user = Account()["user_id"];
    server->SetAccount({{"user_id", user}, {"wechat_openid", "wx-open-1"}, {"active_days", 30}});
    server->SetBalanceCents(user, 12000);
    // The second sign-in brings the changed balance into the game: 12000 cents become 120.0, which
    // is more than the 100 withdrawn next.
    client->login();
    Settle();
    ASSERT_EQ(DataManager::getCurrentMoney(), 120.0f);
    std::optional<bool> paid;
    client->requestCash(100.0f, [&](bool success) { paid = success; });
    Settle();
    ASSERT_TRUE(paid);
    EXPECT_TRUE(*paid) << server->Log();
    // The debit has to show on both sides: 12000 - 10000 = 2000 cents on the server, 120 - 100 =
    // 20 in the game.
    EXPECT_EQ(Account()["balance_cents"], 2000);
    EXPECT_EQ(DataManager::getCurrentMoney(), 20.0f);
    EXPECT_FALSE(Wallet::IsUnconfirmed());
    // The withdrawal count comes from the server's record, so it is asked for again before it is
    // checked.
    client->getCash();
    Settle();
    EXPECT_EQ(Wallet::CashCount(), 1);
}

TEST_F(HttpClientTest, AWithdrawalWithoutAnAnswerIsNeverSentAgainAndTheNextSignInSettlesIt)
{
    client->login();
    Settle();
    const std::int64_t user = Account()["user_id"];
    server->SetBalanceCents(user, 12000);
    // Sets the game to the same 120 the server has just been given, so any later difference comes
    // from the withdrawal or the credit.
    DataManager::setCurrentMoney(120.0f);
    testing_support::BlackHole hole;
    Use(hole.BaseUrl());
    // A short time-out for the server that never answers; the real server's calls below get the usual one back.
    const engine::WebLimits usual = engine::WebRequests::Get().GetLimits();
    engine::WebLimits limits = usual;
    limits.timeoutSeconds = 0.2;
    engine::WebRequests::Get().SetLimits(limits);
    std::optional<bool> paid;
    client->requestCash(100.0f, [&](bool success) { paid = success; });
    Settle();
    // Restored only after Settle, because the short limit has to be in force while the unanswered
    // request runs out.
    engine::WebRequests::Get().SetLimits(usual);
    ASSERT_TRUE(paid);
    EXPECT_FALSE(*paid);
    // The caller hears false, as after a refusal, but the wallet keeps the withdrawal open:
    // without an answer the server may have paid. A refusal leaves nothing pending.
    EXPECT_TRUE(Wallet::IsWithdrawalPending());

    // Meanwhile: no second withdrawal, and a credit waits for the settling
    // sign-in.
    Use(tap->BaseUrl());
    // Drops the first sign-in's requests, so the emptiness checked below speaks only of the time
    // since the withdrawal went unanswered.
    tap->Clear();
    std::optional<bool> again;
    client->requestCash(100.0f, [&](bool success) { again = success; });
    // Goes to the server directly, not through the tap, so it doesn't disturb the check for an
    // empty recording. The server needs the confirmed video to accept the credit later.
    ASSERT_EQ(server->ConfirmVideo(user, "waiting-credit"), 200);
    DataManager::addMoney(0.05f); // the table's red packet at 120
    Settle();
    // Answered false without a request: the open withdrawal blocks the second one on the game's
    // side.
    EXPECT_EQ(again, false);
    EXPECT_TRUE(tap->Requests().empty());

    // The server says what happened (nothing was paid here: the request never
    // reached it) and the credit goes on top.
    client->login();
    Settle();
    EXPECT_FALSE(Wallet::IsWithdrawalPending());
    // The server's 120.00 plus the waiting 0.05 give 120.05, and the sign-in also brings the
    // credit to the server: 12000 + 5 = 12005 cents.
    EXPECT_EQ(DataManager::getCurrentMoney(), 120.05f);
    EXPECT_EQ(Account()["balance_cents"], 12005);
}

TEST_F(HttpClientTest, ARefusedBalanceSyncLeavesTheServersBalanceShownAndStored)
{
    client->login();
    Settle();
    const std::int64_t user = Account()["user_id"];
    server->SetBalanceCents(user, 1200);
    // A local balance the server cannot take (past its 100,000 yuan): the credit's sync is refused.
    DataManager::setCurrentMoney(99999.5f);
    testing_support::LogCapture log;
    DataManager::addMoney(1.0f);
    // Checked before any frame runs: the credit is marked unconfirmed at once, not only when its
    // request leaves.
    ASSERT_TRUE(Wallet::IsUnconfirmed());
    Settle();
    EXPECT_EQ(Account()["balance_cents"], 1200);
    EXPECT_EQ(DataManager::getCurrentMoney(), 12.0f);
    // The stored value matters as much as the shown one: if the refused balance stayed in the
    // store, the next start would bring it back.
    EXPECT_EQ(engine::Preferences::Get().GetFloat("key_current_money"), 12.0f);
    EXPECT_FALSE(Wallet::IsUnconfirmed());
    const auto warnings = log.Texts(engine::LogLevel::Warning);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string &line) { return line.starts_with("wallet>>>"); }),
              1);

    // The next sign-in has nothing of its own to push: it takes the server's balance.
    client->login();
    Settle();
    EXPECT_EQ(DataManager::getCurrentMoney(), 12.0f);
    EXPECT_EQ(Account()["balance_cents"], 1200);
}

TEST_F(HttpClientTest, PutDaysSendsTheRaisedCounterPlusOneAndTheServerCountsOneDay)
{
    client->login();
    Settle();
    // The day's red packets were watched: the server counts the day.
    for (int i = 0; i < 10; ++i)
    {
        // Each confirmation gets its own id, day-video-0 to day-video-9, so that they stand for
        // ten separate videos.
        ASSERT_EQ(server->ConfirmVideo(Account()["user_id"], "day-video-" + std::to_string(i)), 200);
    }
    // The game claims 4 days, so the first PutDays sends 4 + 1 = 5. The server still counts 1 for
    // both calls, and that 1 replaces the game's number.
    Wallet::SetActiveDays(4);
    client->PutDays();
    client->PutDays();
    Settle();
    const auto puts = Sent("PUT", "/lw/user/active/days");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(Plain(puts[0]), R"({"days":5})");
    EXPECT_EQ(Account()["active_days"], 1);
    // The count the withdrawal rules go by is the server's, not the one claimed.
    EXPECT_EQ(Wallet::ActiveDays(), 1);
}

TEST_F(HttpClientTest, UserTagsBecomeAgeAndSex)
{
    // The tags must be on the server before the sign-in, because the sign-in sets off the query
    // for them.
    server->Admin("POST", "/admin/tags", {{"gt_uid", "gt-42"}, {"tags", {"010qqe00", "010qww00"}}});
    Use(tap->BaseUrl(), {"host.gt_uid=gt-42"});
    testing_support::LogCapture log;
    client->login();
    Settle();
    const auto query = Sent("GET", "/gexiang/querytag");
    ASSERT_EQ(query.size(), 1u);
    // The brackets and quotes stand in the target unescaped, which is why the characters of the id
    // itself matter.
    EXPECT_EQ(query[0].target, R"(/gexiang/querytag?userid_list=["gt-42"])");
    // The derived age and sex are checked through the log lines the client writes for them.
    EXPECT_EQ(log.Count("tg>>>>age====25-34"), 1u);
    EXPECT_EQ(log.Count("tg>>>>sex====man"), 1u);
}

TEST_F(HttpClientTest, AHostValueThatCouldChangeTheAddressIsNotSent)
{
    // The quote and bracket would close the id list and `&x=1` would begin another parameter. Only
    // the tag query is dropped for it; the sign-in still goes out.
    Use(tap->BaseUrl(), {"host.gt_uid=a\"]&x=1"});
    client->login();
    Settle();
    EXPECT_TRUE(Sent("GET", "/gexiang/querytag").empty());
    EXPECT_EQ(Sent("POST", "/lw/auth2").size(), 1u);
}

TEST_F(HttpClientTest, TheLotteryStateGoesUpAndComesBackAsTheServerHoldsIt)
{
    client->login();
    Settle();
    DataManager::setCurrentLottery(5);
    DataManager::setCurrentDebris(12.5f);
    DataManager::addShowVideoNum(2);
    Settle();
    const auto put = Sent("PUT", "/lw/client/data");
    ASSERT_FALSE(put.empty());
    // Takes the latest upload, since the sign-in has already sent one. The first five counters
    // travel as text and the last three as numbers, while the server's account holds showVideoNum
    // as the number 2.
    EXPECT_EQ(Plain(put.back()),
              R"({"lotteryNum":"5","allDebrisNum":"12.5","redmergaNum":"0",)"
              R"("redmergalotteryNum":"0","showVideoNum":"2","NextRedNum":0,"isOne":0,"aliShow":0})");
    EXPECT_EQ(Account()["lottery"]["showVideoNum"], 2);
    EXPECT_EQ(Account()["lottery"]["allDebrisNum"], 12.5);
    // The server's state wins: a counter changed there comes back with the next
    // download.
    server->SetAccount({{"device_id", DeviceId()}, {"lottery", {{"lotteryNum", 9}}}});
    client->LotteryPost();
    Settle();
    EXPECT_EQ(DataManager::getCurrentLottery(), 9);
    EXPECT_EQ(DataManager::getShowVideoNum(), 2);
}

TEST_F(HttpClientTest, AReinstallDownloadsTheLotteryStateBeforeItUploadsAny)
{
    client->login();
    Settle();
    server->SetAccount({{"device_id", DeviceId()}, {"lottery", {{"lotteryNum", 6}, {"allDebrisNum", 37.5}}}});
    // A reinstall: a new preference store on the same device, which kept the device's secret (as a
    // phone's backup keeps it): without it the server would not let this device in.
    const std::string cookie = HttpDataManager::getCookie();
    engine::Preferences::Get().DeleteAll();
    // The cookie lives in the same store, so it is read before DeleteAll and put back after it.
    HttpDataManager::saveCookie(cookie);
    tap->Clear();
    client->login();
    Settle();
    std::vector<std::string> lottery;
    for (const auto &request : tap->Requests())
    {
        // Download and upload share one path and differ only in the method: POST fetches the
        // state, PUT stores it.
        if (request.target == "/" + std::string(HttpClient::URL_Lottery))
        {
            lottery.push_back(request.method);
        }
    }
    ASSERT_FALSE(lottery.empty());
    EXPECT_EQ(lottery.front(), "POST") << "the first lottery call downloads";
    // The day's free chance goes on top of the server's state, and the fragments survive.
    EXPECT_EQ(Account()["lottery"]["allDebrisNum"], 37.5);
    // 6 from the server plus the day's one chance make 7. Had the emptied game uploaded first, the
    // 6 and the 37.5 would have been overwritten.
    EXPECT_EQ(Account()["lottery"]["lotteryNum"], 7);
    EXPECT_EQ(DataManager::getCurrentDebris(), 37.5f);
    EXPECT_EQ(DataManager::getCurrentLottery(), 7);
}

TEST_F(HttpClientTest, AccountChangesInOneFrameArriveInOrderAndAWaitingBalanceIsReplaced)
{
    client->login();
    Settle();
    tap->Clear();
    // The game's table pays 0.80 at these balances: the free first red packet, then two by video.
    for (const char *video : {"order-1", "order-2"})
    {
        ASSERT_EQ(server->ConfirmVideo(Account()["user_id"], video), 200);
    }
    DataManager::setCurrentMoney(0.0f);
    // Each credit asks to send the whole balance, not the difference. The 0.8 is on its way when
    // 1.6 is queued and then replaced by 2.4, so two requests carry three credits and nothing is
    // lost.
    DataManager::addMoney(0.8f);
    DataManager::addMoney(0.8f);
    DataManager::addMoney(0.8f);
    client->LotteryData();
    client->PutDays();
    Step();
    // One at a time: the first balance is on its way, the rest wait for its
    // answer.
    EXPECT_EQ(tap->Requests().size(), 1u);
    Settle();
    std::vector<std::string> order;
    for (const auto &request : tap->Requests())
    {
        // Only the balance bodies are deciphered into the list, since they show which amount was
        // sent; for the other calls the order alone is checked.
        order.push_back(request.method + " " + request.target +
                        (request.target == "/lw/user/info" ? " " + Plain(request) : ""));
    }
    // One LotteryData call accounts for both the upload and the download after it, and the days go
    // last, as they were called.
    const std::vector<std::string> expected = {
        R"(PUT /lw/user/info {"coin":"0","coin_today":"0","money":"0.8","money_today":"0","rv_count":0})",
        R"(PUT /lw/user/info {"coin":"0","coin_today":"0","money":"2.4","money_today":"0","rv_count":0})",
        "PUT /lw/client/data", "POST /lw/client/data", "PUT /lw/user/active/days"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(Account()["balance_cents"], 240);
    EXPECT_FALSE(Wallet::IsUnconfirmed());
}

TEST_F(HttpClientTest, ServerDownSignInFailsQuietlyAndNothingIsTriedAgain)
{
    Use(testing_support::ClosedPortUrl());
    testing_support::LogCapture log;
    DataManager::setCurrentMoney(2.0f);
    client->login();
    client->getConfig();
    Settle();
    // Five more seconds of game time, so that a retry on a timer would show up as a pending
    // request or a second log line.
    Advance(5.0);
    EXPECT_EQ(engine::WebRequests::Get().PendingCount(), 0u);
    // Counted in the log, because requests to the closed port never pass the tap.
    EXPECT_EQ(log.Count("http>>>>request>>>url>>>" + HttpClient::BaseUrl() + "/lw/auth2"), 1u);
    const auto registered = HostCalls("onEventRegister");
    // The host is told about a failed sign-in too, with false, while balance and configuration
    // stay as they were.
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0]["args"], nlohmann::json::parse(R"(["OTHER", false])"));
    EXPECT_EQ(DataManager::getCurrentMoney(), 2.0f);
    EXPECT_EQ(HttpDataManager::GetConfigInfo(), HttpDataManager::DefaultConfig());
}

TEST_F(HttpClientTest, ARequestThatNeverCompletesFailsAfterTheTimeOut)
{
    testing_support::BlackHole hole;
    Use(hole.BaseUrl());
    engine::WebLimits limits = engine::WebRequests::Get().GetLimits();
    limits.timeoutSeconds = 0.2;
    engine::WebRequests::Get().SetLimits(limits);
    std::optional<bool> result;
    client->POST<LuckyResponse>(HttpClient::URL_LUCKY, std::string("{}"),
                                [&](bool success, std::optional<LuckyResponse>) { result = success; });
    Settle();
    // An empty optional is not equal to false, so this also proves that the callback ran.
    EXPECT_EQ(result, false);
}

TEST_F(HttpClientTest, AReplyUnderAnotherKeyIsAFailureWithALogLine)
{
    client->login();
    Settle();
    Use(tap->BaseUrl(), {"cipher.key=another-key-16ch"});
    testing_support::LogCapture log;
    std::optional<bool> result;
    // GET takes the full address, where put and POST take a path. It sends no body, so the changed
    // key matters only for the reply, which the server still encrypts under its own.
    client->GET<HttpTime>(HttpClient::BaseUrl() + "/" + HttpClient::URL_TIME,
                          [&](bool success, std::optional<HttpTime>) { result = success; });
    Settle();
    EXPECT_EQ(result, false);
    EXPECT_EQ(log.Count("http>>>res>>>error not AES under the configured key>>>>" + HttpClient::BaseUrl() +
                        "/lw/common/data"),
              1u);
}

TEST_F(HttpClientTest, BindingWithoutAnIdOrTokenSendsNothing)
{
    std::vector<bool> results;
    client->bind("", "token", [&](bool success) { results.push_back(success); });
    client->bind("open", "", [&](bool success) { results.push_back(success); });
    Settle();
    // Both calls are answered, in order, though no request is made; the host also gets its
    // onEventRegister for each.
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_TRUE(tap->Requests().empty());
    EXPECT_EQ(HostCalls("onEventRegister").size(), 2u);
}

TEST_F(HttpClientTest, BindingTakesTheServerBalanceEvenAtZero)
{
    client->login();
    Settle();
    DataManager::setCurrentMoney(7.0f);
    // What the WeChat code exchange gives the game.
    std::ifstream file(testing_support::DevServer::SettingsFile());
    const auto settings = nlohmann::json::parse(file);
    const std::string query = "appid=" + settings["sdk"]["wx_app_id"].get<std::string>() +
                              "&secret=" + settings["wechat"]["secret"].get<std::string>() +
                              "&code=code-1&grant_type=authorization_code";
    const auto token = server->Raw("GET", "/wx/sns/oauth2/access_token?" + query, {}, "");
    // A missing field gives an empty text, so a refused exchange stops at the assertion below with
    // the server's reply in the message.
    const std::string openId = token.json.value("openid", "");
    ASSERT_FALSE(openId.empty()) << token.body;
    std::optional<bool> bound;
    client->bind(openId, token.json.value("access_token", ""), [&](bool success) { bound = success; });
    Settle();
    ASSERT_EQ(bound, true) << server->Log();
    // Unlike a plain sign-in, where a server balance of 0 leaves the local one alone, binding
    // replaces the 7.0 with the server's 0.
    EXPECT_EQ(DataManager::getCurrentMoney(), 0.0f);
    EXPECT_EQ(HttpDataManager::getUser().is_bind_wechat, 1);
    const auto sent = Sent("POST", "/lw/auth2");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(Plain(sent[1]).find(R"({"platform":1,"openid":")" + openId + R"(","device_id":")" + DeviceId()),
              std::string::npos);
}

TEST_F(HttpClientTest, TheHostsWeChatCodeBindsTheAccount)
{
    client->login();
    Settle();
    // Sends the code exchange through the tap to the reference server as well, under its /wx path.
    Use(tap->BaseUrl(), {"wechat.oauth_url=" + tap->BaseUrl() + "/wx"});
    // Only the code is handed over; the exchange, the bind and its second sign-in all follow from
    // this one call.
    engine::Node::Create("OtherHttpClient").AddComponent<OtherHttpClient>().getToken("code-7");
    Settle();
    EXPECT_EQ(Account()["is_bind_wechat"], true);
    EXPECT_EQ(HttpDataManager::getUser().is_bind_wechat, 1);
    EXPECT_EQ(Sent("POST", "/lw/auth2").size(), 2u);
}

} // namespace
