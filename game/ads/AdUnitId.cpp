/*
 * Looks up each ad identifier in the current settings on every call, through one helper. Nothing
 * is cached here, whereas an ad wrapper keeps the `adId` string it was built with.
 */
#include "ads/AdUnitId.h"

#include "base/Settings.h"

namespace
{
std::string Setting(const char *field)
{
    return base::Settings::Current().GetOr(field);
}
} // namespace

std::string AdUnitId::AD_ID_INTERSTITIAL()
{
    return Setting("ads.interstitial_id");
}

std::string AdUnitId::AD_ID_REWARD()
{
    return Setting("ads.reward_id");
}

std::string AdUnitId::AD_ID_BANNER()
{
    return Setting("ads.banner_id");
}

std::string AdUnitId::AD_ID_NATIVE()
{
    return Setting("ads.native_id");
}

std::string AdUnitId::APP_ID()
{
    return Setting("ads.app_id");
}

std::string AdUnitId::APP_KEY()
{
    return Setting("ads.app_key");
}
