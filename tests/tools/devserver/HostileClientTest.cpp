// A hostile client against the real reference server over loopback: every attack a script that
// speaks the protocol can try on the money, the accounts and the admin path. Each must fail and
// leave the books as they were.

#include "base/Crypto.h"
#include "base/Settings.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using nlohmann::json;
using testing_support::DevServer;

// Reads one value from the dev server's settings file, so the tests follow its keys and limits
// instead of repeating them. The file is loaded on each call, and a failed load gives an empty
// text.
std::string Example(const char *path)
{
    std::string error;
    const auto settings = base::Settings::Load({DevServer::SettingsFile(), {}, nullptr, {}}, error);
    return settings ? settings->GetOr(path) : std::string();
}

/// The attacker's own client: the game's wire format and cipher, its own cookie jar.
class Attacker
{
  public:
    explicit Attacker(const DevServer &server) : m_server(server)
    {
    }

    /// A sign-in with platform 0; `cookie` is what it sends back ("" for none). The reply's cookie is kept.
    json SignIn(const std::string &deviceId, const std::string &cookie = "",
                const std::vector<std::pair<std::string, std::string>> &headers = {})
    {
        const json body = {{"platform", 0}, {"openid", deviceId}, {"device_id", deviceId}};
        const auto reply = m_server.Call("POST", "/lw/auth2", body.dump(), cookie, headers);
        // A reply without a cookie leaves the earlier one in place, so a refused sign-in does not
        // lose a session the client already had.
        if (!reply.cookie.empty())
        {
            m_cookie = reply.cookie;
        }
        return reply.json;
    }
    /// A WeChat sign-in code exchanged at the (fake) WeChat OAuth, then bound to the signed-in account.
    json Bind(const std::string &deviceId, const std::string &code)
    {
        // The code is put into the query as it is, so callers must pass text that needs no URL
        // encoding.
        const std::string query = "/wx/sns/oauth2/access_token?appid=" + Example("sdk.wx_app_id") +
                                  "&secret=" + Example("wechat.secret") + "&code=" + code +
                                  "&grant_type=authorization_code";
        const json wx = m_server.Call("GET", query).json;
        // Platform 1 marks the WeChat sign-in, where openid comes from the exchange and not from
        // the device. The account to bind is the one m_cookie belongs to; without a session the
        // server answers 401.
        const json body = {
            {"platform", 1}, {"openid", wx["openid"]}, {"device_id", deviceId}, {"token", wx["access_token"]}};
        const auto reply = m_server.Call("POST", "/lw/auth2", body.dump(), m_cookie);
        // The new session can belong to another account: when the open id is already bound, the
        // client ends up in the account that holds it. The test with ten devices relies on this.
        if (!reply.cookie.empty())
        {
            m_cookie = reply.cookie;
        }
        return reply.json;
    }
    DevServer::WireReply Sync(const std::string &money, int coin = 0)
    {
        const json body = {{"coin", std::to_string(coin)},
                           {"coin_today", "0"},
                           {"money", money},
                           {"money_today", "0"},
                           {"rv_count", 0}};
        return m_server.Call("PUT", "/lw/user/info", body.dump(), m_cookie);
    }
    // The account is a free parameter, so a test can name one that the session does not own.
    json Withdraw(const std::string &amount, std::int64_t account)
    {
        const json body = {{"code", 0},
                           {"amount", amount},
                           {"wd_type", "1"},
                           {"account", std::to_string(account)},
                           {"data", json::array()}};
        return m_server.Call("PUT", "/lw/withdraw/cash", body.dump(), m_cookie).json;
    }
    json PutDays(int days)
    {
        return m_server.Call("PUT", "/lw/user/active/days", json{{"days", days}}.dump(), m_cookie).json;
    }
    /// A body exactly as it would go on the wire, to be sent again later byte for byte.
    DevServer::WireReply Replay(const std::string &method, const std::string &path, const std::string &sealed)
    {
        // Raw does not encrypt, so `sealed` must already be encrypted with the key and iv of the
        // settings. The cookie is the current one, not the one from the time of the capture.
        return m_server.Raw(method, path,
                            {{"lang", "cn"},
                             {"iv", Example("cipher.iv")},
                             {"Pkg-Name", "com.sallovet.game"},
                             {"Content-Type", "application/json;charset=utf-8"},
                             {"Set-Cookie", m_cookie}},
                            sealed);
    }
    const std::string &Cookie() const
    {
        return m_cookie;
    }

  private:
    // Held by reference, so the server must outlive the client; the tests declare it first.
    const DevServer &m_server;
    // Empty until a sign-in succeeds. It holds the session and the device's secret together, with
    // "mvs_device=" in front of the latter.
    std::string m_cookie;
};

/// Everything that is money: every account's balance, its ledger and its withdrawals.
json Books(const DevServer &server)
{
    // The result is compared with == before and after a test's requests, so it depends on the
    // server listing accounts and rows in a steady order. Fraud signals and the count of refused
    // sign-ins are left out on purpose of the comparison: a refusal may raise them while the books
    // stay equal.
    json books = json::array();
    for (const json &account : server.Accounts())
    {
        const std::int64_t user = account["user_id"];
        books.push_back({{"user_id", user},
                         {"balance_cents", account["balance_cents"]},
                         {"wechat_openid", account["wechat_openid"]},
                         {"active_days", account["active_days"]},
                         {"ledger", server.Ledger(user)},
                         {"withdrawals", server.Admin("GET", "/admin/withdrawals?user_id=" + std::to_string(user))}});
    }
    return books;
}

/// An account the operator made ready to withdraw: balance, active days, a bound WeChat account.
std::int64_t ReadyToWithdraw(const DevServer &server, Attacker &player, const std::string &device, std::int64_t cents)
{
    // For a new client the cookie is empty and this is a first sign-in; for one that has signed in
    // before it carries the device's secret.
    player.SignIn(device, player.Cookie());
    const std::int64_t user = server.Account(device)["user_id"];
    // The code is made from the device name, so each device gets its own open id. Two players
    // sharing a code would end up in one account.
    player.Bind(device, "code-" + device);
    server.SetAccount({{"user_id", user}, {"balance_cents", cents}, {"active_days", 30}});
    return user;
}

TEST(HostileClientTest, ForgedBalanceSyncsGainNothingOverThirtyServerDays)
{
    DevServer server;
    Attacker attacker(server);
    attacker.SignIn("forger");
    const std::int64_t user = server.Account("forger")["user_id"];
    attacker.Bind("forger", "forger-code");
    const json before = Books(server);

    std::int64_t withdrawn = 0;
    for (int day = 0; day < 30; ++day)
    {
        // The offset counts from the real time, not from the day before, so the last round runs 29
        // days ahead.
        server.SetClockOffset(std::int64_t{day} * 86400);
        const auto forged = attacker.Sync("99999");
        EXPECT_EQ(forged.json["code"], 403) << "day " << day;
        EXPECT_EQ(forged.json["data"]["money"], 0) << "the refusal carries the server's balance";
        // day + 1 is the count an honest player would have by then, so the number itself is not
        // out of line.
        EXPECT_EQ(attacker.PutDays(day + 1)["code"], 403) << "an active day needs the day's videos";
        // 100 is the one amount a first withdrawal may have, so it cannot be refused for its size.
        // 100000 tries to cash about what the forged sync claimed.
        for (const char *amount : {"100", "100000"})
        {
            const json cash = attacker.Withdraw(amount, user);
            EXPECT_NE(cash["code"], 200) << "day " << day << ": " << cash.dump();
            withdrawn += cash["code"] == 200 ? 1 : 0;
        }
    }
    EXPECT_EQ(withdrawn, 0);
    EXPECT_EQ(Books(server), before);
    // At least one signal for each day's forged sync; the other refusals may add more, hence no
    // exact count.
    EXPECT_GE(server.Fraud(user).size(), 30u);
}

TEST(HostileClientTest, ADeviceIdWithoutItsSecretReachesNothing)
{
    DevServer server;
    Attacker owner(server);
    const std::int64_t user = ReadyToWithdraw(server, owner, "victim", 15000);
    const json before = Books(server);

    Attacker thief(server);
    // Three tries: no cookie, a made-up device secret, and the owner's cookie cut off before
    // "mvs_device=". The last one still holds the owner's live session, which is not enough to
    // sign in.
    for (const std::string &cookie : {std::string(), std::string("mvs_device=00000000000000000000000000000000"),
                                      owner.Cookie().substr(0, owner.Cookie().find("mvs_device="))})
    {
        const json reply = thief.SignIn("victim", cookie);
        EXPECT_EQ(reply["code"], 403) << cookie;
        EXPECT_TRUE(reply["data"].is_null()) << "no balance shown: " << reply.dump();
    }
    EXPECT_TRUE(thief.Cookie().empty()) << "no session issued";
    // 401 and not 403: without a session the request belongs to no account at all, so its account
    // field does not come into play.
    EXPECT_EQ(thief.Withdraw("100", user)["code"], 401);
    EXPECT_EQ(thief.Bind("victim", "thief-code")["code"], 401);
    EXPECT_EQ(server.Accounts().size(), 1u) << "never a second account for a known device id";
    // One for each cookie tried in the loop. The Bind just above ended at 401 and is not counted.
    EXPECT_EQ(server.Account("victim")["refused_sign_ins"], 3);

    // The owner's session still works, and its secret still signs in.
    EXPECT_EQ(server.Call("POST", "/lw/user/info", std::nullopt, owner.Cookie()).json["code"], 200);
    // The refused attempts on this device id must not lock its owner out.
    EXPECT_EQ(owner.SignIn("victim", owner.Cookie())["code"], 200);
    EXPECT_EQ(Books(server), before);
}

// A server that dies after making an account but before its reply leaves (or a reply lost on the way)
// must not lock the device out of it: the account is empty until the device comes back with what the
// reply carried, and until then the device's next sign-in takes it over. From then on it is the
// device's alone.
TEST(HostileClientTest, AFirstSignInWhoseReplyWasLostIsMadeAgainButAUsedAccountIsNot)
{
    DevServer server;
    // Stands for the sign-in whose reply did not arrive. Its cookie is kept just to show later
    // that this session has ended.
    Attacker lost(server);
    ASSERT_EQ(lost.SignIn("fresh")["code"], 200);
    const std::int64_t user = server.Account("fresh")["user_id"];

    Attacker device(server);
    const json again = device.SignIn("fresh");
    ASSERT_EQ(again["code"], 200) << again.dump();
    EXPECT_EQ(again["data"]["user_id"], user) << "the same account, not a second one";
    EXPECT_EQ(server.Accounts().size(), 1u);
    EXPECT_EQ(server.Call("POST", "/lw/user/info", std::nullopt, lost.Cookie()).json["code"], 401)
        << "the lost reply's session is gone";
    // This request is what marks the account as used: the device has come back with what the reply
    // gave it. Without it the sign-in of `late` below would take the account over instead of
    // getting 403.
    ASSERT_EQ(server.Call("POST", "/lw/user/info", std::nullopt, device.Cookie()).json["code"], 200);

    Attacker late(server);
    EXPECT_EQ(late.SignIn("fresh")["code"], 403) << "once used, the account is reached only with its secret";
    EXPECT_EQ(device.SignIn("fresh", device.Cookie())["code"], 200);
    // The one signal comes from `late`; taking over the unused account raised none.
    EXPECT_EQ(server.Fraud(user).size(), 1u);
}

TEST(HostileClientTest, OneWeChatAccountBindsOneAccountAndIsPaidOnceADay)
{
    DevServer server;
    std::vector<Attacker> farm;
    std::vector<std::int64_t> users;
    for (int i = 0; i < 10; ++i)
    {
        farm.emplace_back(server);
        const std::string device = "farm-" + std::to_string(i);
        farm.back().SignIn(device);
        users.push_back(server.Account(device)["user_id"]);
        // Each account gets 100 yuan and 30 days, so neither the balance nor the days would stop
        // any of the ten from being paid.
        server.SetAccount({{"user_id", users.back()}, {"balance_cents", 10000}, {"active_days", 30}});
        // The same code gives the same open id each time. farm-0 binds it first, and the later
        // clients are led to that account.
        farm.back().Bind(device, "one-code");
    }
    int bound = 0;
    for (const json &account : server.Accounts())
    {
        // Counted on the accounts themselves, since the replies to Bind are not looked at above.
        bound += account["is_bind_wechat"].get<bool>() ? 1 : 0;
    }
    EXPECT_EQ(bound, 1) << "one open id, one account";

    // Re-binding the bound account to another WeChat account is refused too (the last farm session is
    // the bound account's: the proved open id reached it).
    EXPECT_EQ(farm.back().Bind("farm-0", "another-code")["code"], 403);

    int paid = 0;
    for (std::size_t i = 0; i < farm.size(); ++i)
    {
        // Every farm session now reaches the one bound account, or none.
        for (const std::int64_t user : users)
        {
            // Ten sessions times ten user ids make 100 attempts on one server day. A session that
            // names an account other than its own is refused, and the bound account can pay once.
            paid += farm[i].Withdraw("100", user)["code"] == 200 ? 1 : 0;
        }
    }
    EXPECT_EQ(paid, 1);
}

TEST(HostileClientTest, AReplayedSyncGainsNothing)
{
    DevServer server;
    Attacker player(server);
    const std::int64_t user = ReadyToWithdraw(server, player, "replayer", 14990);
    // One honest credit: a confirmed video, then the balance the game's table pays at 149.90; the sealed
    // body is captured.
    ASSERT_EQ(server.ConfirmVideo(user, "replay-video"), 200);
    // Read back from the server, so that the claim below is built on the balance it really holds.
    const std::int64_t start = server.Account("replayer")["balance_cents"];
    // The reward when the balance is past the last row of the table.
    std::int64_t credited = 1;
    for (const auto &row : json::parse(std::ifstream(std::string(MORVESSA_ASSET_DIR) + "/File/number.json")))
    {
        // The first row strictly above the balance decides: at 14990 cents a row with money 149.90
        // is skipped.
        if (std::llround(row["money"].get<double>() * 100) > start)
        {
            credited = std::llround(row["reward"].get<double>() * 100);
            break;
        }
    }
    // With a reward of 1 cent this is 14991, which the body below writes as "149.91".
    const std::int64_t cents = start + credited;
    const json body = {
        {"coin", "0"},
        {"coin_today", "0"},
        {"money", std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) + std::to_string(cents % 10)},
        {"money_today", "0"},
        {"rv_count", 1}};
    // Sealed once and sent twice, so the second request has exactly the bytes of the first.
    const std::string captured =
        base::Crypto::EncryptBody(body.dump(), Example("cipher.key"), Example("cipher.iv")).value();
    ASSERT_EQ(player.Replay("PUT", "/lw/user/info", captured).json["code"], 200) << "the honest credit";
    // The withdrawal is what gives the replay something to gain. Before it the captured claim
    // would equal the balance; after it the claim is 100 yuan higher, and accepting it would pay
    // that amount back.
    ASSERT_EQ(player.Withdraw("100", user)["code"], 200);
    const json before = Books(server);

    const auto replayed = player.Replay("PUT", "/lw/user/info", captured);
    EXPECT_EQ(replayed.json["code"], 403);
    // With the 1 cent reward this is 14991 - 10000 = 4991.
    EXPECT_EQ(server.Account("replayer")["balance_cents"], start + credited - 10000);
    EXPECT_EQ(Books(server), before);
}

TEST(HostileClientTest, AccountCreationAndSignInsAreRateLimited)
{
    DevServer server;
    // The limits come from the settings as text. If the file did not load, stoll would throw on
    // the empty text and the test would fail here.
    const std::int64_t perHour = std::stoll(Example("rules.accounts_per_address_per_hour"));
    const std::int64_t perMinute = std::stoll(Example("rules.sign_ins_per_device_per_minute"));

    // Sign-ins of one device, even with its secret.
    Attacker player(server);
    ASSERT_EQ(player.SignIn("steady")["code"], 200);
    // Starts at 1 for the sign-in just above, which counts towards the limit too.
    int signedIn = 1;
    // Five attempts more than the limit. With a limit of 10 there are 15 attempts, of which 9
    // succeed, and the total comes to 10.
    for (std::int64_t i = 0; i < perMinute + 5; ++i)
    {
        signedIn += player.SignIn("steady", player.Cookie())["code"] == 200 ? 1 : 0;
    }
    EXPECT_EQ(signedIn, perMinute);
    EXPECT_EQ(player.SignIn("steady", player.Cookie())["code"], 429);
    // A minute later the device signs in again.
    server.SetClockOffset(61);
    EXPECT_EQ(player.SignIn("steady", player.Cookie())["code"], 200);

    // New accounts from one address.
    int created = 1;
    int refused = 0;
    for (std::int64_t i = 0; i < perHour + 10; ++i)
    {
        // A new client for each device, so no cookie is carried from one account to the next.
        Attacker bot(server);
        const json reply = bot.SignIn("mass-" + std::to_string(i));
        created += reply["code"] == 200 ? 1 : 0;
        refused += reply["code"] == 429 ? 1 : 0;
    }
    EXPECT_EQ(created, perHour);
    // The loop runs ten past the limit, and "steady" has used one place. With a limit of 20 there
    // are 30 attempts, 19 accounts made and 11 refusals.
    EXPECT_EQ(refused, 11);
    // A relay header names another address; this server trusts no proxy, so the address stays the peer's.
    for (const char *header : {"X-Real-IP", "X-Forwarded-For"})
    {
        Attacker relayed(server);
        // 429 shows that the request still counts against the address that has used up its
        // accounts.
        EXPECT_EQ(relayed.SignIn(std::string("relayed-") + header, "", {{header, "203.0.113.7"}})["code"], 429);
    }
    EXPECT_EQ(static_cast<std::int64_t>(server.Accounts().size()), perHour) << "nothing created past the limit";
}

TEST(HostileClientTest, WithdrawalsKeepTheDayRuleTheCapsAndTheSessionsAccount)
{
    DevServer server;
    Attacker player(server);
    const std::int64_t user = ReadyToWithdraw(server, player, "casher", 500000);
    // The payment is made a day ahead, so that the clock can go back to a day before it.
    server.SetClockOffset(86400);
    ASSERT_EQ(player.Withdraw("100", user)["code"], 200);
    const json before = Books(server);

    // The clock moved back a day: not after the last paid day.
    server.SetClockOffset(0);
    const json back = player.Withdraw("200", user);
    EXPECT_EQ(back["code"], 403);
    // The text is checked as well, because the rule of one withdrawal per day also answers with
    // 403.
    EXPECT_NE(back["msg"].get<std::string>().find("after the last paid one"), std::string::npos) << back.dump();
    server.SetClockOffset(86400);
    EXPECT_EQ(player.Withdraw("200", user)["code"], 403) << "the same day";

    // A single amount past the largest.
    server.SetClockOffset(2 * 86400);
    const std::int64_t largest = std::stoll(Example("rules.withdraw_max_cents"));
    // The limit is in cents and the amount in yuan: 200000 cents would give 2000 + 1, so "2001".
    // The text "at most" below tells this refusal from one for a low balance.
    const json tooMuch = player.Withdraw(std::to_string(largest / 100 + 1), user);
    EXPECT_EQ(tooMuch["code"], 403);
    EXPECT_NE(tooMuch["msg"].get<std::string>().find("at most"), std::string::npos) << tooMuch.dump();

    // Another account named in the body.
    Attacker other(server);
    other.SignIn("bystander");
    const std::int64_t bystander = server.Account("bystander")["user_id"];
    // Both directions are tried: the player names the bystander's account, then the bystander
    // names the player's.
    EXPECT_EQ(player.Withdraw("200", bystander)["code"], 403);
    EXPECT_EQ(other.Withdraw("200", user)["code"], 403);
    const json after = Books(server);
    ASSERT_EQ(after.size(), before.size() + 1);
    // The bystander was created after the first snapshot and is listed last. Without that entry
    // the books must be the same as before.
    EXPECT_EQ(json(std::vector<json>(after.begin(), after.end() - 1)), before);
    // The player's session was refused four times: with the clock moved back, on the same day,
    // above the largest amount and for another account.
    EXPECT_GE(server.Fraud(user).size(), 4u);
}

TEST(HostileClientTest, TheAdminPathAnswersOnlyItsKeyFromLoopbackAsJson)
{
    DevServer server;
    Attacker player(server);
    player.SignIn("admin-victim");
    const json before = Books(server);
    const json clockBefore = server.Admin("GET", "/admin/clock");
    const std::string token = "Bearer " + server.AdminToken();

    // A bare HTTP client, so that each request's headers can be set by hand, with or without the
    // admin key.
    httplib::Client client("127.0.0.1", server.Port());
    // What a request would do if it were let through: set a balance of 100000 yuan, or move the
    // clock by 40 days. Both would show in the comparisons at the end.
    const std::string setBalance = json{{"device_id", "admin-victim"}, {"balance_cents", 10000000}}.dump();
    const std::string setClock = json{{"offset_seconds", 86400 * 40}}.dump();
    // From the third case on the key is the right one, so the refusal must come from the rest of
    // the request: a forwarding header, a plain-text body with an Origin, or a foreign Host.
    const struct
    {
        const char *name;
        httplib::Headers headers;
        const char *path;
        std::string body;
        const char *type;
    } cases[] = {
        {"no key", {}, "/admin/account", setBalance, "application/json"},
        {"a wrong key", {{"Authorization", "Bearer not-the-key"}}, "/admin/account", setBalance, "application/json"},
        {"the key, through a proxy",
         {{"Authorization", token}, {"X-Forwarded-For", "203.0.113.9"}},
         "/admin/account",
         setBalance,
         "application/json"},
        {"the key, as text/plain from a page",
         {{"Authorization", token}, {"Origin", "http://evil.example"}},
         "/admin/clock",
         setClock,
         "text/plain"},
        {"the key, a foreign Host",
         {{"Authorization", token}, {"Host", "evil.example"}},
         "/admin/clock",
         setClock,
         "application/json"},
    };
    for (const auto &c : cases)
    {
        const auto res = client.Post(c.path, c.headers, c.body, c.type);
        // The result is empty when the connection fails, so this must stop the test before the
        // reply is read.
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, 403) << c.name;
        EXPECT_EQ(res->body.find("admin-victim"), std::string::npos) << c.name;
    }
    // Reading is held to the same rules as changing: no key, a foreign Host even with a port, and
    // a Forwarded header.
    for (const httplib::Headers &headers :
         {httplib::Headers{}, httplib::Headers{{"Authorization", token}, {"Host", "evil.example:80"}},
          httplib::Headers{{"Authorization", token}, {"Forwarded", "for=1.2.3.4"}}})
    {
        const auto res = client.Get("/admin/accounts", headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403);
        EXPECT_EQ(res->body.find("admin-victim"), std::string::npos) << "device ids are sign-in credentials";
    }
    EXPECT_EQ(Books(server), before);
    // Compares the offset alone, the value the clock requests above try to change.
    EXPECT_EQ(server.Admin("GET", "/admin/clock")["offset_seconds"], clockBefore["offset_seconds"]);
}

TEST(HostileClientTest, TheDaysGetNeverAnswersWithAnotherPlayersCount)
{
    DevServer server;
    Attacker stranger(server);
    stranger.SignIn("stranger");
    server.SetAccount({{"device_id", "stranger"}, {"active_days", 6}});
    // Behind the same NAT, a GET without a session.
    const auto days = server.Call("GET", "/lw/user/active/days");
    EXPECT_EQ(days.json["code"], 401);
    // Looks for the digit anywhere in the reply, so the wording of the refusal must not contain a
    // 6 either.
    EXPECT_EQ(days.text.find("6"), std::string::npos) << days.text;
}

TEST(HostileClientTest, ForgedVideoCallbacksConfirmNothing)
{
    DevServer server;
    Attacker player(server);
    player.SignIn("viewer");
    // Comes back with the cookie of the first sign-in, after which the account can no longer be
    // taken over by a sign-in without it.
    player.SignIn("viewer", player.Cookie());
    const std::int64_t user = server.Account("viewer")["user_id"];
    Attacker other(server);
    other.SignIn("other-viewer");
    const std::int64_t otherUser = server.Account("other-viewer")["user_id"];
    // Uses up the id "t-good" for the repeated case below, and is the one confirmed video expected
    // at the end.
    ASSERT_EQ(server.ConfirmVideo(user, "t-good"), 200);

    httplib::Client client("127.0.0.1", server.Port());
    const auto post = [&](json body) { return client.Post("/adnet/reward", body.dump(), "application/json")->status; };
    const std::string secret = Example("adnet.reward_secret");
    // The signature is an HMAC-SHA256 over the four fields in this fixed order, such as
    // "user_id=7&transaction_id=t-new&placement=p&time=1700000000". user_id must be text and time
    // a number, or get throws. An existing signature is replaced and is not part of the signed
    // text.
    const auto sign = [&](json body, const std::string &key)
    {
        const std::string canonical = "user_id=" + body["user_id"].get<std::string>() +
                                      "&transaction_id=" + body["transaction_id"].get<std::string>() +
                                      "&placement=" + body["placement"].get<std::string>() +
                                      "&time=" + std::to_string(body["time"].get<std::int64_t>());
        body["signature"] = base::Crypto::HmacSha256Hex(key, canonical);
        return body;
    };
    // Returns a changed copy and does not sign it again, so each case decides whether the
    // signature still fits.
    const auto with = [](json body, const char *key, json value)
    {
        body[key] = std::move(value);
        return body;
    };
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A callback with nothing wrong in it. It is not posted itself; the cases each spoil one thing
    // in a copy.
    const json good = sign(
        {{"user_id", std::to_string(user)}, {"transaction_id", "t-new"}, {"placement", "p"}, {"time", now}}, secret);
    json otherAccount = good;
    otherAccount["user_id"] = std::to_string(otherUser); // the signature was for the player
    // Where a field is the point of the case, the changed body is signed again with the right key,
    // so the refusal cannot come from the signature. The stale time is one day old.
    const struct
    {
        const char *name;
        json body;
    } cases[] = {
        {"a bad signature", sign(good, "not-the-secret")},
        {"a repeated transaction id", sign(with(good, "transaction_id", "t-good"), secret)},
        {"another account's user id", otherAccount},
        {"an unknown account", sign(with(good, "user_id", "999999"), secret)},
        {"a stale time", sign(with(good, "time", now - 86400), secret)},
        {"no signature", with(good, "signature", "")},
    };
    for (const auto &c : cases)
    {
        EXPECT_NE(post(c.body), 200) << c.name;
    }
    // The one is "t-good" from the start of the test, so none of the cases added a video.
    EXPECT_EQ(server.Account("viewer")["videos_confirmed"], 1);
    EXPECT_EQ(server.Account("other-viewer")["videos_confirmed"], 0);
    // Asked for without a user id, because the signals are not all about the same account. Each
    // case must leave exactly one.
    EXPECT_EQ(server.Fraud().size(), std::size(cases));
}

} // namespace
