#pragma once

#include "ads/AdWrap.h"
#include "platform/AdNetwork.h"

#include <atomic>
#include <memory>
#include <string>

/// The rewarded video of one placement. The reward reaches `onAdLoadClose`: on a click on the playing
/// video, or on a close after the video earned it, whichever comes first; a show pays at most once.
class TopVideoAd final : public AdWrap, public platform::RewardedVideoListener
{
  public:
    static constexpr const char *kTag = "TopVideoAd";

    /// A wrapper of `adId`, registered as the ad network's rewarded-video listener.
    static std::shared_ptr<TopVideoAd> Create(std::string adId);

    void loadAd() override;
    void showAd() override;
    bool isAdReady() override;

    void OnRewardedVideoLoaded(const std::string &placement) override;
    void OnRewardedVideoLoadFailed(const std::string &placement, const platform::AdError &error) override;
    void OnRewardedVideoPlayStart(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnRewardedVideoPlayEnd(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnRewardedVideoPlayFailed(const std::string &placement, const platform::AdError &error,
                                   const platform::AdCallbackInfo &info) override;
    void OnRewardedVideoClosed(const std::string &placement, bool rewarded,
                               const platform::AdCallbackInfo &info) override;
    void OnRewardedVideoClicked(const std::string &placement, const platform::AdCallbackInfo &info) override;
    void OnRewardedVideoReward(const std::string &placement, const platform::AdCallbackInfo &info) override;

    const std::string adId;
    std::atomic<bool> isLoading{false};
    std::atomic<bool> isReward{false};

  private:
    explicit TopVideoAd(std::string id) : adId(std::move(id))
    {
    }
};
