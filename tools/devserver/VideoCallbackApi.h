#pragma once

#include "Service.h"

#include <optional>

namespace devserver
{

/// The ad network's server-to-server reward callback: a rewarded video watched to its reward, signed
/// with HMAC-SHA256 under the secret the network and this server share. A good callback confirms one
/// video to the account it names; a bad signature, a repeated transaction id, an unknown account or a
/// stale time confirms nothing. Plain JSON both ways; routed by the end of the path ("/adnet/reward").
class VideoCallbackApi
{
  public:
    explicit VideoCallbackApi(Service &service) : m_service(service)
    {
    }

    /// The reply, or nothing when the path is not the callback's.
    std::optional<Reply> Handle(const Request &request);

  private:
    Reply Refuse(int status, std::int64_t userId, const Request &request, const std::string &claimed,
                 const std::string &reason);

    Service &m_service;
};

} // namespace devserver
