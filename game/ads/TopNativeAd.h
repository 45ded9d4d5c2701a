#pragma once

#include "ads/NativeAdWrap.h"
#include "platform/AdNetwork.h"

#include <atomic>
#include <memory>
#include <string>

/// The native ad of one placement, shown as a card in the middle of the screen (under a dialog's ad
/// backdrop). The card and its view belong to the main thread.
class TopNativeAd final : public NativeAdWrap, public platform::NativeListener
{
  public:
    static constexpr const char *kTag = "TopNativeAd";

    /// A wrapper of `adId`, registered as the ad network's native listener.
    static std::shared_ptr<TopNativeAd> Create(std::string adId);

    /// The card for `height` (design units above the centre of a 1920-unit-high screen) on a screen
    /// of `sw` × `sh` pixels.
    static platform::NativeAdLayout Layout(int height, int sw, int sh);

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
    static constexpr float adWidthR = 0.83f;
    static constexpr float adHeightR = 0.29f;
    /// The image size the creatives are fitted to.
    static constexpr int adWidth = 896;
    static constexpr int adHeight = 558;

  private:
    explicit TopNativeAd(std::string id) : adId(std::move(id))
    {
    }
};
