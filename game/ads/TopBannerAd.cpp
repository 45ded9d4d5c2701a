/*
 * Loads and shows one banner placement and passes the network's answers on to the wrapper's
 * callbacks. The order is Create, loadAd, OnBannerLoaded, then showAd; isLoaded links them, set by
 * the answer on the ad thread and read by loadAd and showAd. Nothing in this class clears it after
 * a load, so showAd can be repeated while further loadAd calls request nothing.
 */
#include "ads/TopBannerAd.h"

#include "core/LogUtil.h"
#include "engine/ui/Screen.h"

std::shared_ptr<TopBannerAd> TopBannerAd::Create(std::string adId)
{
    std::shared_ptr<TopBannerAd> ad(new TopBannerAd(std::move(adId)));
    // The network has to be current by now, because the class registers for its answers nowhere
    // else.
    if (auto network = platform::AdNetwork::Current())
    {
        network->SetBannerListener(ad);
    }
    return ad;
}

void TopBannerAd::loadAd()
{
    auto network = platform::AdNetwork::Current();
    if (network == nullptr || adId.empty() || isLoaded)
    {
        return;
    }
    LogUtil::D(kTag, "load banner ad >>>" + adId);
    isLoaded = false;
    network->LoadBanner(adId, engine::Screen::GetWidth(), kHeight);
}

void TopBannerAd::showAd()
{
    if (auto network = platform::AdNetwork::Current(); network != nullptr && isLoaded)
    {
        network->ShowBanner(adId, platform::BannerPosition::Bottom);
    }
}

bool TopBannerAd::isAdReady()
{
    return isLoaded;
}

void TopBannerAd::OnBannerLoaded(const std::string &placement)
{
    // Set before LoadAnswered, so that an onAdLoadSuccess handler that calls showAd already finds
    // the banner loaded.
    isLoaded = true;
    LoadAnswered(kTag, "onBannerLoaded", placement, nullptr);
}

void TopBannerAd::OnBannerLoadFailed(const std::string &placement, const platform::AdError &error)
{
    // The null argument stands for the loading flag, which this format does not keep; passing the
    // error selects onAdLoadError.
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
    onAdLoadClose(placement);
}
