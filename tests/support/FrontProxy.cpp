/*
 * Puts a real nginx with TLS in front of given servers by running three programs in turn: openssl
 * makes the certificate, the deploy script prints the configuration, and nginx serves with both.
 * Each child is started by Start with its output in a file of the scratch directory, and that text
 * goes into the exception when a step fails. WaitFor reaps them, and Stop ends nginx before it
 * deletes the directory.
 */
#include "support/FrontProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace testing_support
{

namespace
{

namespace fs = std::filesystem;

const fs::path kDeploy = fs::path(MORVESSA_ASSET_DIR).parent_path() / "tools" / "devserver" / "deploy";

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
    // posix_spawn does not search PATH, so a bare name is looked up in the current directory only,
    // and Start normally throws with that name in its message.
    return name;
}

/// Starts `args` with the environment plus `extraEnv`, standard output (and error) into `out`.
pid_t Start(std::vector<std::string> args, const std::vector<std::string> &extraEnv, const fs::path &out)
{
    std::vector<std::string> env(extraEnv);
    for (char **e = environ; *e != nullptr; ++e)
    {
        env.emplace_back(*e);
    }
    // argv and envp point into the strings of args and env, so neither vector may change until
    // posix_spawn has returned.
    std::vector<char *> argv;
    for (auto &arg : args)
    {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (auto &entry : env)
    {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file must be opened as descriptor 1 before 1 is duplicated onto 2; both streams then
    // share one file offset and do not overwrite each other.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
    {
        throw std::runtime_error("cannot start " + args[0]);
    }
    return pid;
}

std::string Text(const fs::path &file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Run(const std::vector<std::string> &args, const std::vector<std::string> &extraEnv, const fs::path &out)
{
    if (WaitFor(Start(args, extraEnv, out)) != 0)
    {
        throw std::runtime_error(args[0] + " failed: " + Text(out));
    }
}

// Binds to port 0, so that the kernel picks a free port, and reads the choice back with
// getsockname. The socket is closed again so that nginx can bind the port itself.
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

fs::path ScratchDir()
{
    std::random_device random;
    for (;;)
    {
        auto dir = fs::temp_directory_path() / ("morvessa-proxy-" + std::to_string(random()));
        if (fs::create_directory(dir))
        {
            return dir;
        }
    }
}

} // namespace

int WaitFor(pid_t pid)
{
    int status = 0;
    // 12000 polls 10 ms apart make the two minutes. A child ended by a signal has no exit status
    // and gives -1 too.
    for (int i = 0; i < 12000; ++i)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    // SIGKILL cannot be ignored, so this blocking wait ends soon and leaves no zombie.
    waitpid(pid, &status, 0);
    return -1;
}

FrontProxy::FrontProxy(const std::vector<std::string> &upstreams, const std::vector<std::string> &limits)
    : m_dir(ScratchDir()), m_port(FreePort())
{
    try
    {
        const std::string cert = (m_dir / "cert.pem").string();
        const std::string key = (m_dir / "key.pem").string();
        // The address stands in subjectAltName because clients match an IP address there; -nodes
        // leaves the key without a passphrase, which nginx would otherwise ask for.
        Run({Which("openssl"), "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
             "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
            {}, m_dir / "openssl.txt");
        std::vector<std::string> render = {(kDeploy / "render-nginx-conf").string(), m_dir.string(),
                                           "127.0.0.1:" + std::to_string(m_port), cert, key};
        render.insert(render.end(), upstreams.begin(), upstreams.end());
        // The script's standard output is the configuration itself, hence nginx.conf as the output
        // file.
        Run(render, limits, m_dir / "nginx.conf");
        // "daemon off;" keeps nginx in the foreground, so m_pid is the master process that Stop
        // must signal and not a launcher that exits at once.
        m_pid =
            Start({Which("nginx"), "-p", m_dir.string(), "-c", (m_dir / "nginx.conf").string(), "-g", "daemon off;"},
                  {}, m_dir / "nginx.out");
        for (int i = 0; i < 1000 && !Accepts(m_port); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The loop also ends after 1000 tries (about 10 s of pauses), so one more connection tells
        // success from timeout.
        if (!Accepts(m_port))
        {
            throw std::runtime_error("nginx did not start: " + Text(m_dir / "nginx.out") + Text(m_dir / "error.log"));
        }
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so the cleanup happens here. The
        // exception already holds the log text, which therefore outlives the files.
        Stop();
        throw;
    }
}

FrontProxy::~FrontProxy()
{
    Stop();
}

void FrontProxy::Stop()
{
    // Without this check a proxy whose nginx never started would call kill with -1, which signals
    // every process the user may signal.
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        WaitFor(m_pid);
        m_pid = -1;
    }
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

std::string FrontProxy::Root() const
{
    return "https://127.0.0.1:" + std::to_string(m_port);
}

std::string FrontProxy::CaFile() const
{
    return (m_dir / "cert.pem").string();
}

} // namespace testing_support
