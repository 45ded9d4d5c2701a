/*
 * Passes each SDK parameter to the static host method of the same name through one shared helper,
 * which looks the host up on every call. Nothing is stored here, so the order of the calls is up
 * to the caller.
 */
#include "analytics/SdkAllAndroid.h"

#include "platform/HostApp.h"

namespace
{
void CallStatic(const char *method, std::vector<platform::HostValue> args)
{
    platform::HostApp *host = platform::HostApp::Current();
    if (host == nullptr)
    {
        // Throwing, rather than skipping the call, lets SdkAll::Start stop at the first parameter;
        // the text names the target, for example "sdkall.Constant.setChannel".
        throw platform::HostError(std::string("no host application for ") + SdkAllAndroid::kHostClass + "." + method);
    }
    host->CallStatic(SdkAllAndroid::kHostClass, method, args);
}
} // namespace

void SdkAllAndroid::setWxAppId(const std::string &value)
{
    CallStatic("setWxAppId", {value});
}
void SdkAllAndroid::setUmengId(const std::string &value)
{
    CallStatic("setUmengId", {value});
}
void SdkAllAndroid::setChannel(const std::string &value)
{
    CallStatic("setChannel", {value});
}
void SdkAllAndroid::setIsChannel(const std::string &value)
{
    CallStatic("setIsChannel", {value});
}
void SdkAllAndroid::setApplicationId(const std::string &value)
{
    CallStatic("setApplicationId", {value});
}
void SdkAllAndroid::setVersionCode(const std::string &value)
{
    CallStatic("setVersionCode", {value});
}
void SdkAllAndroid::setVersionName(const std::string &value)
{
    CallStatic("setVersionName", {value});
}
void SdkAllAndroid::initAllSdk()
{
    CallStatic("initAllSdk", {});
}
