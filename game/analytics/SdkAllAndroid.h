#pragma once

#include <string>

/// Hands the SDK parameters to the host: static methods of the host class "sdkall.Constant". These
/// calls do not catch: without a host they throw platform::HostError.
class SdkAllAndroid
{
  public:
    static constexpr const char *kHostClass = "sdkall.Constant";

    static void setWxAppId(const std::string &value);
    static void setUmengId(const std::string &value);
    static void setChannel(const std::string &value);
    static void setIsChannel(const std::string &value);
    static void setApplicationId(const std::string &value);
    static void setVersionCode(const std::string &value);
    static void setVersionName(const std::string &value);
    /// The host starts its SDKs with the parameters passed so far.
    static void initAllSdk();
};
