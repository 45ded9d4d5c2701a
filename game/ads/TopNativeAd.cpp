/*
 * Loads a native ad and shows it as a card built from separately placed parts. Layout works in
 * canvas units and gives screen pixels; showNativeAd creates a view from it, renders the ad into
 * that view and keeps it in mNativeAdView until removeAd cleans it up. Load answers arrive on the
 * ad thread and end the load through isLoading, whereas work on the view started by the close
 * button is posted to the main thread.
 */
#include "ads/TopNativeAd.h"

#include "ads/ThreadManager.h"
#include "analytics/StatisticConstant.h"
#include "analytics/StatisticUtil.h"
#include "core/LogUtil.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace
{

platform::NativeAdElement Element(int x, int y, int width, int height, int textSize = 17,
                                  const char *textColor = "#000000", const char *background = "#ffffff")
{
    // The result takes the background before the text colour, the reverse of the parameters; both
    // are strings, so a swap would still compile.
    return {x, y, width, height, background, textColor, textSize};
}

} // namespace

std::shared_ptr<TopNativeAd> TopNativeAd::Create(std::string adId)
{
    // This shared_ptr is also what weak_from_this in OnNativeCloseButton relies on; the private
    // constructor keeps Create the one way to build a wrapper.
    std::shared_ptr<TopNativeAd> ad(new TopNativeAd(std::move(adId)));
    if (auto network = platform::AdNetwork::Current())
    {
        network->SetNativeListener(ad);
    }
    return ad;
}

platform::NativeAdLayout TopNativeAd::Layout(int height, float scale, engine::Vec2 centre)
{
    // Each value is rounded on its own: at scale 2/3 a width of 140 units becomes 93 pixels.
    const auto px = [scale](float units) { return static_cast<int>(std::lround(units * scale)); };
    // In canvas units, the card's top-left corner the origin: the picture beside the icon, then the
    // title, the text and the call-to-action in rows, all inside the card's height.
    const auto part = [&](float x, float y, float w, float h, int textSize, const char *textColor = "#000000",
                          const char *background = "#ffffff")
    { return Element(px(x), px(y), px(w), px(h), textSize, textColor, background); };
    const float halfHeight = static_cast<float>(kCardHeight) / 2.0f;
    // The furthest the card's centre may move before an edge leaves the canvas: 960 - 278 = 682
    // units. It must not be negative, as std::clamp needs its lower bound at or below the upper,
    // so the card may not be taller than the canvas.
    const float limit = engine::Screen::kReferenceHeight / 2.0f - halfHeight;
    // Off the canvas the card would sit under whatever the screen keeps there (the banner).
    const float up = std::clamp(static_cast<float>(height), -limit, limit);
    const int width = px(static_cast<float>(kCardWidth));
    const int cardHeight = px(static_cast<float>(kCardHeight));
    platform::NativeAdLayout layout;
    // Screen y grows downwards, so moving up subtracts. At scale 1 with the centre at (540, 960),
    // height 0 puts the top-left corner at (92, 682); height 1000 is clamped to 682 and puts the
    // top at 0.
    layout.card = Element(static_cast<int>(std::lround(centre.x)) - width / 2,
                          static_cast<int>(std::lround(centre.y - up * scale)) - cardHeight / 2, width, cardHeight);
    layout.adLogo = part(0, 0, 90, 50, 12);
    layout.appIcon = part(20, 70, 140, 140, 17);
    // The icon ends at x 160 and the picture runs from 180 to 880 within the 896 width; its
    // bottom, 316, leaves 14 units before the title.
    layout.mainImage = part(180, 16, 700, 300, 17);
    layout.title = part(20, 330, 856, 70, 15);
    layout.description = part(20, 400, 856, 60, 11, "#777777");
    // Centred by its numbers, 248 + 400 + 248 = 896, and ending at 544 of 556; a change of card
    // size means working these out again.
    layout.callToAction = part(248, 468, 400, 76, 15, "#ffffff", "#ff21bcab");
    return layout;
}

void TopNativeAd::loadAd()
{
    auto network = platform::AdNetwork::Current();
    if (network == nullptr || adId.empty() || isLoading || isAdReady())
    {
        return;
    }
    network->SetNativeLocalExtras(adId, {{"gdtad_width", "-1"},
                                         {"gdtad_height", "-1"},
                                         {"tt_image_width", std::to_string(adWidth)},
                                         {"tt_image_height", std::to_string(adHeight)}});
    LogUtil::D(kTag, "load native ad>>>" + adId);
    // Set before the request, because the answer comes on another thread: set afterwards, it could
    // overwrite the answer's reset and block every later load.
    isLoading = true;
    network->LoadNative(adId, {});
}

void TopNativeAd::showAd()
{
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
    // The canvas origin is its centre, so (0, 0) maps to the screen pixel the card is measured
    // from. Scale and centre are read at each show, and a card already up does not follow a later
    // change of screen size.
    mNativeAdView = network->CreateNativeView(
        Layout(height, engine::Screen::GetScale(), engine::Screen::CanvasToScreen({0.0f, 0.0f})));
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
        // Dropped even when the network is gone, so a second call finds nothing to clean.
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
    LogUtil::D(kTag, "onAdCloseButtonClick:" + placement);
    // The network leaves the card to the game; its close button must take it away. Called on the ad
    // network's thread: the view belongs to the main thread.
    ThreadManager::Post(
        [self = weak_from_this()]
        {
            // The wrapper may be destroyed while this waits in the queue; the weak pointer then
            // yields null and nothing is touched.
            if (const auto ad = self.lock())
            {
                ad->removeAd();
            }
        });
}
