#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support
{

/// Waits (at most two minutes) for a child process; its exit status, or -1 (killed after the wait).
int WaitFor(pid_t pid);

/// nginx with the shipped configuration (tools/devserver/deploy: render-nginx-conf) in front of the
/// game servers `upstreams` ("host:port"), with a certificate made for this run (its own CA, for
/// 127.0.0.1), listening on a free loopback port, in a scratch directory; stopped and removed when it
/// goes. `limits`: "MVS_…=value" entries for render-nginx-conf (empty: the production defaults).
/// Throws std::runtime_error when openssl, the script or nginx fails. No test framework inside: the
/// load benchmark uses it too.
class FrontProxy
{
  public:
    FrontProxy(const std::vector<std::string> &upstreams, const std::vector<std::string> &limits);
    ~FrontProxy();
    FrontProxy(const FrontProxy &) = delete;
    FrontProxy &operator=(const FrontProxy &) = delete;

    /// "https://127.0.0.1:PORT".
    std::string Root() const;
    /// The certificate that signs itself: the CA file a client verifies the proxy with.
    std::string CaFile() const;

  private:
    void Stop();

    std::filesystem::path m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
};

} // namespace testing_support
