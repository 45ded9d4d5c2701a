/*
 * Runs one banner from request to close: loadAd asks for a strip sized to the current screen, the
 * network's answer sets isLoaded, and showAd needs that flag before it reserves the band and shows
 * the strip. The listener methods pass events on to the callback fields on the ad thread, while
 * releasing the band is posted to the main thread.
 */
#include "ads/TopBannerAd.h"

#include "ads/ThreadManager.h"
#include "core/LogUtil.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<TopBannerAd> TopBannerAd::Create(std::string adId)
{
    std::shared_ptr<TopBannerAd> ad(new TopBannerAd(std::move(adId)));
    if (auto network = platform::AdNetwork::Current())
    {
        network->SetBannerListener(ad);
    }
    return ad;
}

int TopBannerAd::HeightPixels()
{
    // The smaller ratio wins, so the strip fits both ways: 720 × 1280 gives 0.667 and 100 pixels,
    // while 1440 × 1920 gives 1 and 150.
    const float whole = std::min(static_cast<float>(engine::Screen::GetWidth()) / engine::Screen::kReferenceWidth,
                                 static_cast<float>(engine::Screen::GetHeight()) / engine::Screen::kReferenceHeight);
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(kHeight) * whole)));
}

void TopBannerAd::loadAd()
{
    auto network = platform::AdNetwork::Current();
    // A successful load leaves isLoaded set, so later calls stop here; the network refreshes the
    // banner by itself.
    if (network == nullptr || adId.empty() || isLoaded)
    {
        return;
    }
    LogUtil::D(kTag, "load banner ad >>>" + adId);
    isLoaded = false;
    network->LoadBanner(adId, engine::Screen::GetWidth(), HeightPixels());
}

void TopBannerAd::showAd()
{
    if (auto network = platform::AdNetwork::Current(); network != nullptr && isLoaded)
    {
        // The game moves up out of the banner's way before the banner comes.
        engine::Screen::SetBottomBand(static_cast<float>(kHeight));
        network->ShowBanner(adId, platform::BannerPosition::Bottom);
    }
}

bool TopBannerAd::isAdReady()
{
    return isLoaded;
}

void TopBannerAd::OnBannerLoaded(const std::string &placement)
{
    // Set before the answer is passed on, so that an onAdLoadSuccess handler calling showAd finds
    // the banner ready.
    isLoaded = true;
    LoadAnswered(kTag, "onBannerLoaded", placement, nullptr);
}

void TopBannerAd::OnBannerLoadFailed(const std::string &placement, const platform::AdError &error)
{
    // isLoaded stays false after a failed request, so the next loadAd may ask again.
    LoadAnswered(kTag, "onBannerFailed", placement, nullptr, &error);
}

void TopBannerAd::OnBannerShow(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onBannerShow:" + placement);
    onAdLoadShow(placement);
}

void TopBannerAd::OnBannerClicked(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onBannerClicked:" + placement);
    onAdLoadClick(placement);
}

void TopBannerAd::OnBannerAutoRefreshed(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onBannerAutoRefreshed:" + placement);
}

void TopBannerAd::OnBannerAutoRefreshFailed(const std::string &placement, const platform::AdError &error)
{
    LogUtil::D(kTag, "onBannerAutoRefreshFail:" + placement + " code:" + error.code + " msg:" + error.message);
}

void TopBannerAd::OnBannerClose(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onBannerClose:" + placement);
    // Called on the ad network's thread: the screen belongs to the main thread.
    ThreadManager::Post([] { engine::Screen::SetBottomBand(0.0f); });
    onAdLoadClose(placement);
}
