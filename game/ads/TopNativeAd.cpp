/*
 * Loads one native ad, places it on the screen as a card and takes the card away again. loadAd
 * requests, the network's answer lowers isLoading, showNativeAd builds a view from Layout and
 * renders the ad into it, and removeAd cleans that view. mNativeAdView carries the card from
 * showing to removal, so both belong on the main thread. The remaining callbacks log, and the
 * impression and the click are also passed on.
 */
#include "ads/TopNativeAd.h"

#include "analytics/StatisticConstant.h"
#include "analytics/StatisticUtil.h"
#include "core/LogUtil.h"
#include "engine/ui/Screen.h"

namespace
{

platform::NativeAdElement Element(int x, int y, int width, int height, int textSize = 17,
                                  const char *textColor = "#000000", const char *background = "#ffffff")
{
    // The values are matched by position: background comes before text colour here, the reverse of
    // the parameters. Both are strings, so swapping them would still compile.
    return {x, y, width, height, background, textColor, textSize};
}

} // namespace

std::shared_ptr<TopNativeAd> TopNativeAd::Create(std::string adId)
{
    std::shared_ptr<TopNativeAd> ad(new TopNativeAd(std::move(adId)));
    if (auto network = platform::AdNetwork::Current())
    {
        network->SetNativeListener(ad);
    }
    return ad;
}

platform::NativeAdLayout TopNativeAd::Layout(int height, int sw, int sh)
{
    // The card takes a fixed share of the screen, with fractions cut off: on 1080 × 1920 it is 896
    // wide (from 896.4) and 556 high (from 556.8).
    const int width = static_cast<int>(adWidthR * static_cast<float>(sw));
    const int cardHeight = static_cast<int>(adHeightR * static_cast<float>(sh));
    // The panels pass a height on the 1920-unit design screen; up is positive.
    const int shift = static_cast<int>(static_cast<float>(height) / 1920.0f * static_cast<float>(sh));
    platform::NativeAdLayout layout;
    // Halving the free space centres the card, and subtracting shift moves it up because y grows
    // downwards. On 1080 × 1920 with height 480, x is (1080 - 896) / 2 = 92 and y is (1920 - 556)
    // / 2 - 480 = 202.
    layout.card = Element((sw - width) / 2, (sh - cardHeight) / 2 - shift, width, cardHeight);
    // From here on the sizes are fixed and do not follow sw or sh. They interlock: the icon's
    // width of 180 is where the main image starts, and the title ends at 300 + 150 = 450, where
    // the button starts. Changing one means changing its neighbours.
    layout.adLogo = Element(0, 0, 90, 60);
    layout.appIcon = Element(0, 100, 180, 150);
    layout.mainImage = Element(180, 20, 700, 290);
    layout.title = Element(0, 300, 180, 150, 12);
    layout.description = Element(180, 300, 700, 140, 10, "#777777");
    layout.callToAction = Element(0, 450, 900, 150, 17, "#ffffff", "#ff21bcab");
    return layout;
}

void TopNativeAd::loadAd()
{
    auto network = platform::AdNetwork::Current();
    // A ready ad also stops the request, so an ad that is loaded but not yet shown is kept.
    if (network == nullptr || adId.empty() || isLoading || isAdReady())
    {
        return;
    }
    // Set before LoadNative so that the extras are in place when the request goes out; the image
    // size is passed as text, 896 by 558.
    network->SetNativeLocalExtras(adId, {{"gdtad_width", "-1"},
                                         {"gdtad_height", "-1"},
                                         {"tt_image_width", std::to_string(adWidth)},
                                         {"tt_image_height", std::to_string(adHeight)}});
    LogUtil::D(kTag, "load native ad>>>" + adId);
    isLoading = true;
    network->LoadNative(adId, {});
}

void TopNativeAd::showAd()
{
    // Height 0 gives no shift, which leaves the card in the centre.
    showNativeAd(0);
}

bool TopNativeAd::isAdReady()
{
    auto network = platform::AdNetwork::Current();
    return network != nullptr && !adId.empty() && network->IsNativeReady(adId);
}

void TopNativeAd::showNativeAd(int height)
{
    auto network = platform::AdNetwork::Current();
    if (network == nullptr)
    {
        return;
    }
    // The view is kept because removeAd needs the same one to clean it.
    mNativeAdView = network->CreateNativeView(Layout(height, engine::Screen::GetWidth(), engine::Screen::GetHeight()));
    network->RenderNative(adId, mNativeAdView);
}

void TopNativeAd::removeAd()
{
    auto network = platform::AdNetwork::Current();
    if (mNativeAdView != nullptr && !adId.empty())
    {
        if (network != nullptr)
        {
            network->CleanNativeView(mNativeAdView);
        }
        // Dropped even when the network is gone; a second removeAd then finds null and does
        // nothing.
        mNativeAdView.reset();
    }
}

void TopNativeAd::OnNativeLoaded(const std::string &placement)
{
    LoadAnswered(kTag, "onNativeAdLoaded", placement, &isLoading);
}

void TopNativeAd::OnNativeLoadFailed(const std::string &placement, const platform::AdError &error)
{
    LoadAnswered(kTag, "onNativeAdLoadFail", placement, &isLoading, &error);
}

void TopNativeAd::OnNativeShow(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onAdImpressed:" + placement);
    onAdLoadShow(placement);
    StatisticUtil::sendEvent(StatisticConstant::AD_NATIVE_SHOW);
}

void TopNativeAd::OnNativeClicked(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onAdClicked:" + placement);
    onAdLoadClick(placement);
}

void TopNativeAd::OnNativeVideoStart(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onAdVideoStart:" + placement);
}

void TopNativeAd::OnNativeVideoEnd(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onAdVideoEnd:" + placement);
}

void TopNativeAd::OnNativeVideoProgress(const std::string &placement, int percent)
{
    LogUtil::D(kTag, "onAdVideoProgress:" + placement + " " + std::to_string(percent));
}

void TopNativeAd::OnNativeCloseButton(const std::string &placement, const platform::AdCallbackInfo &)
{
    // The button's click is only logged; the card stays until removeAd is called.
    LogUtil::D(kTag, "onAdCloseButtonClick:" + placement);
}
