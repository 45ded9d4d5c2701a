#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace platform
{

/// The analytics SDK: events with properties, super properties attached to every event, user
/// properties and the account login. Implementations are safe to call from any thread, drop an
/// event without a name, and never let a failure of their own escape.
class AnalyticsSdk
{
  public:
    using Properties = nlohmann::ordered_json;

    virtual ~AnalyticsSdk() = default;

    virtual void Track(std::string_view event, const Properties &properties) = 0;
    /// Replaces the super properties.
    virtual void SetSuperProperties(const Properties &properties) = 0;
    virtual void UserSet(const Properties &properties) = 0;
    virtual void UserSetOnce(const Properties &properties) = 0;
    /// Adds numeric values to user properties of the project `appId`.
    virtual void UserAdd(const Properties &properties, std::string_view appId) = 0;
    virtual void Login(std::string_view accountId) = 0;
    /// "" until the SDK has one.
    virtual std::string GetDistinctId() = 0;
    virtual std::string GetDeviceId() = 0;

    /// The installed SDK, or null: then nothing is reported.
    static std::shared_ptr<AnalyticsSdk> Current();
    static void Install(std::shared_ptr<AnalyticsSdk> sdk);
};

} // namespace platform
