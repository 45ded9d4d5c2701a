/*
 * Forwards game events and questions to named methods of the host's activity. Everything goes
 * through Call, which turns a missing host or an exception into an empty result, so senders carry
 * on and the questions answer false or an empty string. The one state kept is the set of methods
 * already reported as having no host.
 */
#include "analytics/AndroidSend.h"

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/AnalyticsSdk.h"
#include "platform/HostApp.h"

#include <algorithm>
#include <set>

using platform::HostValue;

namespace
{

// Has no lock, so the calls that reach it must come from one thread, the main thread to which
// TopVideoAd posts its sends.
std::set<std::string, std::less<>> &ReportedMissingHost()
{
    static std::set<std::string, std::less<>> methods;
    return methods;
}

/// Calls `method` on the host's activity; nothing when the call failed (already logged).
std::optional<HostValue> Call(const char *method, std::vector<HostValue> args = {})
{
    platform::HostApp *host = platform::HostApp::Current();
    if (host == nullptr)
    {
        // Without a host every call fails the same way; say so once per method, not on every event.
        if (ReportedMissingHost().insert(method).second)
        {
            engine::Log::Info(std::string("AndroidSend ") + method + ": no host application");
        }
        return std::nullopt;
    }
    // An exception from the host must not unwind into game code that merely reports an event; it
    // is logged, and the caller gets the same empty result as without a host.
    try
    {
        return host->CallActivity(method, args);
    }
    catch (const std::exception &error)
    {
        engine::Log::Warning(std::string("AndroidSend ") + method + ": " + error.what());
    }
    catch (...)
    {
        engine::Log::Warning(std::string("AndroidSend ") + method + ": the host failed");
    }
    return std::nullopt;
}

bool AsBool(const std::optional<HostValue> &value)
{
    // False for a failed call and also for an answer of another type: the text "true" does not
    // count as true.
    const bool *flag = value ? std::get_if<bool>(&*value) : nullptr;
    return flag != nullptr && *flag;
}

} // namespace

std::string AndroidSend::getNative(const std::string &key)
{
    // A failed call, an answer that is not text and an empty text all give an empty string, so
    // callers cannot tell them apart.
    const auto value = Call("getNativeValue", {key});
    const std::string *text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text != nullptr ? *text : std::string();
}

bool AndroidSend::isTaoBao()
{
    return AsBool(Call("isTaoBao"));
}

void AndroidSend::send(const std::string &msg)
{
    Call("sendMsg", {msg});
}

void AndroidSend::sendValua(const std::string &msg, const std::string &Key, const std::string &valua)
{
    Call("sendMsgvalua", {msg, Key, valua});
}

void AndroidSend::sendGDT()
{
    Call("senGDT");
}

void AndroidSend::sendToutiao(const std::string &name, std::int32_t valua)
{
    // The quoted string is the host's method name and need not resemble the function's; renaming
    // the function must leave it unchanged.
    Call("Day2Open", {name, valua});
}

void AndroidSend::sendWithUserId(const std::string &msg)
{
    std::string userId;
    try
    {
        if (auto sdk = platform::AnalyticsSdk::Current())
        {
            userId = sdk->GetDistinctId();
        }
    }
    catch (const std::exception &error)
    {
        engine::Log::Warning(std::string("AndroidSend sendMsgWithUserId: no distinct id: ") + error.what());
    }
    // Covers a missing SDK, a thrown error and an empty id alike. The device identifier needs the
    // engine's data directory, so without an engine the message goes out with an empty id.
    if (userId.empty() && engine::Engine::Exists())
    {
        userId = engine::Device::GetDeviceUniqueIdentifier(engine::Engine::Get().GetDataDir());
    }
    Call("sendMsgWithUserId", {userId, msg});
}

void AndroidSend::WxLogin()
{
    Call("loginWx");
}

void AndroidSend::onEventRegister(const std::string &registerWay, bool issucceed)
{
    Call("onEventRegister", {registerWay, issucceed});
}

void AndroidSend::setNotice()
{
    Call("setNotice");
}

void AndroidSend::GetInteractiveTask()
{
    Call("getInteractiveTask");
}

bool AndroidSend::IsAliRead()
{
    return AsBool(Call("isAliRead"));
}

void AndroidSend::OpenAli()
{
    Call("openAli");
}

void AndroidSend::GetQX()
{
    Call("GetQX");
}

void AndroidSend::InstallApk(const std::string &path)
{
    Call("InstallApk", {path});
}

bool AndroidSend::IsAddressSafe(std::string_view value)
{
    // Accepts ASCII letters, digits, '_' and '-' only: "ab_2-c" passes, while "a/b", "a.b" and the
    // empty string do not. The explicit ranges keep the result independent of the locale and
    // reject bytes outside ASCII.
    return !value.empty() && std::all_of(value.begin(), value.end(),
                                         [](char c) {
                                             return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                                    (c >= '0' && c <= '9') || c == '_' || c == '-';
                                         });
}

void AndroidSend::ResetRunState()
{
    // Lets each method report a missing host once more in the next run.
    ReportedMissingHost().clear();
}
