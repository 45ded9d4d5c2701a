/*
 * Drives the desktop ad network through loads, shows, clicks and closes, and checks the listener
 * calls, the ad nodes in the scene and the pausing of the game. The fixture installs a network on
 * the test engine and hooks one recorder to its listeners. Tests then move time with Step and
 * Advance and read back what was recorded. The calls arrive on a thread other than the test's, so
 * the recorder guards its list with a mutex and hands out copies. The last test turns lockstep off
 * and waits in wall time instead.
 */
#include "platform/desktop/DesktopAdNetwork.h"

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Screen.h"
#include "support/EngineTest.h"
#include "support/PointerDriver.h"
#include "support/UiBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace
{

using platform::AdCallbackInfo;
using platform::AdError;
using platform::DesktopAdNetwork;
using platform::DesktopAdScreen;

// The id and the key must pass the format check in Initialize, which
// InitialiseChecksTheIdAndTheKey probes with variations of these two values.
constexpr const char *kAppId = "a0123456789abc";
constexpr const char *kAppKey = "0123456789abcdef0123456789abcdef";
constexpr const char *kVideo = "b0000000000001";
constexpr const char *kInter = "b0000000000002";
constexpr const char *kBanner = "b0000000000003";
constexpr const char *kNative = "b0000000000004";

/// One listener call as the network made it.
struct Call
{
    // A label such as "video loaded", given by the recorder; the tests compare it literally.
    std::string what;
    std::string placement;
    AdCallbackInfo info;
    // Empty except for failed loads and failed shows.
    std::string code;
    // Set only by "video closed"; false for the other calls whatever the outcome.
    bool rewarded = false;
    bool onMainThread = false;
    // The engine's frame count at the moment of the call, which lets two runs be compared frame by
    // frame.
    std::uint64_t frame = 0;
};

/// Listens to every format and records the calls with the thread and the frame they came on.
class Recorder final : public platform::RewardedVideoListener,
                       public platform::InterstitialListener,
                       public platform::BannerListener,
                       public platform::NativeListener
{
  public:
    // Returns a copy made under the lock, so a test can walk the list while the network's thread
    // goes on adding to it.
    std::vector<Call> Calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const Call &call : Calls())
        {
            names.push_back(call.what);
        }
        return names;
    }
    // Gives the first call with this label; later ones with the same label are not seen. Empty if
    // there was none.
    std::optional<Call> Find(const std::string &what)
    {
        for (const Call &call : Calls())
        {
            if (call.what == what)
            {
                return call;
            }
        }
        return std::nullopt;
    }
    /// Waits up to `seconds` of wall time for `count` calls (for the free-running network).
    bool WaitFor(std::size_t count, double seconds)
    {
        std::unique_lock lock(m_mutex);
        // The count is checked under the lock before waiting, so calls that came earlier are not
        // missed. Returns false if the time runs out first.
        return m_changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [&] { return m_calls.size() >= count; });
    }

    void OnRewardedVideoLoaded(const std::string &p) override
    {
        Record("video loaded", p);
    }
    void OnRewardedVideoLoadFailed(const std::string &p, const AdError &e) override
    {
        Record("video load failed", p, {}, e.code);
    }
    void OnRewardedVideoPlayStart(const std::string &p, const AdCallbackInfo &i) override
    {
        Record("video start", p, i);
    }
    void OnRewardedVideoPlayEnd(const std::string &p, const AdCallbackInfo &i) override
    {
        Record("video end", p, i);
    }
    void OnRewardedVideoPlayFailed(const std::string &p, const AdError &e, const AdCallbackInfo &i) override
    {
        Record("video failed", p, i, e.code);
    }
    void OnRewardedVideoClosed(const std::string &p, bool rewarded, const AdCallbackInfo &i) override
    {
        // The empty code only fills its place, so that the reward flag lands in the last
        // parameter.
        Record("video closed", p, i, "", rewarded);
    }
    void OnRewardedVideoClicked(const std::string &p, const AdCallbackInfo &i) override
    {
        Record("video click", p, i);
    }
    void OnRewardedVideoReward(const std::string &p, const AdCallbackInfo &i) override
    {
        Record("video reward", p, i);
    }
    void OnInterstitialLoaded(const std::string &p) override
    {
        Record("inter loaded", p);
    }
    void OnInterstitialShow(const std::string &p, const AdCallbackInfo &i) override
    {
        Record("inter show", p, i);
    }
    void OnInterstitialClosed(const std::string &p, const AdCallbackInfo &i) override
    {
        Record("inter closed", p, i);
    }
    void OnInterstitialClicked(const std::string &p, const AdCallbackInfo &i) override
    {
        Record("inter click", p, i);
    }
    void OnBannerLoaded(const std::string &p) override
    {
        Record("banner loaded", p);
    }
    void OnBannerShow(const std::string &p, const AdCallbackInfo &i) override
    {
        Record("banner show", p, i);
    }
    void OnBannerAutoRefreshed(const std::string &p, const AdCallbackInfo &i) override
    {
        Record("banner refresh", p, i);
    }
    void OnBannerClose(const std::string &p, const AdCallbackInfo &i) override
    {
        Record("banner close", p, i);
    }
    void OnNativeLoaded(const std::string &p) override
    {
        Record("native loaded", p);
    }
    void OnNativeLoadFailed(const std::string &p, const AdError &e) override
    {
        Record("native load failed", p, {}, e.code);
    }
    void OnNativeShow(const std::string &p, const AdCallbackInfo &i) override
    {
        Record("native show", p, i);
    }
    void OnNativeClicked(const std::string &p, const AdCallbackInfo &i) override
    {
        Record("native click", p, i);
    }

    // Taken when the recorder is constructed, so it has to be created on the test's own thread, as
    // Install does.
    std::thread::id mainThread = std::this_thread::get_id();

  private:
    // The one place that writes the list. It runs on whichever thread the network calls from, and
    // compares that thread with mainThread.
    void Record(std::string what, const std::string &placement, const AdCallbackInfo &info = {}, std::string code = {},
                bool rewarded = false)
    {
        std::lock_guard lock(m_mutex);
        // The values follow the order of the fields in Call; reordering the struct means
        // reordering this list.
        m_calls.push_back({std::move(what), placement, info, std::move(code), rewarded,
                           std::this_thread::get_id() == mainThread, engine::Time::FrameCount()});
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
};

/// Counts the pauses and resumes the game gets.
class PauseProbe final : public engine::Component
{
  public:
    // One entry for each notice in order of arrival, true for a pause and false for a resume, so a
    // doubled notice shows up too.
    std::vector<bool> pauses;

  protected:
    void OnApplicationPause(bool paused) override
    {
        pauses.push_back(paused);
    }
};

// Short, fixed times for the tests. The waits further down are worked out from these numbers, so a
// change here means checking them again.
DesktopAdNetwork::Options TestOptions()
{
    DesktopAdNetwork::Options options;
    // The tests expect an answer between half and one and a half times this delay, that is from
    // 0.5 to 1.5 seconds.
    options.loadDelay = 1.0;
    options.fillRate = 1.0;
    options.videoSeconds = 3.0;
    options.interstitialSeconds = 2.0;
    options.bannerRefresh = 5.0;
    // A fixed seed makes the random choices repeat from run to run, so the tests with tolerances
    // do not fail by chance.
    options.seed = 7;
    return options;
}

class DesktopAdNetworkTest : public testing_support::EngineTest
{
  protected:
    /// Installs the network with `options`, initialised (or not) with the test ids, and listens.
    DesktopAdNetwork &Install(const DesktopAdNetwork::Options &options = TestOptions(), bool initialise = true)
    {
        DesktopAdNetwork &network = DesktopAdNetwork::InstallOn(Eng(), options);
        // Each Install starts with an empty recorder, so calls from an earlier network do not mix
        // with the new ones.
        recorder = std::make_shared<Recorder>();
        network.SetRewardedVideoListener(recorder);
        network.SetInterstitialListener(recorder);
        network.SetBannerListener(recorder);
        network.SetNativeListener(recorder);
        if (initialise)
        {
            network.Initialize(kAppId, kAppKey, {});
            // Gives the initialisation two frames to go through before the test loads anything.
            Step(2);
        }
        return network;
    }
    /// Loads a rewarded video and waits until it is ready.
    void LoadVideo(DesktopAdNetwork &network, const char *placement = kVideo)
    {
        network.LoadRewardedVideo(placement, {});
        // 1.0 * 1.5 + 0.1 is 1.6 seconds, just past the latest answer.
        Advance(TestOptions().loadDelay * 1.5 + 0.1);
        ASSERT_TRUE(network.IsRewardedVideoReady(placement));
    }

    // The owning reference. The network does not keep its listeners alive, so dropping this one
    // silences it.
    std::shared_ptr<Recorder> recorder;
};

TEST_F(DesktopAdNetworkTest, LoadAnswersOnceAfterTheDelayFromItsOwnThread)
{
    DesktopAdNetwork &network = Install();
    network.LoadRewardedVideo(kVideo, {});
    network.LoadRewardedVideo(kVideo, {}); // joins the first
    // 0.45 seconds is just short of the earliest answer at 0.5.
    Advance(0.45);
    EXPECT_TRUE(recorder->Calls().empty()) << "answered before half the delay";
    EXPECT_FALSE(network.IsRewardedVideoReady(kVideo));
    // Makes 1.55 seconds in all, past the latest answer at 1.5. The two requests must have
    // produced a single call by now.
    Advance(1.1);
    ASSERT_EQ(recorder->Names(), std::vector<std::string>{"video loaded"});
    EXPECT_FALSE(recorder->Calls()[0].onMainThread);
    EXPECT_TRUE(network.IsRewardedVideoReady(kVideo));
    // Joined requests are still counted one by one, although they share an answer.
    EXPECT_EQ(network.LoadRequests(kVideo), 2);

    // A load while an ad waits answers at once; a listener that is gone hears nothing.
    network.LoadRewardedVideo(kVideo, {});
    Step(1);
    EXPECT_EQ(recorder->Names().size(), 2u);
    // Shown before that answer came: the request loads a new ad, after the delay, not at once.
    network.LoadRewardedVideo(kVideo, {});
    network.ShowRewardedVideo(kVideo);
    Step(2);
    const auto loads = [&]
    {
        const auto names = recorder->Names();
        return std::count(names.begin(), names.end(), "video loaded");
    };
    // The two are the first load and the repeat that was answered at once.
    EXPECT_EQ(loads(), 2) << "the shown ad came back at once";
    Advance(1.6);
    EXPECT_EQ(loads(), 3);
    EXPECT_FALSE(network.IsRewardedVideoReady(kVideo)) << "ready while a video shows";
    // With the 1.6 seconds before, the video has now run for more than its 3 seconds and can be
    // closed.
    Advance(2.0);
    ASSERT_TRUE(network.Screen().PressClose());
    Step(1);
    // The ad that loaded during the show was held back and becomes ready once the screen is free.
    EXPECT_TRUE(network.IsRewardedVideoReady(kVideo));
    std::weak_ptr<Recorder> gone = recorder;
    recorder.reset();
    // Expiry right after the reset proves that the network holds only weak references.
    EXPECT_TRUE(gone.expired());
    // The answer to this load comes due with no listener left, and the network has to get through
    // it.
    network.LoadInterstitial(kInter, {});
    Advance(2.0);
}

// One way for a load to fail: the network's settings and the error code that both formats must
// report.
struct FailureCase
{
    const char *name;
    DesktopAdNetwork::Mode mode;
    double fillRate;
    // False leaves Initialize uncalled, so the load meets a network that was never set up.
    bool initialise;
    const char *code;
};

class DesktopAdNetworkFailureTest : public DesktopAdNetworkTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(DesktopAdNetworkFailureTest, LoadFailsWithItsCode)
{
    const FailureCase &c = GetParam();
    DesktopAdNetwork::Options options = TestOptions();
    options.mode = c.mode;
    options.fillRate = c.fillRate;
    DesktopAdNetwork &network = Install(options, c.initialise);
    network.LoadRewardedVideo(kVideo, {});
    network.LoadNative(kNative, {});
    Advance(2.0);
    const auto calls = recorder->Calls();
    // One failure for each of the two loads; their order is left open.
    ASSERT_EQ(calls.size(), 2u);
    for (const Call &call : calls)
    {
        EXPECT_TRUE(call.what == "video load failed" || call.what == "native load failed") << call.what;
        EXPECT_EQ(call.code, c.code);
    }
    EXPECT_FALSE(network.IsRewardedVideoReady(kVideo));
    EXPECT_FALSE(network.IsNativeReady(kNative));
    // A failed load leaves the placement idle: the next request loads again.
    network.LoadRewardedVideo(kVideo, {});
    Advance(2.0);
    // Two failures from before plus one for the retry. A placement stuck in its loading state
    // would leave the count at 2.
    EXPECT_EQ(recorder->Calls().size(), 3u);
}

// The case name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores. A fill rate of zero must report the same code as the no-fill mode.
INSTANTIATE_TEST_SUITE_P(
    Modes, DesktopAdNetworkFailureTest,
    ::testing::Values(
        FailureCase{"NoFillMode", DesktopAdNetwork::Mode::NoFill, 1.0, true, DesktopAdNetwork::kNoFill},
        FailureCase{"ZeroFillRate", DesktopAdNetwork::Mode::Fill, 0.0, true, DesktopAdNetwork::kNoFill},
        FailureCase{"NoNetwork", DesktopAdNetwork::Mode::NoNetwork, 1.0, true, DesktopAdNetwork::kNetworkError},
        FailureCase{"NotInitialised", DesktopAdNetwork::Mode::Fill, 1.0, false, DesktopAdNetwork::kNotInitialised}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(DesktopAdNetworkTest, InitialiseChecksTheIdAndTheKey)
{
    // Each failing row spoils one thing in the valid pair: an empty id, a capital first letter, a
    // "g" in the id, an empty key, capitals in the key, and a key of 16 characters instead of 32.
    const struct
    {
        std::string id, key;
        bool success;
    } cases[] = {
        {kAppId, kAppKey, true},
        {"", kAppKey, false},
        {"A0123456789abc", kAppKey, false},
        {"a0123456789abg", kAppKey, false},
        {kAppId, "", false},
        {kAppId, "0123456789ABCDEF0123456789abcdef", false},
        {kAppId, "0123456789abcdef", false},
    };
    // Installed without initialising, so that the calls in the loop are the only ones.
    DesktopAdNetwork &network = Install({}, false);
    for (const auto &c : cases)
    {
        // The callback refers to these locals, so it must have run before the iteration ends; the
        // Advance below gives it the time.
        std::mutex mutex;
        std::optional<bool> result;
        // Starts as true, so that only a callback on another thread can turn it false.
        bool onMain = true;
        network.Initialize(c.id, c.key,
                           [&](bool success, const std::string &)
                           {
                               std::lock_guard lock(mutex);
                               result = success;
                               onMain = std::this_thread::get_id() == recorder->mainThread;
                           });
        Advance(1.0);
        std::lock_guard lock(mutex);
        ASSERT_TRUE(result.has_value()) << c.id << " / " << c.key;
        EXPECT_EQ(*result, c.success) << c.id << " / " << c.key;
        EXPECT_FALSE(onMain);
    }
}

TEST_F(DesktopAdNetworkTest, FillsAtTheRateAndServesTheShareOfFirm100050)
{
    DesktopAdNetwork::Options options = TestOptions();
    options.fillRate = 0.6;
    options.share100050 = 0.25;
    // With no countdown the close button works after a single frame, which keeps hundreds of shows
    // short.
    options.videoSeconds = 0.0;
    DesktopAdNetwork &network = Install(options);
    constexpr int kLoads = 400;
    for (int i = 0; i < kLoads; ++i)
    {
        // A separate placement for each load, because repeated loads of one placement would be
        // joined instead of drawing anew.
        network.LoadRewardedVideo("c" + std::to_string(1000000000000 + i), {});
    }
    Advance(2.0);
    int filled = 0;
    int fromFirm = 0;
    for (int i = 0; i < kLoads; ++i)
    {
        const std::string placement = "c" + std::to_string(1000000000000 + i);
        if (network.IsRewardedVideoReady(placement))
        {
            ++filled;
            network.ShowRewardedVideo(placement);
            // The last placement serves as the probe: even if it holds a filled ad, it must not
            // count as ready while another video shows.
            EXPECT_FALSE(network.IsRewardedVideoReady("c" + std::to_string(1000000000000 + kLoads - 1)))
                << "another video is ready while one shows";
            Step(1);
            EXPECT_TRUE(network.Screen().PressClose());
            Step(1);
        }
    }
    // 400 loads at 0.6 should fill about 240, give or take 32, which is roughly three standard
    // deviations.
    EXPECT_NEAR(filled, kLoads * 0.6, kLoads * 0.08);
    // Every show reports its impression with the network's info.
    for (const Call &call : recorder->Calls())
    {
        if (call.what == "video start")
        {
            fromFirm += call.info.networkFirmId == 100050 ? 1 : 0;
            EXPECT_EQ(call.info.adunitId, call.placement);
            EXPECT_EQ(call.info.adunitFormat, "RewardedVideo");
            EXPECT_EQ(call.info.currency, "CNY");
            EXPECT_GT(call.info.publisherRevenue, 0.0);
            EXPECT_EQ(call.info.showId.size(), 32u);
        }
    }
    // The share is taken of the videos shown, not of the loads: with 240 shown, 60 are expected,
    // give or take 24.
    EXPECT_NEAR(fromFirm, filled * 0.25, filled * 0.1);
}

TEST_F(DesktopAdNetworkTest, RewardedVideoCoversTheGameCountsDownAndPaysOnClose)
{
    // Stands for the game, which must hear of one pause and one resume.
    auto &probe = engine::Node::Create("Game").AddComponent<PauseProbe>();
    DesktopAdNetwork &network = Install();
    LoadVideo(network);
    network.ShowRewardedVideo(kVideo);
    EXPECT_FALSE(network.IsRewardedVideoReady(kVideo)) << "showing takes the ad";
    Step(1);
    auto shown = network.Screen().ShownFullScreen();
    ASSERT_TRUE(shown.has_value());
    EXPECT_FALSE(shown->closable);
    EXPECT_EQ(probe.pauses, std::vector<bool>{true});
    // Game time stands still under the ad, yet the countdown below still ends, so it cannot depend
    // on scaled time.
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    engine::Node *root = Eng().GetScene().Find(DesktopAdScreen::kFullScreenNode);
    ASSERT_NE(root, nullptr);
    engine::Node *close = root->Find(DesktopAdScreen::kCloseButton);
    ASSERT_NE(close, nullptr);
    // The button exists from the start but stays inactive until the countdown is over.
    EXPECT_FALSE(close->ActiveInHierarchy());
    // Closing early is refused and reported as false, and the ad stays up.
    EXPECT_FALSE(network.Screen().PressClose());
    const auto start = recorder->Find("video start");
    ASSERT_TRUE(start.has_value());

    Advance(2.5);
    EXPECT_FALSE(recorder->Find("video reward").has_value()) << "rewarded before the countdown ended";
    // Makes 3.1 seconds in all, just past the 3 seconds of the video.
    Advance(0.6);
    EXPECT_TRUE(close->ActiveInHierarchy());
    testing_support::PointerDriver pointer(Eng());
    // A real pointer click instead of PressClose, so the button itself is tested as well.
    pointer.Click(testing_support::PointerDriver::ScreenPointOf(*close));
    Step(1);
    EXPECT_FALSE(network.Screen().ShownFullScreen().has_value());
    EXPECT_EQ(Eng().GetScene().Find(DesktopAdScreen::kFullScreenNode), nullptr);
    EXPECT_EQ(probe.pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

    // The order matters to the game: the reward is reported before the end and the close.
    const std::vector<std::string> expected{"video loaded", "video start", "video reward", "video end", "video closed"};
    EXPECT_EQ(recorder->Names(), expected);
    const auto closed = recorder->Find("video closed");
    EXPECT_TRUE(closed->rewarded);
    // The show id ties the calls of one showing together.
    EXPECT_EQ(closed->info.showId, start->info.showId);
    for (const Call &call : recorder->Calls())
    {
        EXPECT_FALSE(call.onMainThread) << call.what;
    }
}

TEST_F(DesktopAdNetworkTest, ClicksReachTheAdAndNotTheGameUnderIt)
{
    engine::Node &canvas = testing_support::MakeCanvas("GameCanvas");
    // The button reaches 540 units sideways and 960 up and down from the centre, so both clicks
    // below lie on it and would count if the ad let them through.
    engine::Node &gameButton = testing_support::MakeImage(canvas, "Btn_Game", {0.0f, 0.0f}, {1080.0f, 1920.0f});
    int gameClicks = 0;
    gameButton.AddComponent<engine::Button>().onClick.Connect([&] { ++gameClicks; }).Release();
    DesktopAdNetwork &network = Install();
    network.LoadInterstitial(kInter, {});
    Advance(1.6);
    network.ShowInterstitial(kInter);
    Step(1);
    const engine::Vec2 centre = testing_support::ScreenPoint({0.0f, 0.0f});
    testing_support::PointerDriver pointer(Eng());
    pointer.Click(centre);
    pointer.Click(testing_support::ScreenPoint({500.0f, -900.0f})); // the backdrop, off the creative
    Step(1);
    EXPECT_EQ(gameClicks, 0);
    const auto show = recorder->Find("inter show");
    const auto click = recorder->Find("inter click");
    ASSERT_TRUE(show && click);
    EXPECT_EQ(click->info.showId, show->info.showId);
    EXPECT_EQ(click->info.networkFirmId, show->info.networkFirmId);

    // Just past the 2 seconds an interstitial has to stay up.
    Advance(2.1);
    ASSERT_TRUE(network.Screen().PressClose());
    Step(1);
    // Two clicks were made but only one is reported: the one on the backdrop is swallowed without
    // counting as an ad click.
    EXPECT_EQ(recorder->Names(),
              (std::vector<std::string>{"inter loaded", "inter show", "inter click", "inter closed"}));
    pointer.Click(centre);
    // The same point now reaches the game, which shows that the button was clickable all along and
    // only the ad was in the way.
    EXPECT_EQ(gameClicks, 1);
}

TEST_F(DesktopAdNetworkTest, ShowWithNothingReadyFailsAndCoversNothing)
{
    DesktopAdNetwork &network = Install();
    // Nothing was loaded first, so the show must end in a single failure call and no start or
    // close.
    network.ShowRewardedVideo(kVideo);
    Step(2);
    EXPECT_EQ(recorder->Names(), std::vector<std::string>{"video failed"});
    EXPECT_EQ(recorder->Calls()[0].code, DesktopAdNetwork::kNotReady);
    EXPECT_FALSE(network.Screen().ShownFullScreen().has_value());
}

TEST_F(DesktopAdNetworkTest, BannerSitsAtTheBottomAndRefreshesUntilHidden)
{
    DesktopAdNetwork &network = Install();
    network.LoadBanner(kBanner, engine::Screen::GetWidth(), 150);
    Advance(1.6);
    network.ShowBanner(kBanner, platform::BannerPosition::Bottom);
    Step(2);
    engine::Node *banner = Eng().GetScene().Find(std::string(DesktopAdScreen::kBannerNode) + "_" + kBanner);
    ASSERT_NE(banner, nullptr);
    engine::Node *strip = banner->Find("Btn_BannerClick");
    const engine::Vec2 centre = testing_support::PointerDriver::ScreenPointOf(*strip);
    // The rectangle is in canvas units; the scale turns it into pixels, the unit the banner was
    // asked for in.
    const float height = strip->GetRectSize().y * engine::Screen::GetScale();
    EXPECT_NEAR(height, 150.0f, 1.0f);
    // Centre plus half the height is the lower edge, as y grows downwards: on a screen 1920 high,
    // 1845 + 75 gives 1920.
    EXPECT_NEAR(centre.y + height / 2.0f, static_cast<float>(engine::Screen::GetHeight()), 1.0f);
    EXPECT_TRUE(recorder->Find("banner show").has_value());

    Advance(5.1);
    EXPECT_TRUE(recorder->Find("banner refresh").has_value());
    network.HideBanner(kBanner);
    Step(2);
    EXPECT_FALSE(network.Screen().IsBannerShown(kBanner));
    // Counted after the two frames above, so that calls caused by the hiding itself are already
    // included.
    const std::size_t calls = recorder->Calls().size();
    // Long enough for two refreshes at 5 seconds each, had the banner kept its timer.
    Advance(11.0);
    EXPECT_EQ(recorder->Calls().size(), calls) << "a hidden banner refreshed";
}

TEST_F(DesktopAdNetworkTest, NativeCardDrawsAtTheGivenRectangleUntilCleaned)
{
    DesktopAdNetwork &network = Install();
    network.LoadNative(kNative, {});
    Advance(1.6);
    platform::NativeAdLayout layout;
    // Left, top, width and height in screen pixels come first. The centre is expected at 92 + 896
    // / 2 = 540 across and 300 + 556 / 2 = 578 down.
    layout.card = {92, 300, 896, 556, "#ffffff", "#000000", 17};
    layout.mainImage = {180, 20, 700, 290, "#ffffff", "#000000", 17};
    layout.callToAction = {0, 450, 900, 150, "#ff21bcab", "#ffffff", 17};
    const auto view = network.CreateNativeView(layout);
    network.RenderNative(kNative, view);
    Step(1);
    ASSERT_EQ(network.Screen().CardCount(), 1);
    // Cards are found by the id of their view, not by their placement.
    engine::Node *card = network.Screen().Card(platform::DesktopAdNetwork::ViewIdOf(view));
    ASSERT_NE(card, nullptr);
    engine::Node *body = card->Find("Card");
    const engine::Vec2 centre = testing_support::PointerDriver::ScreenPointOf(*body);
    EXPECT_NEAR(centre.x, 92.0f + 448.0f, 1.0f);
    EXPECT_NEAR(centre.y, 300.0f + 278.0f, 1.0f);
    testing_support::PointerDriver pointer(Eng());
    pointer.Click(testing_support::PointerDriver::ScreenPointOf(*body->Find("Btn_NativeClick")));
    Step(1);
    EXPECT_EQ(recorder->Names(), (std::vector<std::string>{"native loaded", "native show", "native click"}));

    network.CleanNativeView(view);
    network.RenderNative(kNative, network.CreateNativeView(layout)); // nothing ready: no card
    Step(1);
    // Zero covers both steps: the cleaned view lost its card, and the second render had no ad
    // left, since the first one used it.
    EXPECT_EQ(network.Screen().CardCount(), 0);
}

TEST_F(DesktopAdNetworkTest, SameSeedSameCallbacksOnTheSameFrames)
{
    // Plays six rounds on a new network and returns one line per call. Half of the loads fail, so
    // the random choices shape the trace.
    const auto play = [this]
    {
        DesktopAdNetwork::Options options = TestOptions();
        options.fillRate = 0.5;
        DesktopAdNetwork &network = Install(options);
        std::vector<std::string> trace;
        for (int round = 0; round < 6; ++round)
        {
            network.LoadRewardedVideo(kVideo, {});
            network.LoadInterstitial(kInter, {});
            Advance(1.7);
            if (network.IsRewardedVideoReady(kVideo))
            {
                network.ShowRewardedVideo(kVideo);
                // Just past the 3 seconds of the video, so that the close on the next line is
                // accepted.
                Advance(3.1);
                network.Screen().PressClose();
            }
            Step(3);
        }
        for (const Call &call : recorder->Calls())
        {
            // The frame comes first, so the same calls one frame apart already count as a
            // difference.
            trace.push_back(std::to_string(call.frame) + " " + call.what + " " + call.info.showId);
        }
        return trace;
    };
    const auto first = play();
    // The frame numbers can only match if both runs start from a new engine.
    RestartEngine();
    const auto second = play();
    // Six rounds of two loads give at most 12 load answers, so more than 12 calls means that at
    // least one video was shown.
    EXPECT_GT(first.size(), 12u);
    EXPECT_EQ(first, second);
}

TEST_F(DesktopAdNetworkTest, OnARealClockCallbacksComeWithoutFrames)
{
    DesktopAdNetwork::Options options = TestOptions();
    // The network now runs on the real clock. No frame is stepped from here on, so the calls
    // cannot depend on the game loop.
    options.lockstep = false;
    options.loadDelay = 0.02;
    // Left uninitialised, because Install would step frames after initialising.
    DesktopAdNetwork &network = Install(options, false);
    // A promise takes only one value, so the callback must come once. It is used by reference and
    // has to outlive the call.
    std::promise<bool> initialized;
    network.Initialize(kAppId, kAppKey,
                       [&initialized](bool success, const std::string &) { initialized.set_value(success); });
    std::future<bool> answer = initialized.get_future();
    // The 30 seconds are only an upper limit; the wait ends as soon as the answer is there.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_TRUE(answer.get());
    network.LoadRewardedVideo(kVideo, {});
    ASSERT_TRUE(recorder->WaitFor(1, 5.0));
    EXPECT_EQ(recorder->Names(), std::vector<std::string>{"video loaded"});
    EXPECT_FALSE(recorder->Calls()[0].onMainThread);
}

} // namespace
