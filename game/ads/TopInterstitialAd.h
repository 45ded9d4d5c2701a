/*
 * Declares a wrapper that is at once the game's handle on an interstitial and the network's
 * listener for it. The game calls loadAd and showAd; the network answers through the On methods,
 * which feed the callback fields inherited from AdWrap.
 */
#pragma once

#include "ads/AdWrap.h"
#include "platform/AdNetwork.h"

#include <atomic>
#include <memory>
#include <string>

/// The interstitial of one placement.
class TopInterstitialAd final : public AdWrap, public platform::InterstitialListener
{
  public:
    static constexpr const char *kTag = "TopInterstitialAd";

    /// A wrapper of `adId`, registered as the ad network's interstitial listener.
    static std::shared_ptr<TopInterstitialAd> Create(std::string adId);

    // Does nothing without a network, with an empty id or while isLoading is set.
    void loadAd() override;
    void showAd() override;
    bool isAdReady() override;

    void OnInterstitialLoaded(const std::string &placement) override;
    void OnInterstitialLoadFailed(const std::string &placement, const platform::AdError &error) override;
    void OnInterstitialShow(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnInterstitialShowFailed(const std::string &placement, const platform::AdError &error,
                                  const platform::AdCallbackInfo &info) override;
    void OnInterstitialClosed(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnInterstitialClicked(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnInterstitialVideoStart(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnInterstitialVideoEnd(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnInterstitialVideoFailed(const std::string &placement, const platform::AdError &error,
                                   const platform::AdCallbackInfo &info) override;

    // Fixed for the wrapper's lifetime, so both threads can read it without a lock.
    const std::string adId;
    // True from a request until its success or failure; atomic because loadAd sets it and the
    // answer clears it on the ad thread.
    std::atomic<bool> isLoading{false};

  private:
    // Private, so that instances come from Create, which also registers them.
    explicit TopInterstitialAd(std::string id) : adId(std::move(id))
    {
    }
};
