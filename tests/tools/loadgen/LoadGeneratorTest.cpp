#include "LoadGenerator.h"

#include "base/Settings.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using loadgen::LoadGenerator;
using testing_support::DevServer;

LoadGenerator::Options Players(const DevServer &server, LoadGenerator::Mix mix, const std::string &prefix)
{
    std::string error;
    const auto settings = base::Settings::Load({DevServer::SettingsFile(), {}, nullptr, {}}, error);
    auto o = LoadGenerator::GameOptions(*settings, {MORVESSA_ASSET_DIR});
    o.roots = {server.BaseUrl()};
    o.mix = mix;
    o.players = 4;
    o.seconds = 1.5;
    o.devicePrefix = prefix;
    return o;
}

// Simulated players that play as the game does (confirmed videos before paid red packets, claims
// from the game's own table, the device's secret at each sign-in) meet no refusal and leave the server
// no fraud signal and a ledger that adds up. A low red-packet cap makes the players reach it and
// leave for new devices within the run. In the game mix every other player was made ready to
// withdraw (bound, with the first withdrawal's balance and days): each withdraws once, and is paid
// once.
TEST(LoadGeneratorTest, HonestMixesMeetNoRefusalAndLeaveNoFraudSignal)
{
    const DevServer server(std::filesystem::path(), {"--set", "rules.red_packets_per_day=12"});
    const struct
    {
        LoadGenerator::Mix mix;
        const char *prefix;
        int thinkMs;
        std::vector<const char *> paths;
    } cases[] = {
        {LoadGenerator::Mix::Game,
         "game",
         10,
         {"sign-in", "config", "lucky", "days", "withdrawals", "balance", "update", "time", "lottery", "video", "sync",
          "red-packet", "spin", "active-day", "withdraw"}},
        // Paced, as the game mix, so that the new devices stay within the server's new accounts per
        // address and hour.
        {LoadGenerator::Mix::Sync, "sync", 20, {"sign-in", "video", "sync"}},
        // Within the shipped limit of sign-ins per device and minute.
        {LoadGenerator::Mix::SignIn, "signin", 300, {"sign-in"}},
    };
    int addressBase = 0;
    std::vector<std::int64_t> ready;
    for (const auto &c : cases)
    {
        auto o = Players(server, c.mix, c.prefix);
        o.readyEvery = 2;
        o.thinkMs = c.thinkMs;
        o.addressBase = addressBase;
        addressBase += o.players;
        o.redPacketsPerDay = 12;
        // Two threads of two players each: their figures are merged into one result.
        o.threads = 2;
        const auto result = LoadGenerator(o).Run();
        const std::string figures = LoadGenerator::Format(result);
        EXPECT_EQ(result.all.errors, 0) << c.prefix << "\n" << figures;
        EXPECT_EQ(result.playersServed, 4) << c.prefix;
        for (const char *path : c.paths)
        {
            const auto *f = result.Find(path);
            EXPECT_TRUE(f != nullptr && f->requests > 0) << c.prefix << " " << path << "\n" << figures;
        }
        if (c.mix == LoadGenerator::Mix::Game)
        {
            ready = result.readyUsers;
            ASSERT_EQ(ready.size(), 2u) << figures;
            EXPECT_EQ(result.Find("withdraw")->requests, 2) << figures;
        }
        if (c.mix == LoadGenerator::Mix::Sync)
        {
            EXPECT_GT(result.playersRenewed, 0) << figures;
        }
        if (c.mix == LoadGenerator::Mix::SignIn)
        {
            EXPECT_GT(result.Find("sign-in")->requests, 4) << "each player signed in again" << figures;
        }
    }
    for (const std::int64_t user : ready)
    {
        const auto paid = server.Admin("GET", "/admin/withdrawals?user_id=" + std::to_string(user));
        ASSERT_EQ(paid.size(), 1u) << user << " " << paid.dump();
        EXPECT_EQ(paid[0]["amount_cents"], 10000);
        int debits = 0;
        for (const auto &row : server.Ledger(user))
        {
            debits += row["cause"] == "withdraw" ? 1 : 0;
            EXPECT_TRUE(row["cause"] != "withdraw" || row["delta_cents"] == -10000) << row.dump();
        }
        EXPECT_EQ(debits, 1) << user;
    }
    EXPECT_EQ(server.Fraud(), nlohmann::json::array()) << server.Fraud().dump(1);
    EXPECT_EQ(server.Admin("GET", "/admin/ledger/check")["ok"], true);
}

// A refusal is an error, and neither its count nor its latency goes into the throughput figures.
TEST(LoadGeneratorTest, RefusedRequestsCountAsErrorsNotAsThroughput)
{
    const DevServer server;
    // Sign-ins without a pause pass the server's 20 a minute per device within the run.
    auto o = Players(server, LoadGenerator::Mix::SignIn, "refused");
    o.players = 2;
    o.seconds = 1;
    const auto result = LoadGenerator(o).Run();
    const auto *signIn = result.Find("sign-in");
    ASSERT_NE(signIn, nullptr);
    EXPECT_GT(signIn->errors, 0);
    EXPECT_NE(signIn->firstError.find("code 429"), std::string::npos) << signIn->firstError;
    EXPECT_LE(signIn->requests, 2 * 21);
    EXPECT_EQ(result.all.requests, signIn->requests);
    EXPECT_DOUBLE_EQ(signIn->perSecond, static_cast<double>(signIn->requests) / result.seconds);
}

} // namespace
