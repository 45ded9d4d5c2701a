#pragma once

#include <string>

/// The game server's constants. The roots, the product key and the application ids are settings.
class HttpConstant
{
  public:
    /// The test server's root ("server.debug_url").
    static std::string DEBUG_URL();
    /// The production server's root ("server.release_url").
    static std::string RELEASE_URL();
    /// The product key, a path segment of the configuration and update addresses ("server.base_key").
    static std::string BASE_KEY();
    static constexpr const char *KEY_CONFIG = "config";
    static constexpr const char *KEY_UPDATE = "update";
    /// The application id of the OPPO report ("server.application_id").
    static std::string APPLICATION_ID();
    /// The OPPO activation-upload address ("server.oppo_url").
    static std::string OPPO_URL();
};
