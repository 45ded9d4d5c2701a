#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform
{

/// The attribution SDK: named events with a map of texts. Implementations are safe to call from
/// any thread, drop an event without a name, and never let a failure of their own escape.
class AttributionSdk
{
  public:
    using Values = std::map<std::string, std::string>;

    virtual ~AttributionSdk() = default;

    virtual void TrackEvent(std::string_view event, const Values &values) = 0;

    /// The installed SDK, or null: then nothing is reported.
    static std::shared_ptr<AttributionSdk> Current();
    static void Install(std::shared_ptr<AttributionSdk> sdk);
};

} // namespace platform
