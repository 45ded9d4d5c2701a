/*
 * Plays the game's HTTP protocol against a fresh dev server in each test and checks both the reply
 * and the state the server keeps. Call sends a request the way the game does, Raw takes the
 * headers and the body as they go on the wire, and Account, Ledger and Fraud show the server's
 * side. Day rules are driven by SetClockOffset, so days pass without waiting. A refused request
 * can still be HTTP 200 with the outcome in the JSON code, so the checks read that field.
 */
#include "base/Crypto.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using nlohmann::json;
using testing_support::DevServer;

// The balance-sync body: coins and money travel as texts, rv_count as a number. The money text
// goes in unchanged, so a test can pass a malformed one.
json SynBody(const std::string &money, int coin = 0, int rvCount = 0)
{
    return {{"coin", std::to_string(coin)},
            {"coin_today", "0"},
            {"money", money},
            {"money_today", "0"},
            {"rv_count", rvCount}};
}

TEST(GameApiTest, SignInCreatesOneAccountPerDeviceAndSetsTheCookie)
{
    DevServer server;
    const std::string first = server.SignIn("device-a");
    EXPECT_TRUE(first.starts_with("mvs_session=")) << first;
    const json account = server.Account("device-a");
    EXPECT_EQ(account["balance_cents"], 0);

    // The same device again: the same account, a new session; the old one is gone.
    const std::string second = server.SignIn("device-a");
    EXPECT_NE(second, first);
    EXPECT_EQ(server.Accounts().size(), 1u);
    EXPECT_EQ(server.Call("POST", "/lw/user/info", std::nullopt, first).json["code"], 401);
    EXPECT_EQ(server.Call("POST", "/lw/user/info", std::nullopt, "").json["code"], 401);
    const auto ok = server.Call("POST", "/lw/user/info", std::nullopt, second);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.json["code"], 200);

    // A first sign-in of another device, written out by hand: the user id in the reply must be the
    // one the server stores, and a new account starts unbound.
    const auto login = server.Call("POST", "/lw/auth2",
                                   json{{"platform", 0}, {"openid", "device-b"}, {"device_id", "device-b"}}.dump());
    EXPECT_EQ(login.json["data"]["user_id"], server.Account("device-b")["user_id"]);
    EXPECT_EQ(login.json["data"]["is_bind_wechat"], 0);
}

TEST(GameApiTest, BalanceSyncCreditsOnlyWhatTheGamesRulesExplain)
{
    DevServer server;
    const std::string cookie = server.SignIn("device-a");
    const std::int64_t user = server.Account("device-a")["user_id"];
    // Claims a balance given in whole cents, with rv_count fixed at 4. Writing the two decimals
    // digit by digit keeps the zeros: 1250 becomes "12.50" and 1205 becomes "12.05".
    const auto sync = [&](std::int64_t cents)
    {
        const std::string money =
            std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) + std::to_string(cents % 10);
        return server.Call("PUT", "/lw/user/info", SynBody(money, 0, 4).dump(), cookie);
    };
    // What the game's reward table pays at a balance: the first row whose threshold is above it.
    const json table = json::parse(std::ifstream(std::string(MORVESSA_ASSET_DIR) + "/File/number.json"));
    // Rows are tried in file order and a threshold equal to the balance is passed over: at 30
    // cents a row with money 0.30 does not match. llround is needed because 0.29 * 100 is slightly
    // below 29 as a double, and a cast would give 28. Past the last row the reward is 1 cent.
    const auto rowFor = [&table](std::int64_t cents)
    {
        for (const auto &row : table)
        {
            if (std::llround(row["money"].get<double>() * 100) > cents)
            {
                return std::llround(row["reward"].get<double>() * 100);
            }
        }
        return 1LL;
    };

    // A balance the rules cannot reach: refused with the server's balance, a fraud signal, no ledger row.
    const auto forged = sync(1250);
    EXPECT_EQ(forged.status, 200);
    EXPECT_EQ(forged.json["code"], 403);
    EXPECT_EQ(forged.json["data"]["money"], 0);
    EXPECT_EQ(server.Fraud(user).size(), 1u);

    // The first red packet is free; the next needs a video the ad network confirmed.
    const std::int64_t first = rowFor(0);
    EXPECT_EQ(sync(first).json["code"], 200);
    // The reward is looked up at the balance already reached, not at zero, so each claim is the
    // server's balance plus one row.
    const std::int64_t second = first + rowFor(first);
    EXPECT_EQ(sync(second).json["code"], 403);
    EXPECT_EQ(server.ConfirmVideo(user, "t-1"), 200);
    // The very claim refused above, sent again: the confirmed video is the one thing that changed.
    const auto paid = sync(second);
    EXPECT_EQ(paid.json["code"], 200);
    EXPECT_EQ(paid.json["data"]["money"].get<double>(), static_cast<double>(second) / 100.0);
    // The same video does not pay twice.
    EXPECT_EQ(sync(second + rowFor(second)).json["code"], 403);

    // A lower claim lowers nothing: only a withdrawal does.
    const auto down = sync(30);
    // A claim below the balance is answered as a success, unlike one that is too high, but the
    // reply still carries the server's figure.
    EXPECT_EQ(down.json["code"], 200);
    EXPECT_EQ(down.json["data"]["money"].get<double>(), static_cast<double>(second) / 100.0);

    const json state = server.Account("device-a");
    EXPECT_EQ(state["balance_cents"], second);
    EXPECT_EQ(state["rv_count"], 4) << "the client's count is kept, as information";
    const json ledger = server.Ledger(user);
    // Two credits, two rows: the refused claims and the lower one left nothing here.
    ASSERT_EQ(ledger.size(), 2u);
    EXPECT_EQ(ledger[0]["delta_cents"], first);
    // A row holds the change, not the balance after it.
    EXPECT_EQ(ledger[1]["delta_cents"], second - first);
    EXPECT_EQ(ledger[1]["cause"], "sync");

    // A sign-in hands the server's balance back.
    const auto login = server.Call(
        "POST", "/lw/auth2", json{{"platform", 0}, {"openid", "device-a"}, {"device_id", "device-a"}}.dump(), cookie);
    EXPECT_EQ(login.json["data"]["money"].get<double>(), static_cast<double>(second) / 100.0);
}

TEST(GameApiTest, BadRequestsGetCode400AndALogLineAndChangeNothing)
{
    DevServer server;
    const std::string cookie = server.SignIn("device-a");
    const std::string key = server.Settings().GetOr("cipher.key");
    const std::string iv = server.Settings().GetOr("cipher.iv");
    // Raw does not encrypt, so the test seals its bodies itself with the key and iv the server
    // uses. That lets a case spoil the content while the encryption stays valid, or the other way
    // round.
    const auto seal = [&](const std::string &text) { return base::Crypto::EncryptBody(text, key, iv).value(); };
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"lang", "cn"},
        {"iv", iv},
        {"Pkg-Name", "com.sallovet.game"},
        {"Content-Type", "application/json;charset=utf-8"},
        {"Set-Cookie", cookie}};
    // The cases follow the order in which a body is unpacked: Base64, AES, JSON, object, then
    // single fields, so the name of a failing case points at the layer. The second body is exactly
    // one AES block long, so its length alone does not give it away. 1e400 is beyond the range of
    // a double, and 100000.01 is one cent over the cap.
    const struct
    {
        const char *name;
        std::string body;
    } cases[] = {
        {"not Base64", "{\"money\":\"1\"}"},
        {"Base64 but not AES", base::Crypto::Base64Encode("0123456789abcdef")},
        {"AES but not JSON", seal("money=12")},
        {"not an object", seal("[1,2]")},
        {"money not a number", seal(SynBody("abc").dump())},
        {"money negative", seal(SynBody("-1").dump())},
        {"money too large", seal(SynBody("1e400").dump())},
        {"money above the cap", seal(SynBody("100000.01").dump())},
        {"rv_count as text", seal(R"({"coin":"0","coin_today":"0","money":"1","money_today":"0","rv_count":"5"})")},
        {"field missing", seal(R"({"coin":"0","money":"1"})")},
        {"deep nesting", seal(std::string(5000, '[') + std::string(5000, ']'))},
    };
    for (const auto &c : cases)
    {
        const auto reply = server.Raw("PUT", "/lw/user/info", headers, c.body);
        EXPECT_EQ(reply.status, 200) << c.name;
        // The default of 0 makes a reply object without a code fail the check instead of throwing.
        EXPECT_EQ(reply.json.value("code", 0), 400) << c.name;
    }
    // Headers the game always sends.
    auto withoutIv = headers;
    // Index 1 is the iv entry of the list above, so the order of that list matters here. The
    // header stays but no longer names the iv the body was sealed with.
    withoutIv[1].second = "0000000000000000";
    EXPECT_EQ(server.Raw("PUT", "/lw/user/info", withoutIv, seal(SynBody("1").dump())).json["code"], 400);

    // Outside text never reaches the SQL: an odd device id is refused, a quote in a session is a miss.
    const std::string injection = "x' OR '1'='1";
    EXPECT_EQ(
        server.Call("POST", "/lw/auth2", json{{"platform", 0}, {"openid", injection}, {"device_id", injection}}.dump())
            .json["code"],
        400);
    EXPECT_EQ(server.Call("POST", "/lw/user/info", std::nullopt, "mvs_session=" + injection).json["code"], 401);

    // Nothing above was accepted, so the account from the first sign-in is still the only one and
    // still at zero.
    EXPECT_EQ(server.Account("device-a")["balance_cents"], 0);
    EXPECT_EQ(server.Accounts().size(), 1u);
    // The log line names the method, the path and the field at fault; the text after that is left
    // open.
    EXPECT_NE(server.Log().find("400 PUT /lw/user/info: field \"money\""), std::string::npos) << server.Log();
    EXPECT_EQ(server.Admin("GET", "/admin/health")["ok"], true);
}

TEST(GameApiTest, PlainAndEncryptedGets)
{
    DevServer server;
    const auto config = server.Call("GET", "/api/morvessa/config");
    ASSERT_EQ(config.json["code"], 200) << config.body;
    // A leading brace is how this test tells a plain JSON body from an encrypted one.
    EXPECT_TRUE(config.body.starts_with("{")) << "configuration is plain JSON";
    EXPECT_GT(config.json["data"]["lvmax"].get<int>(), 0);
    EXPECT_EQ(config.json["data"]["cash_out"], true);
    // This count comes as text, and stoi throws if it does not start with a number, which fails
    // the test as well.
    EXPECT_GT(std::stoi(config.json["data"]["composite_ball_number"].get<std::string>()), 0);

    EXPECT_EQ(server.Call("GET", "/api/morvessa/update?app_version_code=20").json["code"], 200);
    // The version parameter is required. An unknown name in the path, as in the next request, is a
    // 404 instead.
    EXPECT_EQ(server.Call("GET", "/api/morvessa/update").json["code"], 400);
    EXPECT_EQ(server.Call("GET", "/api/other/config").json["code"], 404);

    // An hour's shift is far more than the tolerance of 5 seconds below, so the reply must come
    // from the shifted clock. The tolerance covers the time between the request and reading the
    // local clock.
    server.SetClockOffset(3600);
    const auto time = server.Call("GET", "/lw/common/data");
    EXPECT_FALSE(time.body.starts_with("{")) << "server time is encrypted";
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(time.json["data"]["timestamp"].get<double>(), static_cast<double>(now + 3600), 5);

    const std::string cookie = server.SignIn("device-a");
    server.SetAccount({{"device_id", "device-a"}, {"active_days", 4}});
    // Without a cookie there is no telling whose count is asked for: none is given.
    const auto anonymous = server.Call("GET", "/lw/user/active/days");
    EXPECT_FALSE(anonymous.body.starts_with("{"));
    EXPECT_EQ(anonymous.json["code"], 401);
    EXPECT_TRUE(anonymous.json["data"].is_null());
    // The session goes in a Cookie header here, while the PUT requests sent through Raw in the
    // test above carry it as Set-Cookie.
    const auto days = server.Raw("GET", "/lw/user/active/days", {{"Cookie", cookie}}, "");
    EXPECT_EQ(days.json["data"]["days"], 4);

    server.Admin("POST", "/admin/tags", {{"gt_uid", "gt-7"}, {"tags", {"010qqe00", "010qww00"}}});
    // The query decodes to the JSON array ["gt-7"]. The last request of this test sends the bare
    // gt-7, which is not JSON, and gets 400.
    const auto tags = server.Call("GET", "/gexiang/querytag?userid_list=%5B%22gt-7%22%5D");
    ASSERT_EQ(tags.json["code"], 200) << tags.body;
    // Index 1 is the second tag stored above, so the order of the tags is checked too.
    EXPECT_EQ(tags.json["data"]["valid_user_tags"][0]["tags"][1]["code"], "010qww00");
    EXPECT_EQ(server.Call("GET", "/gexiang/querytag?userid_list=%5B%22nobody%22%5D")
                  .json["data"]["invalid_user_tags"][0]["userId"],
              "nobody");
    EXPECT_EQ(server.Call("GET", "/gexiang/querytag?userid_list=gt-7").json["code"], 400);
}

TEST(GameApiTest, ActiveDaysCountOncePerServerDayWhenTheDaysRedPacketsWereWatched)
{
    DevServer server;
    const std::string cookie = server.SignIn("device-a");
    const std::int64_t user = server.Account("device-a")["user_id"];
    const json config = server.Call("GET", "/api/morvessa/config").json["data"];
    // The smaller of the two configured daily counts is the day's quota: the checks below are
    // refused at one video less and accepted at exactly this number.
    const int quota =
        std::min(config["tixian_everyday_time_100"].get<int>(), config["tixian_everyday_time_200"].get<int>());
    const auto put = [&](int days) {
        return server.Call("PUT", "/lw/user/active/days", json{{"days", days}}.dump(), cookie).json;
    };
    // Ids are made of the day label and an index, such as "d0-0" and "d0-1". They must not repeat,
    // since one transaction confirms one video.
    const auto watch = [&](int videos, const std::string &day)
    {
        for (int i = 0; i < videos; ++i)
        {
            ASSERT_EQ(server.ConfirmVideo(user, day + "-" + std::to_string(i)), 200);
        }
    };
    watch(quota - 1, "d0");
    EXPECT_EQ(put(5)["code"], 403) << "one red packet short of the day's quota";
    // Its own label gives the id "d0-last-0", which cannot clash with the ones used just before.
    watch(1, "d0-last");
    // The number sent is not taken over: a claim of 5 moves the count from 0 to 1, and a claim of
    // 9 on the same day leaves it there.
    EXPECT_EQ(put(5)["data"]["days"], 1);
    EXPECT_EQ(put(9)["data"]["days"], 1);
    server.SetClockOffset(86400);
    EXPECT_EQ(put(2)["code"], 403) << "yesterday's videos do not make today active";
    watch(quota, "d1");
    EXPECT_EQ(put(2)["data"]["days"], 2);
    // From 100 yuan on, the quota reached on the server's count makes the day active even when the
    // game's notice of it is lost; the notice then changes nothing.
    server.SetAccount({{"user_id", user}, {"balance_cents", 10000}});
    server.SetClockOffset(2 * 86400);
    watch(quota, "d2");
    // Read before any PUT on this day, so the third day can only come from the confirmed videos.
    EXPECT_EQ(server.Account("device-a")["active_days"], 3);
    EXPECT_EQ(put(3)["data"]["days"], 3);
    EXPECT_EQ(put(-1)["code"], 400);
    EXPECT_EQ(server.Account("device-a")["active_days"], 3);
}

TEST(GameApiTest, LotteryStateRoundTripsAsTexts)
{
    DevServer server;
    const std::string cookie = server.SignIn("device-a");
    // Some fields go up as texts and some as numbers; the checks below expect each to come back in
    // the form it was sent.
    const json upload = {
        {"lotteryNum", "3"},   {"allDebrisNum", "12.5"}, {"redmergaNum", "2"}, {"redmergalotteryNum", "1"},
        {"showVideoNum", "4"}, {"NextRedNum", 6},        {"isOne", 0},         {"aliShow", 1}};
    const auto put = server.Call("PUT", "/lw/client/data", upload.dump(), cookie);
    ASSERT_EQ(put.json["code"], 200) << put.body;
    // On this path PUT stores the state and POST without a body reads it back.
    const auto post = server.Call("POST", "/lw/client/data", std::nullopt, cookie);
    EXPECT_EQ(post.json["data"]["allDebrisNum"], "12.5");
    EXPECT_EQ(post.json["data"]["showVideoNum"], "4");
    EXPECT_EQ(post.json["data"]["NextRedNum"], 6);
    // The server's own view holds the number 3, although the game sent and receives a text.
    EXPECT_EQ(server.Account("device-a")["lottery"]["lotteryNum"], 3);

    json bad = upload;
    // An unreadable number refuses the upload, and the stored 12.5 stays as it was.
    bad["allDebrisNum"] = "abc";
    EXPECT_EQ(server.Call("PUT", "/lw/client/data", bad.dump(), cookie).json["code"], 400);
    EXPECT_EQ(server.Account("device-a")["lottery"]["allDebrisNum"], 12.5);

    server.SetAccount({{"device_id", "device-a"}, {"lucky", true}});
    EXPECT_EQ(server.Call("POST", "/lw/withdraw/lucky", "{}", cookie).json["data"]["is_lucky_dog"], true);
}

// Each case starts from a fresh account with the given state.
struct CashCase
{
    const char *name;
    // Set right before the tested request, after any earlier withdrawal has been paid.
    int balanceCents;
    int activeDays;
    // False stores an empty open id, which the server treats as not bound.
    bool bound;
    bool earlierWithdrawal; // a paid 100 before, on an earlier day unless sameDay
    bool sameDay;
    // Yuan as text, as the game sends it, while balances are in cents: "100" is 10000.
    const char *amount;
    // The code inside the JSON; the HTTP status is 200 in each case.
    int code;
    // A part of the expected msg, looked up with find.
    const char *message;
};

TEST(GameApiTest, WithdrawalsFollowTheServersOwnRules)
{
    DevServer server;
    const json config = server.Call("GET", "/api/morvessa/config").json["data"];
    const int days100 = config["tixian_ad_time_100"];
    const int days200 = config["tixian_ad_time_200"];
    // The second tier must ask for more days, or the case at days200 - 1 would not show that the
    // later tier was applied.
    ASSERT_GT(days200, days100);

    // 9999 is one cent short of 100 yuan. The second case also lacks the days of the 200 tier, so
    // its message shows that the balance is checked before the days.
    const CashCase cases[] = {
        {"not enough balance", 9999, days100, true, false, false, "100", 403, "balance too low"},
        {"more than the balance", 15000, days100, true, true, false, "200", 403, "balance too low"},
        {"too few active days", 15000, days100 - 1, true, false, false, "100", 403, "not enough active days"},
        {"not bound", 15000, days100, false, false, false, "100", 403, "no wechat account bound"},
        {"first not 100", 15000, days100, true, false, false, "120", 403, "the first withdrawal must be exactly 100"},
        {"first 100", 15000, days100, true, false, false, "100", 200, "ok"},
        {"later below 200", 30000, days200, true, true, false, "150", 403, "at least 200"},
        {"later tier days", 30000, days200 - 1, true, true, false, "200", 403, "not enough active days"},
        {"later 200", 30000, days200, true, true, false, "200", 200, "ok"},
        {"twice in a day", 30000, days200, true, true, true, "200", 403, "one withdrawal per day"},
    };
    int device = 0;
    for (const CashCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The clock belongs to the server, not to the account, so a day added by the case before
        // would otherwise carry over.
        server.SetClockOffset(0);
        // One open id binds one account, so each case binds its own.
        const std::string id = "device-" + std::to_string(++device);
        const std::string cookie = server.SignIn(id);
        const std::int64_t userId = server.Account(id)["user_id"];
        const std::string accountText = std::to_string(userId);
        const auto request = [&](const std::string &amount)
        {
            const json body = {
                {"code", 0}, {"amount", amount}, {"wd_type", "1"}, {"account", accountText}, {"data", json::array()}};
            return server.Call("PUT", "/lw/withdraw/cash", body.dump(), cookie);
        };
        // The earlier withdrawal is a real one made through the protocol, so the server's own
        // records hold it. It meets the first-withdrawal rules exactly: 10000 cents, days100 and a
        // bound open id.
        if (c.earlierWithdrawal)
        {
            server.SetAccount({{"user_id", userId},
                               {"balance_cents", 10000},
                               {"active_days", days100},
                               {"wechat_openid", "o-" + id}});
            ASSERT_EQ(request("100").json["code"], 200);
            server.SetClockOffset(c.sameDay ? 0 : 86400);
        }
        // The payment above has emptied the account, so the balance and the days of the case are
        // written afterwards.
        server.SetAccount({{"user_id", userId},
                           {"balance_cents", c.balanceCents},
                           {"active_days", c.activeDays},
                           {"wechat_openid", c.bound ? "o-" + id : ""}});
        const auto reply = request(c.amount);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.json["code"], c.code);
        EXPECT_NE(reply.json["msg"].get<std::string>().find(c.message), std::string::npos) << reply.json.dump();
        // The withdraw envelope, whatever the outcome.
        for (const char *key : {"count", "wwd", "code", "msg", "page_total", "data"})
        {
            EXPECT_TRUE(reply.json.contains(key)) << key;
        }
        // A refusal must cost nothing. An accepted "100" is 10000 cents, so a balance of 15000
        // ends at 5000.
        const std::int64_t paidCents = c.code == 200 ? std::llround(std::stod(c.amount) * 100) : 0;
        EXPECT_EQ(server.Account(id)["balance_cents"], c.balanceCents - paidCents);
        const json ledger = server.Ledger(userId);
        if (c.code == 200)
        {
            EXPECT_EQ(ledger.back()["cause"], "withdraw");
            EXPECT_EQ(ledger.back()["delta_cents"], -paidCents);
        }
        // POST on the same path lists the withdrawals. Refused ones do not appear: "later 200"
        // lists two, "twice in a day" one.
        const auto list = server.Call("POST", "/lw/withdraw/cash", std::nullopt, cookie).json;
        EXPECT_EQ(list["code"], 200);
        EXPECT_EQ(list["data"].size(), (c.earlierWithdrawal ? 1u : 0u) + (c.code == 200 ? 1u : 0u));
    }

    // The account field must be the signed-in account.
    const std::string cookie = server.SignIn("device-other");
    const json body = {{"code", 0}, {"amount", "100"}, {"wd_type", "1"}, {"account", "1"}, {"data", json::array()}};
    EXPECT_EQ(server.Call("PUT", "/lw/withdraw/cash", body.dump(), cookie).json["code"], 403);
}

} // namespace
