#pragma once

#include "engine/Engine.h"
#include "platform/AdNetwork.h"
#include "platform/desktop/DesktopAdScreen.h"
#include "platform/desktop/DesktopRewardCallback.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace base
{
class Settings;
} // namespace base

namespace platform
{

/// The desktop's ad network: it behaves like a phone's mediation SDK in what the game relies on.
/// Loads answer after a delay and fill at a rate; full-screen ads cover the game (input blocked, the
/// game paused and its time stopped) with a countdown, then a close button; the banner sits at the
/// bottom and refreshes itself; native cards are drawn where the game lays them out.
///
/// Listener calls come from the network's own thread. On a stepped (virtual) clock that thread is
/// woken at the end of each frame with the frame's time and the frame waits until it has delivered
/// everything due by then, so one seed gives the same callbacks on the same frames; on a real clock it
/// runs free and calls back whenever its own timers fire.
class DesktopAdNetwork final : public AdNetwork, public engine::EngineService
{
  public:
    enum class Mode
    {
        Fill,      ///< loads fill at the fill rate
        NoFill,    ///< every load answers "no fill"
        NoNetwork, ///< every load answers a network error
    };

    struct Options
    {
        Mode mode = Mode::Fill;
        /// Mean seconds from a load request to its answer; each answer comes at 0.5 to 1.5 times it.
        double loadDelay = 2.0;
        double fillRate = 0.8;
        /// Share of fills served by network firm 100050.
        double share100050 = 0.3;
        /// Countdowns before the close button shows.
        double videoSeconds = 15.0;
        double interstitialSeconds = 5.0;
        double bannerRefresh = 30.0;
        /// Callbacks that follow what the player did on an ad (shown, clicked, closed) come up to this
        /// many seconds later, in order.
        double callbackJitter = 0.0;
        std::uint32_t seed = 1;
        /// Deliver in step with the engine's frames (set for a virtual clock).
        bool lockstep = true;
        /// Where each rewarded completion is confirmed to the game server, and the key it is signed
        /// with ("adnet.reward_callback_url", "adnet.reward_secret"); either empty: no confirmations.
        std::string rewardCallbackUrl;
        std::string rewardSecret;
    };

    /// Error codes of load failures.
    static constexpr const char *kNoFill = "3001";
    static constexpr const char *kNetworkError = "-1";
    static constexpr const char *kNotInitialised = "2001";
    static constexpr const char *kNotReady = "4001";

    /// The options the settings ask for ("adnet.*").
    static Options OptionsFrom(const base::Settings &settings, std::uint32_t seed, bool lockstep);
    /// Creates the network as a service of `engine`, starts its thread and installs it as the current
    /// network until the engine goes.
    static DesktopAdNetwork &InstallOn(engine::Engine &engine, const Options &options);

    explicit DesktopAdNetwork(engine::Engine &engine);
    ~DesktopAdNetwork() override;
    DesktopAdNetwork(const DesktopAdNetwork &) = delete;
    DesktopAdNetwork &operator=(const DesktopAdNetwork &) = delete;

    /// Starts the network's thread; the first call counts.
    void Start(const Options &options);

    void Initialize(const std::string &appId, const std::string &appKey, InitCallback done) override;
    void InitCustomMap(const Extras &map) override;
    void SetRewardedVideoListener(std::shared_ptr<RewardedVideoListener> listener) override;
    void SetInterstitialListener(std::shared_ptr<InterstitialListener> listener) override;
    void SetBannerListener(std::shared_ptr<BannerListener> listener) override;
    void SetNativeListener(std::shared_ptr<NativeListener> listener) override;
    void LoadRewardedVideo(const std::string &placement, const Extras &extras) override;
    bool IsRewardedVideoReady(const std::string &placement) override;
    void ShowRewardedVideo(const std::string &placement) override;
    void LoadInterstitial(const std::string &placement, const Extras &extras) override;
    bool IsInterstitialReady(const std::string &placement) override;
    void ShowInterstitial(const std::string &placement) override;
    void LoadBanner(const std::string &placement, int width, int height) override;
    bool IsBannerReady(const std::string &placement) override;
    void ShowBanner(const std::string &placement, BannerPosition position) override;
    void HideBanner(const std::string &placement) override;
    void RemoveBanner(const std::string &placement) override;
    void SetNativeLocalExtras(const std::string &placement, const Extras &extras) override;
    void LoadNative(const std::string &placement, const Extras &extras) override;
    bool IsNativeReady(const std::string &placement) override;
    std::shared_ptr<NativeAdView> CreateNativeView(const NativeAdLayout &layout) override;
    void RenderNative(const std::string &placement, const std::shared_ptr<NativeAdView> &view) override;
    void CleanNativeView(const std::shared_ptr<NativeAdView> &view) override;

    // For the bot and the tests (main thread).

    /// The screen side: what shows, and its buttons.
    DesktopAdScreen &Screen()
    {
        return m_screen;
    }
    /// Custom targeting in force.
    Extras CustomMap() const;
    /// The id under which the screen draws `view` (0: not one of this network's views).
    static std::uint64_t ViewIdOf(const std::shared_ptr<NativeAdView> &view);
    /// Load requests received so far for `placement` (joined ones included).
    int LoadRequests(const std::string &placement) const;
    /// The user id rewarded videos are confirmed for: the "user_id" the game gave with its last load
    /// or custom map.
    std::string UserId() const;

  private:
    enum class State
    {
        Idle,
        Loading,
        Ready,
    };
    struct Slot
    {
        AdFormat format = AdFormat::RewardedVideo;
        State state = State::Idle;
        AdCallbackInfo info;
        int creative = 0;
        int requests = 0;
        int bannerHeight = 150;
        Extras localExtras;
    };
    struct Event
    {
        double due;
        std::uint64_t seq;
        std::function<void()> fire;
    };

    /// Runs `command` on the network's thread, in order with the other commands.
    void Post(std::function<void()> command);
    /// Runs `call` on the network's thread after the commands before it, delayed by the jitter.
    void Deliver(std::function<void()> call);
    /// Network thread: runs `fire` `delay` seconds from its now.
    void After(double delay, std::function<void()> fire);
    void ThreadMain();
    /// Network thread: runs the commands and the events due by m_now until none is left.
    void Drain();
    /// Main thread, once per frame: the screen, then (lockstep) one round of the network.
    void OnFrame();
    void Load(AdFormat format, const std::string &placement);
    /// Network thread: a load request for `placement`.
    void StartLoad(AdFormat format, const std::string &placement);
    /// Network thread: tells the listener of `format` how a load ended.
    void Announce(AdFormat format, const std::string &placement, const std::optional<AdError> &error);
    /// Network thread: the answer to a load.
    void FinishLoad(AdFormat format, const std::string &placement);
    bool IsReady(AdFormat format, const std::string &placement);
    /// Takes the ready ad of `placement`: its info and creative, or nothing.
    std::optional<std::pair<AdCallbackInfo, int>> Take(AdFormat format, const std::string &placement);
    AdCallbackInfo MakeInfo(AdFormat format, const std::string &placement);
    void ScheduleRefresh(const std::string &placement, std::uint64_t banner);
    /// Network thread: a uniform number in [0, 1).
    double Uniform();
    /// Runs `work` on the main thread at the next frame: everything that draws.
    void OnScreen(std::function<void()> work);
    void OnScreenEvent(const DesktopAdScreen::Event &event);
    void Pause(bool paused);
    /// Covers the screen with the ready ad of `placement`, or tells the listener that none is ready.
    void ShowFullScreen(AdFormat format, const std::string &placement);
    /// Network thread: the full-screen ad's close was told; the next may show.
    void EndFullScreen();

    template <class L> std::shared_ptr<L> Listener(const std::weak_ptr<L> &slot)
    {
        std::lock_guard lock(m_listenerMutex);
        return slot.lock();
    }

    engine::Engine &m_engine;
    engine::Engine::StageId m_stage = 0;
    Options m_options;
    DesktopAdScreen m_screen;
    float m_savedTimeScale = 1.0f;
    bool m_paused = false;

    // Listener slots: replaced on the main thread, read on the network thread.
    std::mutex m_listenerMutex;
    std::weak_ptr<RewardedVideoListener> m_videoListener;
    std::weak_ptr<InterstitialListener> m_interstitialListener;
    std::weak_ptr<BannerListener> m_bannerListener;
    std::weak_ptr<NativeListener> m_nativeListener;

    // Shared between the threads, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_commands;
    std::deque<std::function<void()>> m_screenWork;
    std::map<std::string, Slot, std::less<>> m_slots;
    Extras m_customMap;
    std::string m_userId;
    bool m_initialised = false;
    /// A full-screen ad shows, or its close has not been told yet.
    bool m_fullScreenBusy = false;
    bool m_stop = false;
    bool m_started = false;
    std::uint64_t m_tickRequested = 0;
    std::uint64_t m_tickDone = 0;
    double m_tickTime = 0.0;

    // The network thread's own.
    double m_now = 0.0;
    std::vector<Event> m_events;
    std::uint64_t m_nextSeq = 0;
    double m_lastDelivery = 0.0;
    std::mt19937 m_random;
    std::unique_ptr<DesktopRewardCallback> m_rewardCallback;
    /// Which banner is up; a refresh of an older one is dropped.
    std::map<std::string, std::uint64_t> m_bannerShown;
    std::uint64_t m_nextBanner = 1;

    std::thread m_thread;
};

} // namespace platform
