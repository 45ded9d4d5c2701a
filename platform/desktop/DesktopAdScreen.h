#pragma once

#include "engine/Ref.h"
#include "platform/AdNetwork.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace engine
{
class Node;
class Text;
class Image;
} // namespace engine

namespace platform
{

enum class AdFormat
{
    RewardedVideo,
    Interstitial,
    Banner,
    Native,
};

/// What the desktop ad network draws: the full-screen ad with its countdown, close button and click
/// areas, the banner strip and the native cards, as engine nodes on canvases above everything the
/// game draws. Main thread only.
class DesktopAdScreen
{
  public:
    /// Draw orders: cards, then banners, then the full-screen ad on top of all.
    static constexpr int kCardOrder = 31000;
    static constexpr int kBannerOrder = 31500;
    static constexpr int kFullScreenOrder = 32000;

    /// Node names, for pointer events in tests and for the bot.
    static constexpr const char *kFullScreenNode = "AdNetworkFullScreen";
    static constexpr const char *kCloseButton = "Btn_AdClose";
    static constexpr const char *kClickArea = "Btn_AdClick";
    static constexpr const char *kCountdown = "Txt_AdCountdown";
    static constexpr const char *kBannerNode = "AdNetworkBanner";
    static constexpr const char *kCardNode = "AdNetworkNative";

    struct Event
    {
        enum class Kind
        {
            Shown,     ///< on screen: the impression
            Completed, ///< the countdown ran out
            Clicked,
            Closed,    ///< the close button of a full-screen ad or a banner: it is gone
            CloseCard, ///< a native card's close button (the card stays)
        };
        Kind kind;
        AdFormat format;
        std::string placement;
        AdCallbackInfo info;
        /// Closed full-screen ads: watched to the end.
        bool completed = false;
    };

    /// What a full-screen ad shows right now.
    struct FullScreen
    {
        AdFormat format;
        std::string placement;
        double secondsLeft;
        bool closable;
    };

    void SetListener(std::function<void(const Event &)> listener)
    {
        m_listener = std::move(listener);
    }

    /// Covers the screen with creative `creative`, counting down `seconds` of real time from `now`.
    void ShowFullScreen(AdFormat format, const std::string &placement, const AdCallbackInfo &info, int creative,
                        double seconds, double now);
    /// Advances the countdown to `now`.
    void Update(double now);
    std::optional<FullScreen> ShownFullScreen() const;
    /// Presses the close button; false when it is not showing (yet).
    bool PressClose();
    /// Clicks the ad's creative; false when no full-screen ad shows.
    bool PressClick();

    /// Shows (or replaces) the banner of `placement`, `heightPixels` high.
    void ShowBanner(const std::string &placement, const AdCallbackInfo &info, int creative, BannerPosition position,
                    int heightPixels);
    /// A refresh: the banner of `placement`, if it shows, gets a new creative.
    void RefreshBanner(const std::string &placement, const AdCallbackInfo &info, int creative);
    void RemoveBanner(const std::string &placement);
    bool IsBannerShown(const std::string &placement) const;
    /// Clicks or closes the banner of `placement`; false when it does not show.
    bool PressBanner(const std::string &placement, bool close);

    /// Draws a native card for view `view` as `layout` says (screen pixels).
    void ShowCard(std::uint64_t view, const std::string &placement, const AdCallbackInfo &info, int creative,
                  const NativeAdLayout &layout);
    void RemoveCard(std::uint64_t view);
    /// Native cards on screen.
    int CardCount() const;
    /// The card node of `view`, or null.
    engine::Node *Card(std::uint64_t view) const;
    /// Clicks or closes the card of `view`; false when it does not show.
    bool PressCard(std::uint64_t view, bool close);

    /// Ads of `format` that came on screen so far (a banner refresh counts).
    int ShownCount(AdFormat format) const
    {
        return m_shown[static_cast<std::size_t>(format)];
    }
    /// Takes every node away (the engine is going).
    void Clear();

  private:
    struct Shown
    {
        engine::Ref<engine::Node> root;
        std::string placement;
        AdCallbackInfo info;
    };
    struct FullScreenAd : Shown
    {
        AdFormat format = AdFormat::Interstitial;
        double shownAt = 0.0;
        double seconds = 0.0;
        double now = 0.0;
        bool completed = false;
        engine::Ref<engine::Text> countdown;
        engine::Ref<engine::Image> progress;
        engine::Ref<engine::Node> close;
    };
    struct BannerAd : Shown
    {
        BannerPosition position = BannerPosition::Bottom;
        int heightPixels = 150;
    };

    void Raise(Event::Kind kind, AdFormat format, const Shown &shown, bool completed = false);
    void BuildBanner(BannerAd &banner, int creative);

    std::function<void(const Event &)> m_listener;
    std::optional<FullScreenAd> m_fullScreen;
    std::map<std::string, BannerAd> m_banners;
    std::map<std::uint64_t, Shown> m_cards;
    std::array<int, 4> m_shown{};
};

} // namespace platform
