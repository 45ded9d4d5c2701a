#include "support/FrontProxy.h"

#include "LoadGenerator.h"
#include "engine/Device.h"
#include "support/DevServer.h"
#include "support/EngineTest.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{

namespace fs = std::filesystem;
using testing_support::DevServer;
using testing_support::FrontProxy;
using testing_support::WaitFor;

/// `adminRoot`: a server's own root, where the players ready to withdraw are prepared (nginx does not
/// pass the admin path on).
loadgen::LoadGenerator::Result Play(const FrontProxy &proxy, const std::string &caFile, const std::string &prefix,
                                    const std::string &adminRoot)
{
    std::string error;
    const auto settings = base::Settings::Load({DevServer::SettingsFile(), {}, nullptr, {}}, error);
    auto o = loadgen::LoadGenerator::GameOptions(*settings, {MORVESSA_ASSET_DIR});
    o.roots = {proxy.Root()};
    o.caFile = caFile;
    o.players = 8;
    o.seconds = 1.5;
    o.devicePrefix = prefix;
    o.adminRoot = adminRoot;
    return loadgen::LoadGenerator(o).Run();
}

// Two servers on one store (PostgreSQL under scripts/with-postgres) behind the shipped nginx
// configuration: the protocol's paths over TLS, verified against the run's own CA, and a bot's game.
TEST(FrontProxyTest, TwoServersBehindNginxPlayTheProtocolAndABotGameOverTls)
{
    const std::vector<std::string> trusted = {"--trusted-proxy", "127.0.0.1"};
    DevServer first({}, trusted);
    DevServer second(first, {}, trusted);
    // The tests play from one address far faster than a person: the per-address limits are raised.
    FrontProxy proxy(
        {"127.0.0.1:" + std::to_string(first.Port()), "127.0.0.1:" + std::to_string(second.Port())},
        {"MVS_RATE=5000r/s", "MVS_BURST=5000", "MVS_CONNECTIONS_PER_ADDRESS=512", "MVS_WORKER_CONNECTIONS=2048"});

    const auto played = Play(proxy, proxy.CaFile(), "proxied", first.BaseUrl());
    EXPECT_EQ(played.all.errors, 0) << loadgen::LoadGenerator::Format(played);
    EXPECT_EQ(played.playersServed, 8);
    for (const char *path :
         {"sign-in", "config", "time", "balance", "lottery", "days", "withdrawals", "video", "sync", "withdraw"})
    {
        EXPECT_NE(played.Find(path), nullptr) << path;
    }
    // Without the CA the certificate does not verify: nothing is sent in the clear or to a stranger.
    const auto unverified = Play(proxy, (proxy.CaFile() + ".missing"), "unverified", first.BaseUrl());
    EXPECT_EQ(unverified.playersServed, 0);
    EXPECT_GT(unverified.all.errors, 0);

    const fs::path data = testing_support::MakeTempDir("morvessa-proxy-bot-");
    const std::string device = engine::Device::GetDeviceUniqueIdentifier(data);
    const pid_t game = testing_support::Spawn(
        {MORVESSA_EXE, "--headless", "--settings", DevServer::SettingsFile().string(), "--set", "server.type=DEBUG",
         "--set", "server.debug_url=" + proxy.Root(), "--set", "web.ca_file=" + proxy.CaFile(), "--autoplay", "30",
         "--seed", "2", "--data-dir", data.string()},
        {"SDL_AUDIODRIVER=dummy"}, data / "summary.txt");
    ASSERT_EQ(WaitFor(game), 0);
    std::ostringstream summary;
    summary << std::ifstream(data / "summary.txt").rdbuf();
    EXPECT_NE(summary.str().find("autoplay: launches 30, "), std::string::npos) << summary.str();
    // Both servers answer for the one store: the game agrees with either to the cent.
    EXPECT_EQ(second.SharedAccount(device), DevServer::ClientAccount(data));
    EXPECT_EQ(first.SharedAccount(device), DevServer::ClientAccount(data));
    EXPECT_EQ(first.Admin("GET", "/admin/ledger/check")["ok"], true);
    fs::remove_all(data);
}

} // namespace
