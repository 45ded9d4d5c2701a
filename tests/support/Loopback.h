#pragma once

#include <string>

namespace testing_support
{

/// A loopback port that accepts connections and never answers: a server that hangs.
class BlackHole
{
  public:
    BlackHole();
    ~BlackHole();
    BlackHole(const BlackHole &) = delete;
    BlackHole &operator=(const BlackHole &) = delete;

    /// "http://127.0.0.1:PORT".
    std::string BaseUrl() const;

  private:
    int m_fd = -1;
    int m_port = 0;
};

/// The root of a loopback port where nothing listens: a server that is down.
std::string ClosedPortUrl();

} // namespace testing_support
