#pragma once

#include "core/SingletonGetMono.h"

#include <string>

/// Talks to web services other than the game server: WeChat's OAuth service (a sign-in code becomes
/// an open id and token for binding the account) and the activation reports of the Tencent and OPPO
/// advertising platforms. Each has its own small request; none is retried. Its three operations are
/// entry points of the host application, which reaches them on the node "OtherHttpClient".
class OtherHttpClient : public SingletonGetMono<OtherHttpClient>
{
  public:
    /// WeChat application id and secret (settings).
    std::string wxid;
    std::string wxsecret;

    /// Exchanges a WeChat sign-in code and binds the account with the answer. A code that is not
    /// made of letters, digits, "_" and "-" is refused.
    void getToken(const std::string &code);
    /// The Tencent advertising user-action upload (one app start).
    void sendCL();
    /// The OPPO activation upload, signed with the salted MD5 of the exact body sent.
    void sendOppo();

  protected:
    void Awake() override;
};
