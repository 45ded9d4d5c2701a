#pragma once

#include <cstdint>
#include <string>

namespace base
{

/// The server-to-server message an ad network sends the game's server when a rewarded video was
/// watched to its reward: who watched it, a transaction id unique to that view, the placement, the
/// time, and an HMAC-SHA256 over those under the secret the network and the server share.
struct RewardCallback
{
    std::string userId;
    std::string transactionId;
    std::string placement;
    std::int64_t time = 0;
    std::string signature;

    /// The text the signature covers.
    std::string Canonical() const
    {
        return "user_id=" + userId + "&transaction_id=" + transactionId + "&placement=" + placement +
               "&time=" + std::to_string(time);
    }
};

} // namespace base
