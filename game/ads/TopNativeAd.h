#pragma once

#include "ads/NativeAdWrap.h"
#include "engine/Math.h"
#include "platform/AdNetwork.h"

#include <atomic>
#include <memory>
#include <string>

/// The native ad of one placement, shown as a card in the middle of the screen (under a dialog's ad
/// backdrop). The card and its view belong to the main thread.
class TopNativeAd final : public NativeAdWrap,
                          public platform::NativeListener,
                          public std::enable_shared_from_this<TopNativeAd>
{
  public:
    static constexpr const char *kTag = "TopNativeAd";

    /// A wrapper of `adId`, registered as the ad network's native listener.
    static std::shared_ptr<TopNativeAd> Create(std::string adId);

    /// The card for `height` (canvas units above the canvas centre), in screen pixels, for a canvas
    /// of `scale` pixels per unit whose centre is at the screen pixel `centre`. The card and its parts
    /// are laid out in canvas units and scaled with the canvas; it stays on the canvas.
    static platform::NativeAdLayout Layout(int height, float scale, engine::Vec2 centre);

    void loadAd() override;
    void showAd() override;
    bool isAdReady() override;
    void showNativeAd(int height) override;
    void removeAd() override;

    void OnNativeLoaded(const std::string &placement) override;
    void OnNativeLoadFailed(const std::string &placement, const platform::AdError &error) override;
    void OnNativeShow(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnNativeClicked(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnNativeVideoStart(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnNativeVideoEnd(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnNativeVideoProgress(const std::string &placement, int percent) override;
    void OnNativeCloseButton(const std::string &placement, const platform::AdCallbackInfo &info) override;

    const std::string adId;
    /// The view of the card on the screen; null while none is shown.
    std::shared_ptr<platform::NativeAdView> mNativeAdView;
    std::atomic<bool> isLoading{false};
    /// The card's size in canvas units: 0.83 of the canvas wide, 0.29 high.
    static constexpr int kCardWidth = 896;
    static constexpr int kCardHeight = 556;
    /// The image size the creatives are fitted to.
    static constexpr int adWidth = 896;
    static constexpr int adHeight = 558;

  private:
    explicit TopNativeAd(std::string id) : adId(std::move(id))
    {
    }
};
