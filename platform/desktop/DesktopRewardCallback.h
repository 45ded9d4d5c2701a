#pragma once

#include "base/RewardCallback.h"

#include <deque>
#include <string>

namespace platform
{

/// The desktop ad network's server-to-server reward confirmation: for every rewarded video watched
/// to its reward it posts a signed RewardCallback (JSON) to the game server's callback address, as a
/// real network's servers do. Plain http only (a desktop stand-in on loopback). Used from the
/// network's own thread only; a callback the server did not answer is kept and sent again, first,
/// with the next one.
class DesktopRewardCallback
{
  public:
    /// `url`: "http://host[:port]/path"; `secret`: the key shared with the server. Either empty: off.
    DesktopRewardCallback(std::string url, std::string secret);

    bool Enabled() const
    {
        return !m_url.empty() && !m_secret.empty();
    }
    /// Confirms one rewarded video of `userId` on `placement`, with a fresh transaction id. Blocks until
    /// the server answered (a few seconds at most).
    void Confirm(const std::string &userId, const std::string &placement);
    /// Callbacks the server has not answered yet.
    std::size_t Pending() const
    {
        return m_pending.size();
    }

  private:
    /// The HTTP status of the server's answer, 0 when there was none.
    int Post(const base::RewardCallback &callback) const;

    std::string m_url;
    std::string m_secret;
    std::deque<base::RewardCallback> m_pending;
};

} // namespace platform
