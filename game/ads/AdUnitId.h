#pragma once

#include <string>

/// The ad network's identifiers, from the settings ("ads.*"): the application id and key and the
/// placement id of each format. Empty when unset: loads of that placement are then skipped.
class AdUnitId
{
  public:
    static std::string AD_ID_INTERSTITIAL();
    static std::string AD_ID_REWARD();
    static std::string AD_ID_BANNER();
    static std::string AD_ID_NATIVE();
    static std::string APP_ID();
    /// A secret: never logged.
    static std::string APP_KEY();
    static constexpr bool AD_DEBUG = false;
};
