#pragma once

#include "platform/AdCallbackInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform
{

/// Why a load, a show or a refresh failed, as the network reports it.
struct AdError
{
    std::string code;
    std::string message;
};

/// Rewarded-video events. Every call arrives on the network's own thread, never on the main thread,
/// at a moment the game does not choose; the placement id comes first. Default: ignored.
class RewardedVideoListener
{
  public:
    virtual ~RewardedVideoListener() = default;
    virtual void OnRewardedVideoLoaded(const std::string & /*placement*/)
    {
    }
    virtual void OnRewardedVideoLoadFailed(const std::string & /*placement*/, const AdError & /*error*/)
    {
    }
    /// The video started playing: the impression.
    virtual void OnRewardedVideoPlayStart(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    /// The video played to its end.
    virtual void OnRewardedVideoPlayEnd(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnRewardedVideoPlayFailed(const std::string & /*placement*/, const AdError & /*error*/,
                                           const AdCallbackInfo & /*info*/)
    {
    }
    /// The player closed the video; `rewarded` tells whether it was watched long enough to earn the
    /// reward.
    virtual void OnRewardedVideoClosed(const std::string & /*placement*/, bool /*rewarded*/,
                                       const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnRewardedVideoClicked(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    /// The reward was earned; comes before the close.
    virtual void OnRewardedVideoReward(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
};

/// Interstitial events; threading as for RewardedVideoListener.
class InterstitialListener
{
  public:
    virtual ~InterstitialListener() = default;
    virtual void OnInterstitialLoaded(const std::string & /*placement*/)
    {
    }
    virtual void OnInterstitialLoadFailed(const std::string & /*placement*/, const AdError & /*error*/)
    {
    }
    /// The ad covers the screen: the impression.
    virtual void OnInterstitialShow(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnInterstitialShowFailed(const std::string & /*placement*/, const AdError & /*error*/,
                                          const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnInterstitialClosed(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnInterstitialClicked(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    /// Video creatives only.
    virtual void OnInterstitialVideoStart(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnInterstitialVideoEnd(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnInterstitialVideoFailed(const std::string & /*placement*/, const AdError & /*error*/,
                                           const AdCallbackInfo & /*info*/)
    {
    }
};

/// Banner events; threading as for RewardedVideoListener.
class BannerListener
{
  public:
    virtual ~BannerListener() = default;
    virtual void OnBannerLoaded(const std::string & /*placement*/)
    {
    }
    virtual void OnBannerLoadFailed(const std::string & /*placement*/, const AdError & /*error*/)
    {
    }
    /// The banner is on screen: the impression (again after every refresh).
    virtual void OnBannerShow(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnBannerClicked(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    /// The network replaced the shown creative by a new one on its own.
    virtual void OnBannerAutoRefreshed(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnBannerAutoRefreshFailed(const std::string & /*placement*/, const AdError & /*error*/)
    {
    }
    /// The player pressed the banner's close button; the banner is gone.
    virtual void OnBannerClose(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
};

/// Native-ad events; threading as for RewardedVideoListener.
class NativeListener
{
  public:
    virtual ~NativeListener() = default;
    virtual void OnNativeLoaded(const std::string & /*placement*/)
    {
    }
    virtual void OnNativeLoadFailed(const std::string & /*placement*/, const AdError & /*error*/)
    {
    }
    /// The card is on screen: the impression.
    virtual void OnNativeShow(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnNativeClicked(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnNativeVideoStart(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnNativeVideoEnd(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
    virtual void OnNativeVideoProgress(const std::string & /*placement*/, int /*percent*/)
    {
    }
    /// The player pressed the card's close button; the card stays until the game cleans its view.
    virtual void OnNativeCloseButton(const std::string & /*placement*/, const AdCallbackInfo & /*info*/)
    {
    }
};

/// One element of a native card, in screen pixels (x from the left, y from the top). The card's own
/// element is placed on the screen; the others inside the card, from its top-left corner.
struct NativeAdElement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    /// "#rrggbb" or "#aarrggbb".
    std::string background = "#ffffff";
    std::string textColor = "#000000";
    int textSize = 17;
};

/// Where the network draws the parts of a native ad.
struct NativeAdLayout
{
    NativeAdElement card;
    NativeAdElement adLogo;
    NativeAdElement appIcon;
    NativeAdElement mainImage;
    NativeAdElement title;
    NativeAdElement description;
    NativeAdElement callToAction;
};

/// A view the network renders a native ad into, made by AdNetwork::CreateNativeView. The game keeps
/// it while the card shows and hands it back to CleanNativeView.
class NativeAdView
{
  public:
    virtual ~NativeAdView() = default;
    virtual const NativeAdLayout &Layout() const = 0;
};

/// Where a banner sits.
enum class BannerPosition
{
    Bottom,
    Top,
};

/// The ad mediation SDK: what the game asks of it and what it calls back.
///
/// Calls come from the main thread, or from the network's thread inside a listener call (a reload
/// right after a close). Listener calls come from the network's own thread; the network
/// holds listeners weakly (a listener that is gone gets nothing) and a listener set while a call is
/// under way takes effect for the next one. Every load answers once with loaded or load-failed.
class AdNetwork
{
  public:
    using InitCallback = std::function<void(bool success, const std::string &message)>;
    using Extras = std::map<std::string, std::string>;

    virtual ~AdNetwork() = default;

    /// Starts the SDK. `done` runs once on the network's thread: success, or failure with a message
    /// when the id or the key is missing or malformed. Loads that complete before a success fail.
    virtual void Initialize(const std::string &appId, const std::string &appKey, InitCallback done) = 0;
    /// Targeting values sent with every later load (replaces the earlier map).
    virtual void InitCustomMap(const Extras &map) = 0;

    /// The listener of each format (one per format; replaces the earlier one; null: none).
    virtual void SetRewardedVideoListener(std::shared_ptr<RewardedVideoListener> listener) = 0;
    virtual void SetInterstitialListener(std::shared_ptr<InterstitialListener> listener) = 0;
    virtual void SetBannerListener(std::shared_ptr<BannerListener> listener) = 0;
    virtual void SetNativeListener(std::shared_ptr<NativeListener> listener) = 0;

    /// Requests an ad for `placement`; the answer comes later. A load while one is under way for the
    /// same placement joins it; a load while an ad is ready answers loaded again.
    virtual void LoadRewardedVideo(const std::string &placement, const Extras &extras) = 0;
    /// True while a loaded ad waits to be shown, and no full-screen ad shows or has its close still to
    /// be told. Showing takes it.
    virtual bool IsRewardedVideoReady(const std::string &placement) = 0;
    /// Covers the screen with the ready video (the game is paused until it closes). Nothing ready:
    /// play-failed.
    virtual void ShowRewardedVideo(const std::string &placement) = 0;

    virtual void LoadInterstitial(const std::string &placement, const Extras &extras) = 0;
    virtual bool IsInterstitialReady(const std::string &placement) = 0;
    /// As ShowRewardedVideo; nothing ready: show-failed.
    virtual void ShowInterstitial(const std::string &placement) = 0;

    /// Loads a banner of `width` × `height` screen pixels.
    virtual void LoadBanner(const std::string &placement, int width, int height) = 0;
    virtual bool IsBannerReady(const std::string &placement) = 0;
    /// Shows the loaded banner at `position`; it stays, refreshing itself, until hidden or removed.
    /// Nothing loaded: nothing happens.
    virtual void ShowBanner(const std::string &placement, BannerPosition position) = 0;
    /// Takes the banner off the screen; ShowBanner brings it back.
    virtual void HideBanner(const std::string &placement) = 0;
    /// Takes the banner away; a new load is needed.
    virtual void RemoveBanner(const std::string &placement) = 0;

    /// Values the native ad's creative is fitted to (image sizes and the like), for later loads.
    virtual void SetNativeLocalExtras(const std::string &placement, const Extras &extras) = 0;
    virtual void LoadNative(const std::string &placement, const Extras &extras) = 0;
    virtual bool IsNativeReady(const std::string &placement) = 0;
    /// A view laid out as `layout`, empty until a native ad is rendered into it.
    virtual std::shared_ptr<NativeAdView> CreateNativeView(const NativeAdLayout &layout) = 0;
    /// Renders the ready native ad into `view` and shows it. Nothing ready: nothing happens.
    virtual void RenderNative(const std::string &placement, const std::shared_ptr<NativeAdView> &view) = 0;
    /// Takes the ad out of `view` and off the screen.
    virtual void CleanNativeView(const std::shared_ptr<NativeAdView> &view) = 0;

    /// The installed network, or null: then there are no ads.
    static std::shared_ptr<AdNetwork> Current();
    static void Install(std::shared_ptr<AdNetwork> network);
};

} // namespace platform
