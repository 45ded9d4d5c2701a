/*
 * Runs several server processes on one shared store and checks that money stays right when
 * requests race through them or a server is killed in mid-play. A first DevServer is started and
 * the others are built from it, so an account prepared through one can be used through the rest.
 * The racing tests hold their threads at a spinning gate, release them together, and join them
 * before reading the result codes. Balances, withdrawal records and the ledger check are then read
 * back, often through a different server from the one that did the work.
 */
#include "engine/Device.h"
#include "support/DevServer.h"
#include "support/EngineTest.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using nlohmann::json;
using testing_support::DevServer;

// On SQLite the four processes share one file and its lock; under scripts/with-postgres they share
// one PostgreSQL database and its row locks.
TEST(ManyServersTest, TwentySimultaneousWithdrawalsThroughFourServersPayOnce)
{
    DevServer first;
    std::vector<std::unique_ptr<DevServer>> others;
    for (int i = 0; i < 3; ++i)
    {
        // Built from `first` and declared after it, so these servers are also shut down before it.
        others.push_back(std::make_unique<DevServer>(first, std::filesystem::path()));
    }
    const std::vector<const DevServer *> servers = {&first, others[0].get(), others[1].get(), others[2].get()};

    const json config = first.Call("GET", "/api/morvessa/config").json["data"];
    const std::string cookie = first.SignIn("racer");
    const std::int64_t userId = first.Account("racer")["user_id"];
    // The balance covers one withdrawal only: 15000 cents less 100.00 leaves 5000, too little for
    // a second. The required active days come from the config the server itself reports.
    first.SetAccount({{"user_id", userId},
                      {"balance_cents", 15000},
                      {"active_days", config["tixian_ad_time_100"]},
                      {"wechat_openid", "o-racer"}});
    const std::string body = json{
        {"code", 0},
        {"amount", "100"},
        {"wd_type", "1"},
        {"account", std::to_string(userId)},
        {"data", json::array()}}.dump();

    // A gate in two steps: each thread counts itself in and spins, and `go` opens once all twenty
    // are there. Without it the early threads could finish before the late ones start, and nothing
    // would race.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    // Each thread writes its own element and the vector is read only after the joins, so no lock
    // is needed.
    std::vector<int> codes(20, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 20; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                ++ready;
                while (!go.load())
                {
                    std::this_thread::yield();
                }
                // i % 4 gives each server five of the twenty requests. A reply without a code
                // counts as 0, which fails the check below.
                codes[static_cast<std::size_t>(i)] = servers[static_cast<std::size_t>(i % 4)]
                                                         ->Call("PUT", "/lw/withdraw/cash", body, cookie)
                                                         .json.value("code", 0);
            });
    }
    while (ready.load() < 20)
    {
        std::this_thread::yield();
    }
    go = true;
    for (auto &t : threads)
    {
        t.join();
    }
    int paid = 0;
    for (int code : codes)
    {
        EXPECT_TRUE(code == 200 || code == 403) << code;
        paid += code == 200 ? 1 : 0;
    }
    EXPECT_EQ(paid, 1);
    for (const DevServer *server : servers)
    {
        // Each server is asked, so one still holding an old balance of its own would be found out.
        EXPECT_EQ(server->Account("racer")["balance_cents"], 5000);
    }
    // One record only: the nineteen refused attempts must not leave withdrawals behind.
    EXPECT_EQ(first.Admin("GET", "/admin/withdrawals?user_id=" + std::to_string(userId)).size(), 1u);
    const json check = others[2]->Admin("GET", "/admin/ledger/check");
    EXPECT_EQ(check["ok"], true) << check.dump();
}

/// What the game's reward table pays for the next red packet at `balance` before the first withdrawal.
std::int64_t NextRedPacketCents(std::int64_t balance)
{
    // Takes the first row whose money is above the balance, which relies on the rows being in
    // rising order. A balance equal to a row's money moves on to the next row, and one past the
    // last row earns a single cent.
    for (const auto &row : json::parse(std::ifstream(std::string(MORVESSA_ASSET_DIR) + "/File/number.json")))
    {
        // Rounding matters because 0.29 * 100 is slightly below 29 in a double, and truncation
        // would lose a cent.
        if (std::llround(row["money"].get<double>() * 100) > balance)
        {
            return std::llround(row["reward"].get<double>() * 100);
        }
    }
    return 1;
}

// The amount is put together from whole digits, so no floating point is involved: 507 gives 5,
// then 507 % 100 / 10 = 0, then 507 % 10 = 7, hence "5.07". It holds for amounts of zero and
// above.
std::string SyncBody(std::int64_t cents)
{
    return json{
        {"coin", "0"},
        {"coin_today", "0"},
        {"money", std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) + std::to_string(cents % 10)},
        {"money_today", "0"},
        {"rv_count", 0}}
        .dump();
}

// A game that sends two syncs close together (the second one's balance above the first's) through two
// servers: whichever order they land in, the account ends at the higher balance, having spent exactly
// the videos the two red packets took.
TEST(ManyServersTest, TwoSyncsOfOneAccountThroughTwoServersAtOnceLoseNoCredit)
{
    DevServer first;
    DevServer second(first, std::filesystem::path());
    const std::string cookie = first.SignIn("twin");
    const std::int64_t userId = first.Account("twin")["user_id"];
    first.SetAccount({{"user_id", userId}, {"balance_cents", 500}});
    std::int64_t balance = 500;
    for (int round = 0; round < 12; ++round)
    {
        const std::string prefix = "twin-" + std::to_string(round);
        // The ids differ by round and by suffix, so each confirmation stands for a new video. One
        // goes through each server, and both are in place before the syncs that spend them.
        ASSERT_EQ(first.ConfirmVideo(userId, prefix + "-a"), 200);
        ASSERT_EQ(second.ConfirmVideo(userId, prefix + "-b"), 200);
        // `one` is the balance after the first red packet and `two` after both. If `two` lands
        // first it has to account for both packets, and the late, lower `one` must neither pull
        // the balance down nor be refused.
        const std::int64_t one = balance + NextRedPacketCents(balance);
        const std::int64_t two = one + NextRedPacketCents(one);
        // Made anew in each round, so the count starts from 0. The second thread to arrive opens
        // the gate for both.
        std::atomic<int> ready{0};
        int codes[2] = {0, 0};
        const auto send = [&](int i, const DevServer &server, std::int64_t cents)
        {
            ++ready;
            while (ready.load() < 2)
            {
                std::this_thread::yield();
            }
            codes[i] = server.Call("PUT", "/lw/user/info", SyncBody(cents), cookie).json.value("code", 0);
        };
        // std::thread copies its arguments; cref hands over a reference to the server instead.
        std::thread a(send, 0, std::cref(first), one);
        std::thread b(send, 1, std::cref(second), two);
        a.join();
        b.join();
        EXPECT_EQ(codes[0], 200) << "round " << round;
        EXPECT_EQ(codes[1], 200) << "round " << round;
        balance = first.Account("twin")["balance_cents"];
        // Fatal because the next round works out its amounts from this balance, so one wrong round
        // would make the later ones meaningless.
        ASSERT_EQ(balance, two) << "round " << round;
    }
    // Twelve rounds of two videos each. A higher number would mean that a packet was charged
    // twice, a lower one that credit was given without a video.
    EXPECT_EQ(first.Account("twin")["videos_used"], 24);
    // An overtaken sync is ordinary network behaviour and must not be recorded against the player.
    EXPECT_TRUE(first.Fraud(userId).empty());
    const json check = second.Admin("GET", "/admin/ledger/check");
    EXPECT_EQ(check["ok"], true) << check.dump();
}

// The caps across accounts hold when their withdrawals race: eight accounts behind one address (each
// with its own WeChat account) withdraw at the same moment through four servers, and the address's
// day cap lets one of them be paid.
TEST(ManyServersTest, ManyAccountsOfOneAddressWithdrawingAtOnceKeepTheAddressCap)
{
    // The cap of 10000 cents equals one withdrawal of 100.00. It is passed to all four servers, so
    // the same rule applies wherever a request lands.
    const std::vector<std::string> oneAWithdrawalADay = {"--set", "rules.withdraw_cents_per_day=10000"};
    DevServer first({}, oneAWithdrawalADay);
    std::vector<std::unique_ptr<DevServer>> others;
    for (int i = 0; i < 3; ++i)
    {
        others.push_back(std::make_unique<DevServer>(first, std::filesystem::path(), oneAWithdrawalADay));
    }
    const std::vector<const DevServer *> servers = {&first, others[0].get(), others[1].get(), others[2].get()};
    const json config = first.Call("GET", "/api/morvessa/config").json["data"];
    constexpr int kAccounts = 8;
    std::vector<std::string> cookies;
    std::vector<std::string> bodies;
    for (int i = 0; i < kAccounts; ++i)
    {
        const std::string device = "neighbour-" + std::to_string(i);
        cookies.push_back(first.SignIn(device));
        const std::int64_t userId = first.Account(device)["user_id"];
        // Each account could pay for its own withdrawal, so the balance gives no reason to refuse;
        // what the eight have in common is the address.
        first.SetAccount({{"user_id", userId},
                          {"balance_cents", 15000},
                          {"active_days", config["tixian_ad_time_100"]},
                          {"wechat_openid", "o-" + device}});
        bodies.push_back(json{
            {"code", 0},
            {"amount", "100"},
            {"wd_type", "1"},
            {"account", std::to_string(userId)},
            {"data",
             json::array()}}.dump());
    }
    std::atomic<int> ready{0};
    std::vector<int> codes(kAccounts, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kAccounts; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                const auto at = static_cast<std::size_t>(i);
                ++ready;
                // The threads wait for one another, and the last to arrive releases them all; no
                // separate start flag is needed.
                while (ready.load() < kAccounts)
                {
                    std::this_thread::yield();
                }
                // Accounts 0 and 4 go to the first server, 1 and 5 to the second, and so on, so
                // the cap has to hold both within a process and between processes.
                codes[at] =
                    servers[at % 4]->Call("PUT", "/lw/withdraw/cash", bodies[at], cookies[at]).json.value("code", 0);
            });
    }
    for (auto &t : threads)
    {
        t.join();
    }
    int paid = 0;
    for (int code : codes)
    {
        EXPECT_TRUE(code == 200 || code == 403) << code;
        paid += code == 200 ? 1 : 0;
    }
    EXPECT_EQ(paid, 1);
}

// Signs in through the first server and uses the cookie only on the second, once through Call and
// once through Raw with the Cookie header given by hand. The code checked is the one inside the
// JSON reply.
TEST(ManyServersTest, ASignInOnOneServerIsKnownToTheOthers)
{
    DevServer first;
    DevServer second(first, std::filesystem::path());
    const std::string cookie = first.SignIn("roamer");
    // The session and the device's secret live in the store, not in the process that made them.
    const auto balance = second.Call("POST", "/lw/user/info", std::nullopt, cookie);
    EXPECT_EQ(balance.json["code"], 200) << balance.text;
    const auto days = second.Raw("GET", "/lw/user/active/days", {{"Cookie", cookie}}, "");
    EXPECT_EQ(days.json["code"], 200) << days.text;
}

/// A game's exit status once it ends, or -1 when it has not ended yet.
int Ended(pid_t game)
{
    int status = 0;
    // WNOHANG returns 0 while the game still runs, which gives -1 here. Once a status has been
    // returned the process is reaped, so the same pid must not be asked about again.
    if (waitpid(game, &status, WNOHANG) != game)
    {
        return -1;
    }
    // A death by signal is reported as 128 plus its number, for example 137 for SIGKILL, so it is
    // never mistaken for a game still running.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The server dies as a crash would, fifty times, while bots play: whatever transaction it was in
// is lost whole, and what the client heard of it settles at its next sign-in.
TEST(ManyServersTest, AServerKilledFiftyTimesDuringPlayLeavesTheBooksAndTheClientAgreeing)
{
    DevServer server;
    const std::filesystem::path data = testing_support::MakeTempDir("morvessa-killed-server-");
    // Taken from the same directory that is passed to the game as --data-dir, so the test can look
    // up the account the game plays on.
    const std::string device = engine::Device::GetDeviceUniqueIdentifier(data);
    // Sessions share one data directory and differ in their seed, so what an outage left unsettled
    // is carried into the next session.
    const auto play = [&](int seed)
    {
        std::vector<std::string> args = {MORVESSA_EXE, "--headless"};
        for (const std::string &arg : server.GameArgs())
        {
            args.push_back(arg);
        }
        args.insert(args.end(), {"--autoplay", "200", "--seed", std::to_string(seed), "--data-dir", data.string()});
        // SDL's dummy audio driver lets the game run on a machine without a sound device.
        return testing_support::Spawn(args, {"SDL_AUDIODRIVER=dummy"}, data / "summary.txt");
    };
    int kills = 0;
    int seed = 1;
    pid_t game = play(seed);
    while (kills < 50)
    {
        // The wait steps from 40 ms to 118 ms over seven kills and then starts again, so the kills
        // fall at different moments of the play.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 13 * (kills % 7)));
        server.Kill();
        ++kills;
        server.Start();
        const int status = Ended(game);
        if (status >= 0)
        {
            // An outage must not make the game itself fail: each session that ends has to exit
            // with 0 before the next one begins.
            ASSERT_EQ(status, 0) << "session " << seed;
            game = play(++seed);
        }
    }
    int status = -1;
    // Waits for at least two minutes. The loop stops as soon as a status is known, so Ended is not
    // called on a reaped process; on a timeout the status is still -1 and the check below fails.
    for (int i = 0; i < 12000 && (status = Ended(game)) < 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(status, 0) << "session " << seed;
    // One quiet session settles what the last outage left open.
    game = play(++seed);
    // The first pass overwrites the status left by the previous session.
    for (int i = 0; i < 12000 && (status = Ended(game)) < 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(status, 0);
    // The server's record of the account against the one in the client's data directory: nothing
    // confirmed to the player may be missing on either side.
    EXPECT_EQ(server.SharedAccount(device), DevServer::ClientAccount(data));
    const json check = server.Admin("GET", "/admin/ledger/check");
    EXPECT_EQ(check["ok"], true) << check.dump();
    // The ledger rows must add up to the stored balance; a transaction cut in half by a kill would
    // leave one without the other.
    std::int64_t sum = 0;
    for (const json &row : server.Ledger(server.Account(device)["user_id"].get<std::int64_t>()))
    {
        sum += row["delta_cents"].get<std::int64_t>();
    }
    EXPECT_EQ(sum, server.Account(device)["balance_cents"].get<std::int64_t>());
    // A failed ASSERT above returns before this, so the directory then remains for inspection.
    std::filesystem::remove_all(data);
}

} // namespace
