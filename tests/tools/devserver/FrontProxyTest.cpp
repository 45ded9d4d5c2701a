#include "LoadGenerator.h"
#include "engine/Device.h"
#include "support/DevServer.h"
#include "support/EngineTest.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{

namespace fs = std::filesystem;
using testing_support::DevServer;

const fs::path kDeploy = fs::path(MORVESSA_ASSET_DIR).parent_path() / "tools" / "devserver" / "deploy";

/// Waits (at most two minutes) for a child process; its exit status, or -1.
int WaitFor(pid_t pid)
{
    int status = 0;
    for (int i = 0; i < 12000; ++i)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

/// A program's path: PATH first, then the system directories a non-root PATH may lack (nginx is in /usr/sbin).
std::string Which(const std::string &name)
{
    std::string dirs = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    dirs += ":/usr/sbin:/usr/bin:/sbin:/bin";
    std::stringstream list(dirs);
    std::string dir;
    while (std::getline(list, dir, ':'))
    {
        if (!dir.empty() && access((fs::path(dir) / name).c_str(), X_OK) == 0)
        {
            return (fs::path(dir) / name).string();
        }
    }
    return name;
}

int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool Accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

/// The shipped nginx configuration in front of `servers`, with a certificate made for this run (its
/// own CA), listening on a free loopback port; stopped when it goes.
class FrontProxy
{
  public:
    explicit FrontProxy(const std::vector<const DevServer *> &servers)
        : m_dir(testing_support::MakeTempDir("morvessa-proxy-")), m_port(FreePort())
    {
        const std::string cert = (m_dir / "cert.pem").string();
        const std::string key = (m_dir / "key.pem").string();
        EXPECT_EQ(WaitFor(testing_support::Spawn({Which("openssl"), "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                                  "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                                                  "-addext", "subjectAltName=IP:127.0.0.1"},
                                                 {}, m_dir / "openssl.txt")),
                  0);
        std::vector<std::string> render = {(kDeploy / "render-nginx-conf").string(), m_dir.string(),
                                           "127.0.0.1:" + std::to_string(m_port), cert, key};
        for (const DevServer *server : servers)
        {
            render.push_back("127.0.0.1:" + std::to_string(server->Port()));
        }
        // The tests play from one address far faster than a person: the per-address limits are raised.
        EXPECT_EQ(WaitFor(testing_support::Spawn(render,
                                                 {"MVS_RATE=5000r/s", "MVS_BURST=5000",
                                                  "MVS_CONNECTIONS_PER_ADDRESS=512", "MVS_WORKER_CONNECTIONS=2048"},
                                                 m_dir / "nginx.conf")),
                  0);
        m_pid = testing_support::Spawn(
            {Which("nginx"), "-p", m_dir.string(), "-c", (m_dir / "nginx.conf").string(), "-g", "daemon off;"}, {},
            m_dir / "nginx.out");
        for (int i = 0; i < 1000 && !Accepts(m_port); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(Accepts(m_port)) << "nginx did not start";
    }
    ~FrontProxy()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            WaitFor(m_pid);
        }
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Root() const
    {
        return "https://127.0.0.1:" + std::to_string(m_port);
    }
    std::string CaFile() const
    {
        return (m_dir / "cert.pem").string();
    }

  private:
    fs::path m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
};

loadgen::LoadGenerator::Result Play(const FrontProxy &proxy, const std::string &caFile, const std::string &prefix)
{
    std::string error;
    const auto settings = base::Settings::Load({DevServer::SettingsFile(), {}, nullptr, {}}, error);
    loadgen::LoadGenerator::Options o;
    o.roots = {proxy.Root()};
    o.caFile = caFile;
    o.key = settings->GetOr("cipher.key");
    o.iv = settings->GetOr("cipher.iv");
    o.baseKey = settings->GetOr("server.base_key");
    o.packageName = settings->GetOr("server.pkg_name");
    o.players = 8;
    o.seconds = 1.5;
    o.devicePrefix = prefix;
    return loadgen::LoadGenerator(o).Run();
}

// Two servers on one store (PostgreSQL under scripts/with-postgres) behind the shipped nginx
// configuration: the protocol's paths over TLS, verified against the run's own CA, and a bot's game.
TEST(FrontProxyTest, TwoServersBehindNginxPlayTheProtocolAndABotGameOverTls)
{
    const std::vector<std::string> trusted = {"--trusted-proxy", "127.0.0.1"};
    DevServer first({}, trusted);
    DevServer second(first, {}, trusted);
    FrontProxy proxy({&first, &second});

    const auto played = Play(proxy, proxy.CaFile(), "proxied");
    EXPECT_EQ(played.all.errors, 0) << loadgen::LoadGenerator::Format(played);
    EXPECT_EQ(played.playersServed, 8);
    for (const char *path : {"sign-in", "config", "time", "balance", "lottery", "days", "withdrawals", "sync"})
    {
        EXPECT_NE(played.Find(path), nullptr) << path;
    }
    // Without the CA the certificate does not verify: nothing is sent in the clear or to a stranger.
    const auto unverified = Play(proxy, (proxy.CaFile() + ".missing"), "unverified");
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
