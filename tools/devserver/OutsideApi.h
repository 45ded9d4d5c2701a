#pragma once

#include "Service.h"

#include <optional>

namespace devserver
{

/// Stand-ins for the outside services the game reports to: WeChat's OAuth code exchange, the
/// Tencent advertising user-action upload and the OPPO activation upload. Each checks what it
/// receives against the settings (ids, secret, token, signature, timestamps, the IMEI), records
/// the report and says in its reply whether it was accepted. Routed by the end of the path so any
/// root on this server works.
class OutsideApi
{
  public:
    explicit OutsideApi(Service &service) : m_service(service)
    {
    }

    /// The reply, or nothing when the path is not one of these services.
    std::optional<Reply> Handle(const Request &request);

  private:
    Reply WeChatToken(const Request &request);
    Reply TencentActions(const Request &request);
    Reply OppoActivation(const Request &request);
    /// Records the report and logs a refusal.
    void Record(const std::string &kind, const std::string &problem);

    Service &m_service;
};

} // namespace devserver
