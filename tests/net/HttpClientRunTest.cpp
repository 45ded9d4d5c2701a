// Whole game processes against the reference server: a kill between a credit and its answer, and
// the bot's game ending with the same account on both sides.
#include "data/DataManager.h"
#include "data/MoneyText.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "net/HttpClient.h"
#include "net/HttpDataManager.h"
#include "platform/DesktopPlatform.h"
#include "support/DevServer.h"
#include "support/EngineTest.h"
#include "support/Loopback.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char **environ;

namespace
{

constexpr const char *kChildData = "MORVESSA_CHILD_DATA";
constexpr const char *kChildRoot = "MORVESSA_CHILD_ROOT";

platform::Settings SettingsFor(const std::string &root)
{
    std::string error;
    auto settings = platform::Settings::Load(
        {testing_support::DevServer::SettingsFile(), {}, nullptr, {"server.type=DEBUG", "server.debug_url=" + root}},
        error);
    EXPECT_TRUE(settings) << error;
    return settings ? *settings : platform::Settings();
}

// Run only as the child of the kill test: credits 5 yuan, says so, then waits for the SynData's
// answer, which its server never gives.
TEST(HttpClientChild, DISABLED_CreditsAndWaitsForTheAnswer)
{
    const char *dir = std::getenv(kChildData);
    const char *root = std::getenv(kChildRoot);
    if (dir == nullptr || root == nullptr)
    {
        GTEST_SKIP() << "only as a child process";
    }
    engine::EngineOptions options;
    options.assetRoot = MORVESSA_ASSET_DIR;
    options.dataDir = dir;
    options.logToFile = false;
    engine::Engine engine(options);
    platform::Settings::Install(SettingsFor(root));
    platform::DesktopPlatform::Install(engine, platform::Settings::Current(), {});
    engine::Node::Create("HttpClient").AddComponent<HttpClient>();
    engine.StepFrames(1);
    DataManager::addMoney(5.0f);
    std::ofstream(std::filesystem::path(dir) / "credited") << "yes";
    engine.StepFrames(100);
}

pid_t Spawn(const std::vector<std::string> &args, const std::vector<std::string> &extraEnv)
{
    std::vector<std::string> copy = args;
    std::vector<char *> argv;
    for (auto &arg : copy)
    {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envText = extraEnv;
    for (char **e = environ; *e != nullptr; ++e)
    {
        envText.emplace_back(*e);
    }
    std::vector<char *> envp;
    for (auto &entry : envText)
    {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    return pid;
}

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
    // The account already holds 12.50 on the server.
    server->SignIn(device);
    server->SetBalanceCents(server->Account(device)["user_id"], 1250);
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
        ASSERT_TRUE(std::filesystem::exists(childData / "credited"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    // The next start, on the child's data, against the real server.
    m_options.dataDir = childData;
    RestartEngine();
    platform::Settings::Install(SettingsFor(server->BaseUrl()));
    platform::DesktopPlatform::Install(Eng(), platform::Settings::Current(), {});
    EXPECT_EQ(DataManager::getCurrentMoney(), 5.0f);
    EXPECT_TRUE(HttpDataManager::isMoneyUnconfirmed());
    HttpClient &client = engine::Node::Create("HttpClient").AddComponent<HttpClient>();
    client.login();
    for (int i = 0; i < 200 && (engine::WebRequests::Get().PendingCount() > 0 || client.QueuedAccountCalls() > 0); ++i)
    {
        Step();
    }
    EXPECT_EQ(DataManager::getCurrentMoney(), 5.0f);
    EXPECT_EQ(server->Account(device)["balance_cents"], 500);
    EXPECT_FALSE(HttpDataManager::isMoneyUnconfirmed());
    std::filesystem::remove_all(childData);
}

} // namespace
