#pragma once

#include <cstdint>
#include <string>

namespace platform
{

/// What the ad network tells about one impression: the unit, the network that filled it, and the
/// revenue it reports.
struct AdCallbackInfo
{
    std::string adunitId;
    std::string adunitFormat;
    std::string currency;
    double publisherRevenue = 0.0;
    std::int32_t networkFirmId = 0;
    std::string networkPlacementId;
    std::int32_t adsourceIndex = 0;
    std::string precision;
    std::string adsourceId;
    /// The impression's id.
    std::string showId;
    std::int32_t segmentId = 0;
};

} // namespace platform
