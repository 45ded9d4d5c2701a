#pragma once

#include "ads/AdWrap.h"
#include "platform/AdNetwork.h"

#include <atomic>
#include <memory>
#include <string>

/// The banner of one placement: a strip across the bottom of the screen, as wide as the screen and
/// 150 pixels high on a 1080-pixel-wide screen (scaled with the screen), that the network refreshes by
/// itself once shown. While it shows, the screen keeps a band of its height free of the game, so that
/// no control of any screen lies under it.
class TopBannerAd final : public AdWrap, public platform::BannerListener
{
  public:
    static constexpr const char *kTag = "TopBannerAd";
    /// Reference units: pixels on a 1080 × 1920 screen.
    static constexpr int kHeight = 150;

    /// The banner's height in pixels on the current screen.
    static int HeightPixels();

    /// A wrapper of `adId`, registered as the ad network's banner listener.
    static std::shared_ptr<TopBannerAd> Create(std::string adId);

    void loadAd() override;
    /// Shows the loaded banner at the bottom.
    void showAd() override;
    bool isAdReady() override;

    void OnBannerLoaded(const std::string &placement) override;
    void OnBannerLoadFailed(const std::string &placement, const platform::AdError &error) override;
    void OnBannerShow(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnBannerClicked(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnBannerAutoRefreshed(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnBannerAutoRefreshFailed(const std::string &placement, const platform::AdError &error) override;
    void OnBannerClose(const std::string &placement, const platform::AdCallbackInfo &info) override;

    const std::string adId;
    std::atomic<bool> isLoaded{false};

  private:
    explicit TopBannerAd(std::string id) : adId(std::move(id))
    {
    }
};
