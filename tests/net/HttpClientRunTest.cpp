// Whole game processes against the reference server: a kill between a credit and its answer, and
// the bot's game ending with the same account on both sides.
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "data/MoneyText.h"
#include "data/Wallet.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "net/HttpClient.h"
#include "platform/desktop/DesktopPlatform.h"
#include "support/DevServer.h"
#include "support/EngineTest.h"
#include "support/Loopback.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

namespace
{

constexpr const char *kChildData = "MORVESSA_CHILD_DATA";
constexpr const char *kChildRoot = "MORVESSA_CHILD_ROOT";

base::Settings SettingsFor(const std::string &root)
{
    std::string error;
    auto settings = base::Settings::Load(
        {testing_support::DevServer::SettingsFile(), {}, nullptr, {"server.type=DEBUG", "server.debug_url=" + root}},
        error);
    EXPECT_TRUE(settings) << error;
    return settings ? *settings : base::Settings();
}

/// As the child of a kill test: the game-server client on the data directory and server root that
/// the parent put in the environment; `play` drives it, then the child waits to be killed. False
/// when this is no child.
bool PlayAsChild(const std::function<void(engine::Engine &, HttpClient &, const std::filesystem::path &)> &play)
{
    const char *dir = std::getenv(kChildData);
    const char *root = std::getenv(kChildRoot);
    if (dir == nullptr || root == nullptr)
    {
        return false;
    }
    engine::EngineOptions options;
    options.assetRoot = MORVESSA_ASSET_DIR;
    options.dataDir = dir;
    options.logToFile = false;
    engine::Engine engine(options);
    base::Settings::Install(SettingsFor(root));
    platform::DesktopPlatform::Install(engine, base::Settings::Current(), {});
    play(engine, engine::Node::Create("HttpClient").AddComponent<HttpClient>(), dir);
    engine.StepFrames(100);
    return true;
}

// Run only as the child of the kill test: credits 0.80, says so, then waits for the SynData's
// answer, which its server never gives.
TEST(HttpClientChild, DISABLED_CreditsAndWaitsForTheAnswer)
{
    if (!PlayAsChild(
            [](engine::Engine &engine, HttpClient &, const std::filesystem::path &dir)
            {
                engine.StepFrames(1);
                DataManager::addMoney(0.8f);        // the free first red packet of the game's table
                engine::Preferences::Get().Flush(); // as the end of the frame hands it to the store
                std::ofstream(dir / "credited") << "yes";
            }))
    {
        GTEST_SKIP() << "only as a child process";
    }
}

// Run only as the child of the withdrawal kill test: signs in, asks for a withdrawal, credits 0.05
// while it is on its way, says so, then waits for the answer, which its server holds back.
TEST(HttpClientChild, DISABLED_WithdrawsAndWaitsForTheAnswer)
{
    if (!PlayAsChild(
            [](engine::Engine &engine, HttpClient &client, const std::filesystem::path &dir)
            {
                client.login();
                for (int i = 0;
                     i < 200 && (engine::WebRequests::Get().PendingCount() > 0 || client.QueuedAccountCalls() > 0); ++i)
                {
                    engine.StepFrames(1);
                }
                client.requestCash(100.0f, {});
                DataManager::addMoney(0.05f); // the table's red packet at 120
                engine::Preferences::Get().Flush();
                std::ofstream(dir / "requested") << "yes";
            }))
    {
        GTEST_SKIP() << "only as a child process";
    }
}

using testing_support::Spawn;

class HttpClientRunTest : public testing_support::EngineTest
{
  protected:
    void TearDown() override
    {
        // The game's connections close before the server stops.
        EngineTest::TearDown();
        server.reset();
    }
    std::optional<testing_support::DevServer> server{std::in_place};
};

TEST_F(HttpClientRunTest, AKillBeforeTheServerConfirmedACreditLosesNothing)
{
    const std::filesystem::path childData = testing_support::MakeTempDir("morvessa-child-");
    const std::string device = engine::Device::GetDeviceUniqueIdentifier(childData);
    server->SignInFor(childData);
    {
        testing_support::BlackHole hole;
        const pid_t child =
            Spawn({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                   "--gtest_filter=HttpClientChild.DISABLED_CreditsAndWaitsForTheAnswer"},
                  {std::string(kChildData) + "=" + childData.string(), std::string(kChildRoot) + "=" + hole.BaseUrl()});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(childData / "credited") && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The credit is on disk (the child flushed its store first) and the server never answers: any moment from
        // here on is before its confirmation.
        ASSERT_TRUE(std::filesystem::exists(childData / "credited"));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    // The next start, on the child's data, against the real server.
    m_options.dataDir = childData;
    RestartEngine();
    base::Settings::Install(SettingsFor(server->BaseUrl()));
    platform::DesktopPlatform::Install(Eng(), base::Settings::Current(), {});
    EXPECT_EQ(DataManager::getCurrentMoney(), 0.8f);
    EXPECT_TRUE(Wallet::IsUnconfirmed());
    HttpClient &client = engine::Node::Create("HttpClient").AddComponent<HttpClient>();
    client.login();
    for (int i = 0; i < 200 && (engine::WebRequests::Get().PendingCount() > 0 || client.QueuedAccountCalls() > 0); ++i)
    {
        Step();
    }
    EXPECT_EQ(DataManager::getCurrentMoney(), 0.8f);
    EXPECT_EQ(server->Account(device)["balance_cents"], 80);
    EXPECT_FALSE(Wallet::IsUnconfirmed());
    std::filesystem::remove_all(childData);
}

TEST_F(HttpClientRunTest, CreditsTheServerHasNotConfirmedGoBeforeAWithdrawal)
{
    const std::string device = engine::Device::GetDeviceUniqueIdentifier(Eng().GetDataDir());
    HttpDataManager::saveCookie(server->SignIn(device));
    const std::int64_t user = server->SetAccount(
        {{"device_id", device}, {"balance_cents", 12000}, {"active_days", 3}, {"wechat_openid", "wx-sync"}})["user_id"];
    // The two red packets below were rewarded videos the ad network confirmed.
    ASSERT_EQ(server->ConfirmVideo(user, "sync-1"), 200);
    ASSERT_EQ(server->ConfirmVideo(user, "sync-2"), 200);
    base::Settings::Install(SettingsFor(server->BaseUrl()));
    platform::DesktopPlatform::Install(Eng(), base::Settings::Current(), {});
    HttpClient &client = engine::Node::Create("HttpClient").AddComponent<HttpClient>();
    const auto settle = [&]
    {
        for (int i = 0; i < 200 && (engine::WebRequests::Get().PendingCount() > 0 || client.QueuedAccountCalls() > 0);
             ++i)
        {
            Step();
        }
    };
    client.login();
    settle();
    ASSERT_EQ(DataManager::getCurrentMoney(), 120.0f);

    // A credit while the server is away stays unconfirmed.
    server->Kill();
    DataManager::addMoney(0.05f); // the table's red packet at 120
    settle();
    ASSERT_TRUE(Wallet::IsUnconfirmed());

    // Still away: the withdrawal does not leave, so nothing is left for a sign-in to settle.
    bool answered = false;
    bool paid = true;
    client.requestCash(100.0f,
                       [&](bool success)
                       {
                           answered = true;
                           paid = success;
                       });
    settle();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(paid);
    EXPECT_FALSE(Wallet::IsWithdrawalPending());

    // Back: the balance goes first, then the withdrawal; both sides end with the credit and the debit.
    server->Start();
    client.login();
    settle();
    client.requestCash(100.0f, [&](bool success) { paid = success; });
    DataManager::addMoney(0.05f); // the table's red packet at 120
    settle();
    EXPECT_TRUE(paid);
    EXPECT_EQ(server->Account(device)["balance_cents"], 2010);
    EXPECT_EQ(DataManager::getCurrentMoney(), 20.1f);
}

TEST_F(HttpClientRunTest, AGameEndedWhileAWithdrawalIsOnItsWayIsSettledByTheNextSignIn)
{
    const std::filesystem::path childData = testing_support::MakeTempDir("morvessa-child-");
    const std::string device = engine::Device::GetDeviceUniqueIdentifier(childData);
    server->SignInFor(childData);
    const std::int64_t user = server->SetAccount(
        {{"device_id", device}, {"balance_cents", 12000}, {"active_days", 3}, {"wechat_openid", "wx-kill"}})["user_id"];
    ASSERT_EQ(server->ConfirmVideo(user, "kill-1"), 200);
    // The server pays at once but holds its answer back; the game is killed meanwhile.
    server->Admin("POST", "/admin/hold", {{"withdrawal_seconds", 3}});
    const pid_t child =
        Spawn({"/proc/self/exe", "--gtest_also_run_disabled_tests",
               "--gtest_filter=HttpClientChild.DISABLED_WithdrawsAndWaitsForTheAnswer"},
              {std::string(kChildData) + "=" + childData.string(), std::string(kChildRoot) + "=" + server->BaseUrl()});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto paid = [&]
    { return server->Admin("GET", "/admin/withdrawals?user_id=" + std::to_string(user)).size() == 1; };
    while (!(std::filesystem::exists(childData / "requested") && paid()) && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(paid());
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(server->Account(device)["balance_cents"], 2000);

    // The next start: the 100 were paid and the 0.05 credited meanwhile go on top.
    m_options.dataDir = childData;
    RestartEngine();
    base::Settings::Install(SettingsFor(server->BaseUrl()));
    platform::DesktopPlatform::Install(Eng(), base::Settings::Current(), {});
    EXPECT_EQ(DataManager::getCurrentMoney(), 120.05f);
    EXPECT_TRUE(Wallet::IsWithdrawalPending());
    HttpClient &client = engine::Node::Create("HttpClient").AddComponent<HttpClient>();
    client.login();
    for (int i = 0; i < 200 && (engine::WebRequests::Get().PendingCount() > 0 || client.QueuedAccountCalls() > 0); ++i)
    {
        Step();
    }
    EXPECT_FALSE(Wallet::IsWithdrawalPending());
    EXPECT_EQ(DataManager::getCurrentMoney(), 20.05f);
    EXPECT_EQ(server->Account(device)["balance_cents"], 2005);
    std::filesystem::remove_all(childData);
}

/// Runs the game and returns what it printed.
std::string RunGame(const std::vector<std::string> &args)
{
    std::string command = MORVESSA_EXE;
    for (const std::string &arg : args)
    {
        command += " '" + arg + "'";
    }
    command += " 2>/dev/null";
    std::string out;
    FILE *pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    {
        out += buffer;
    }
    if (pipe != nullptr)
    {
        EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    return out;
}

struct Played
{
    std::string summary;
    nlohmann::json client;
    nlohmann::json server;
};

/// The bot's game against a fresh server: its summary, and the account as each side holds it.
Played PlayAgainstAFreshServer(const std::string &launches, const std::string &seed)
{
    testing_support::DevServer server;
    const std::filesystem::path data = testing_support::MakeTempDir("morvessa-bot-");
    std::vector<std::string> args = server.GameArgs();
    for (const char *arg : {"--headless", "--autoplay"})
    {
        args.emplace_back(arg);
    }
    args.push_back(launches);
    args.insert(args.end(), {"--seed", seed, "--data-dir", data.string()});
    Played played;
    played.summary = RunGame(args);
    played.client = testing_support::DevServer::ClientAccount(data);
    played.server = server.SharedAccount(engine::Device::GetDeviceUniqueIdentifier(data));
    std::filesystem::remove_all(data);
    return played;
}

TEST(HttpClientBotTest, TheBotsGameEndsWithTheSameAccountOnBothSides)
{
    const Played played = PlayAgainstAFreshServer("300", "1");
    ASSERT_NE(played.summary.find("autoplay: launches 300, "), std::string::npos) << played.summary;
    EXPECT_EQ(played.client, played.server);
    // The bot took its red packets, and its line tells the balance both sides hold.
    std::smatch economy;
    ASSERT_TRUE(
        std::regex_search(played.summary, economy, std::regex(", balance ([0-9]+[.][0-9][0-9]), red packets ([0-9]+)")))
        << played.summary;
    EXPECT_EQ(economy[1].str(), played.client["balance"].get<std::string>());
    EXPECT_GT(std::stoi(economy[2].str()), 1) << played.summary;
}

TEST(HttpClientBotTest, OneSeedPlaysOneGameAgainstTheServer)
{
    const Played first = PlayAgainstAFreshServer("100", "3");
    ASSERT_NE(first.summary.find("autoplay: launches 100, "), std::string::npos) << first.summary;
    EXPECT_EQ(PlayAgainstAFreshServer("100", "3").summary, first.summary);
}

} // namespace
