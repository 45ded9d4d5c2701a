#pragma once

#include "ads/AdWrap.h"
#include "ads/NativeAdWrap.h"
#include "core/SingletonGetMono.h"
#include "engine/Signal.h"

#include <functional>
#include <memory>
#include <string>

/// All advertising of the game: starts the ad network, keeps one ad of each format loaded, shows the
/// banner at the bottom, and offers the dialogs interstitials, rewarded videos and native cards.
/// Main thread only; the callbacks that callers pass may run on the ad network's thread (see
/// OnMainThread).
class AdManager : public SingletonGetMono<AdManager>
{
  public:
    static constexpr const char *kTag = "AdManager";
    /// What a rewarded action says when no video is ready (the red packet's skin says the same).
    static constexpr const char *kNoVideoTip = "视频还在准备中，请稍后再试";
    using Callback = std::function<void(const std::string &placement)>;

    /// A callback that hands `work` to the main thread: what every reward that changes the game
    /// passes. `work` should capture handles, so that what was destroyed meanwhile is absent.
    static Callback OnMainThread(std::function<void()> work);

    /// Shows the ready interstitial; `close` runs when it closes. Nothing ready: a load starts and
    /// `close` is never called.
    void showInterstitialAd(Callback close);
    /// Whether a rewarded video is ready; when not, a load starts.
    bool hasRewardAd();
    /// Shows the ready rewarded video; `close` is the reward, paid at most once. Nothing ready: a
    /// load starts and `close` is never called, not even once a video has loaded.
    void showRewardAd(Callback close);
    /// Shows the ready native ad as one card, `height` design units above the screen's centre;
    /// `click` runs when it is clicked. Nothing ready: no card, a load starts.
    void showNativeAd(int height, Callback click = {});
    /// Takes the card away and loads the next one.
    void removeNativeAd();
    /// Gives the network the targeting of later loads: the channel and the count of videos shown
    /// from the fixed-revenue network.
    void updateInitCustomMap();
    /// The signed-in player's server user id ("" before a sign-in), handed to the ad network with every
    /// rewarded load and in the custom map, as SDKs take a user id: the network confirms each rewarded
    /// video to the game server for that id.
    static std::string SignedInUserId();

    void initAd();
    void cacheAd();
    void loadInterstitialAd();
    void loadRewardAd();
    void loadNativeAd();
    void callBackBannerLoadSuccess(const std::string &placement);

    std::shared_ptr<AdWrap> mInterstitialAd;
    std::shared_ptr<AdWrap> mRewardAd;
    std::shared_ptr<AdWrap> mBannerAd;
    std::shared_ptr<NativeAdWrap> mNativeAd;

    /// Seconds from the first frame to the start of the ad network.
    static constexpr float kInitDelay = 2.0f;

  protected:
    /// Follows the server's lottery state into the network's targeting.
    void Awake() override;
    void Start() override;

  private:
    /// The close callback that follows a caller's: clears the show's callbacks of `wrap` at once (on
    /// whatever thread the close came) and has `reload` run on the main thread.
    Callback CloseCallback(const std::shared_ptr<AdWrap> &wrap, const char *name, void (AdManager::*reload)());

    engine::Connection m_lotteryStored;
};
