/*
 * Runs the ad manager against a desktop ad network and checks both ends of a request: the loads
 * and shows that reach the network, and the callbacks, counters and event records that come back.
 * Simulated time moves with Advance and Step, so delays and hand-overs to the main thread take
 * effect between two checks. Tests that need a running network call Started() first and then take
 * their request counts as a baseline, since the start itself loads ads. The last fixture removes
 * the application key and covers the path where the network does not start.
 */
#include "ads/AdManager.h"

#include "AdFixture.h"
#include "ads/TopInterstitialAd.h"
#include "ads/TopNativeAd.h"
#include "ads/TopVideoAd.h"
#include "board/Config.h"
#include "data/DataManager.h"
#include "engine/Preferences.h"
#include "engine/ui/Screen.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{

using ads_test::kBanner;
using ads_test::kInterstitial;
using ads_test::kNative;
using ads_test::kReward;

using AdManagerTest = ads_test::AdFixture;

TEST_F(AdManagerTest, TwoSecondsInTheNetworkStartsCachesEveryFormatAndShowsTheBannerAtTheBottom)
{
    testing_support::LogCapture log;
    // 1.9 s stays short of the two-second delay and the further 0.2 s ends at 2.1 s, so the delay
    // is bracketed from both sides.
    Advance(1.9);
    EXPECT_TRUE(Tracked("tabao").empty());
    EXPECT_EQ(Net().LoadRequests(kReward), 0);
    Advance(0.2);
    const auto tabao = Tracked("tabao");
    ASSERT_EQ(tabao.size(), 1u);
    EXPECT_EQ(tabao[0]["properties"]["tabao"], "2"); // the desktop host is no Taobao build
    EXPECT_TRUE(Tracked("channel").empty());         // and no channel build

    Started();
    ASSERT_TRUE(Until([&] { return Net().Screen().IsBannerShown(kBanner); }));
    // One request each, counted after the banner is up: a second one would mean that a format was
    // loaded twice or that showing the banner asked for another.
    for (const char *placement : {kInterstitial, kReward, kBanner, kNative})
    {
        EXPECT_EQ(Net().LoadRequests(placement), 1) << placement;
    }
    // In the cache order: interstitial, video, banner, native.
    std::vector<std::string> loads;
    // Matches are collected in log order, so the comparison below fails on a wrong order as well
    // as on a missing or repeated load.
    for (const std::string &line : log.Texts(engine::LogLevel::Info))
    {
        for (const char *what : {"load>>>", "load video ad>>>", "load banner ad >>>", "load native ad>>>"})
        {
            if (line.find(std::string(">>>>") + what) != std::string::npos)
            {
                loads.push_back(what);
            }
        }
    }
    EXPECT_EQ(loads,
              (std::vector<std::string>{"load>>>", "load video ad>>>", "load banner ad >>>", "load native ad>>>"}));
    EXPECT_TRUE(ads_test::Logged(log, "AdManager>>>>ad init success"));
}

// hasRewardAd is more than a query: it reports the call, creates the wrapper on first use and
// starts a load if no video is ready or loading. Two calls before the start and two after it give
// the four reports expected at the end.
TEST_F(AdManagerTest, HasRewardAdReportsEveryCallAndLoadsWhenNothingIsReady)
{
    EXPECT_FALSE(Ads().hasRewardAd());
    EXPECT_EQ(CountAttribution("ad_rv_readyshow"), 1);
    ASSERT_NE(Ads().mRewardAd, nullptr) << "asking made the wrapper";
    EXPECT_EQ(Net().LoadRequests(kReward), 1);
    EXPECT_FALSE(Ads().hasRewardAd()); // the load is under way: no second request
    EXPECT_EQ(Net().LoadRequests(kReward), 1);

    Started();
    // Taken after the start, so that only requests caused by the two calls that follow could
    // change it.
    const int requests = Net().LoadRequests(kReward);
    EXPECT_TRUE(Ads().hasRewardAd());
    EXPECT_TRUE(Ads().hasRewardAd());
    EXPECT_EQ(CountAttribution("ad_rv_readyshow"), 4) << "also when a video is ready";
    EXPECT_EQ(Net().LoadRequests(kReward), requests);
}

TEST_F(AdManagerTest, AClickPaysOnceTheRewardedCloseNoMoreAndTheNextVideoIsAlreadyLoading)
{
    Started();
    const std::thread::id main = std::this_thread::get_id();
    int paid = 0;
    bool offMain = false;
    const int requests = Net().LoadRequests(kReward);
    // The wrapper from OnMainThread carries the callback to the main thread. The flag inside is
    // sticky: one run on another thread keeps it true, even if later runs are on the right one.
    Ads().showRewardAd(AdManager::OnMainThread(
        [&]
        {
            ++paid;
            offMain = offMain || std::this_thread::get_id() != main;
        }));
    ASSERT_TRUE(Until([&] { return Net().Screen().ShownFullScreen().has_value(); }));
    EXPECT_EQ(paid, 0);
    ASSERT_TRUE(Net().Screen().PressClick());
    // The payment is handed over between threads, so it needs a few frames before it can be
    // counted.
    Step(3);
    EXPECT_EQ(paid, 1) << "the click pays before the video ends";
    EXPECT_EQ(CountAttribution("ad_rv_click"), 1);

    WatchToTheEnd();
    Step(5);
    EXPECT_EQ(paid, 1) << "the rewarded close pays nothing more";
    EXPECT_FALSE(offMain);
    // The callback slot must be empty after the close, or the next video could pay the previous
    // caller again.
    EXPECT_FALSE(Ads().mRewardAd->onAdLoadClose.IsSet());
    EXPECT_EQ(Net().LoadRequests(kReward), requests + 1) << "the next video is requested";
    auto *video = dynamic_cast<TopVideoAd *>(Ads().mRewardAd.get());
    ASSERT_NE(video, nullptr);
    // Five frames have passed since the close, so the new video may still be loading or may be
    // ready already; both are accepted.
    EXPECT_TRUE(video->isLoading || video->isAdReady());
}

// A show request without a ready video starts a load but drops its callback. If the callback were
// kept, the single video watched below would raise `early` as well as `later`.
TEST_F(AdManagerTest, AShowWhileNothingIsReadyNeverPaysEvenOnceAVideoHasLoaded)
{
    int early = 0;
    int later = 0;
    Ads().showRewardAd(AdManager::OnMainThread([&] { ++early; }));
    EXPECT_EQ(Net().LoadRequests(kReward), 1) << "the request starts a load";
    Started();
    Ads().showRewardAd(AdManager::OnMainThread([&] { ++later; }));
    WatchToTheEnd();
    Step(5);
    EXPECT_EQ(early, 0);
    EXPECT_EQ(later, 1);
}

TEST_F(AdManagerTest, VideoStartsAndRewardsReportTheirMilestones)
{
    struct Case
    {
        // The stored counters before the show; the show adds one to each. {9, 2} thus becomes the
        // 10th start and the 3rd reward and hits both milestones, while {10, 3} becomes the 11th
        // and 4th and hits neither.
        int videosBefore;
        int rewardsBefore;
        bool over10;
        // Null means that no reward event may go out for the case.
        const char *rewardEvent;
    };
    // The 10th, 20th and 30th video start tells the host "adRVshow_over10"; the 3rd, 5th and 7th
    // reward of the app's life is reported as ad_show_3, _5 and _7.
    const Case cases[] = {
        {9, 2, true, "ad_show_3"},  {10, 3, false, nullptr}, {19, 4, true, "ad_show_5"},
        {29, 6, true, "ad_show_7"}, {14, 7, false, nullptr},
    };
    Started();
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.videosBefore);
        engine::Preferences::Get().SetInt("key_rv_count", c.videosBefore);
        DataManager::setRVNUM(c.rewardsBefore);
        // The previous case used up its video, so wait for the next one; asking also requests it
        // when none is under way.
        ASSERT_TRUE(Until([&] { return Ads().hasRewardAd(); }));
        // Records pile up over the cases, so each case compares differences from here, and the
        // record count marks where its own attribution lines begin.
        const int over10 = HostSends("adRVshow_over10");
        const int rvShows = HostSends("ad_rv_show");
        const int rewardEvents = c.rewardEvent != nullptr ? CountAttribution(c.rewardEvent) : 0;
        const std::size_t attribution = Attribution().size();
        Ads().showRewardAd(AdManager::OnMainThread([] {}));
        WatchToTheEnd();
        EXPECT_EQ(HostSends("adRVshow_over10") - over10, c.over10 ? 1 : 0);
        EXPECT_EQ(HostSends("ad_rv_show") - rvShows, 1);
        EXPECT_EQ(DataManager::getRvCount(), c.videosBefore + 1);
        EXPECT_EQ(DataManager::RVNUM(), c.rewardsBefore + 1);
        if (c.rewardEvent != nullptr)
        {
            EXPECT_EQ(CountAttribution(c.rewardEvent) - rewardEvents, 1);
        }
        // Nothing else named ad_show_ went out for this reward.
        int rewardNamed = 0;
        const auto lines = Attribution();
        for (std::size_t i = attribution; i < lines.size(); ++i)
        {
            // Counting by prefix also catches a wrong milestone, such as ad_show_5 sent for the
            // third reward, which the check for the expected name alone would miss.
            rewardNamed += lines[i]["event"].get<std::string>().starts_with("ad_show_") ? 1 : 0;
        }
        EXPECT_EQ(rewardNamed, c.rewardEvent != nullptr ? 1 : 0);
    }
    EXPECT_EQ(Tracked("ad_rv_show").size(), std::size(cases));
}

TEST_F(AdManagerTest, AnInterstitialClosesIntoItsCallbackAndReportsItsShow)
{
    Started();
    int closed = 0;
    // Counts only a close that names the interstitial placement, so a callback with another
    // placement leaves the total at 0.
    Ads().showInterstitialAd([&](const std::string &placement) { closed += placement == kInterstitial ? 1 : 0; });
    ASSERT_TRUE(Until([&] { return Net().Screen().ShownFullScreen().has_value(); }));
    EXPECT_EQ(Net().Screen().ShownFullScreen()->format, platform::AdFormat::Interstitial);
    WatchToTheEnd();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(CountAttribution("ad_inter_readyshow"), 1);
    EXPECT_EQ(CountAttribution("ad_inter_show"), 1);
    EXPECT_EQ(Tracked("ad_inter_show").size(), 1u);
    EXPECT_EQ(HostSends("ad_inter_show"), 1);
    EXPECT_EQ(DataManager::getInterCount(), 1);
    EXPECT_FALSE(Ads().mInterstitialAd->onAdLoadClose.IsSet());
    // One request came from the start, the second follows the close.
    EXPECT_EQ(Net().LoadRequests(kInterstitial), 2) << "the next interstitial is requested";
}

TEST_F(AdManagerTest, ANativeCardShownTwiceShowsOneCard)
{
    Started();
    Ads().showNativeAd(0);
    Step(2);
    EXPECT_EQ(Net().Screen().CardCount(), 1);
    ASSERT_TRUE(Until([&] { return Tracked("ad_native_show").size() == 1; }));

    // The shown ad was used up: the next request only loads; once loaded, the first card goes first.
    Ads().showNativeAd(0);
    Step(2);
    EXPECT_EQ(Net().Screen().CardCount(), 1);
    // Without this wait the next call would only load again, and replacing an existing card would
    // not be exercised.
    ASSERT_TRUE(Until([&] { return Ready(Ads().mNativeAd); }));
    Ads().showNativeAd(0);
    Step(2);
    EXPECT_EQ(Net().Screen().CardCount(), 1);

    Ads().removeNativeAd();
    Step(2);
    EXPECT_EQ(Net().Screen().CardCount(), 0);
    EXPECT_EQ(dynamic_cast<TopNativeAd &>(*Ads().mNativeAd).mNativeAdView, nullptr);
}

TEST_F(AdManagerTest, TheCardSitsAsHighAboveTheCentreAsItIsAsked)
{
    // 0.83 × 1080 by 0.29 × 1920 canvas units, centred across.
    const platform::NativeAdLayout centred = TopNativeAd::Layout(0, 1.0f, {540.0f, 960.0f});
    // 0.83 × 1080 = 896.4 and 0.29 × 1920 = 556.8 lose their fractions: 896 and 556. Centring
    // gives x = (1080 − 896) / 2 = 92 and y = 960 − 556 / 2 = 682.
    EXPECT_EQ(centred.card.x, 92);
    EXPECT_EQ(centred.card.width, 896);
    EXPECT_EQ(centred.card.height, 556);
    EXPECT_EQ(centred.card.y, 682);
    EXPECT_EQ(TopNativeAd::Layout(400, 1.0f, {540.0f, 960.0f}).card.y, 682 - 400);
    // Unclamped, the top edge would be 682 − 960 = −278.
    EXPECT_EQ(TopNativeAd::Layout(960, 1.0f, {540.0f, 960.0f}).card.y, 0) << "it stays on the canvas";
    // Half the pixels per unit: the card and its parts at half the size, as the canvas is.
    const platform::NativeAdLayout half = TopNativeAd::Layout(-480, 0.5f, {270.0f, 480.0f});
    // The height is in canvas units, so −480 at half scale moves the card 240 pixels down from the
    // centre at 480; half the card's 278 pixels leads from there to its top edge.
    EXPECT_EQ(half.card.y, 480 + 240 - 139);
    EXPECT_EQ(half.card.height, 278);
    EXPECT_EQ(half.callToAction.width * 2, centred.callToAction.width);
    EXPECT_EQ(centred.callToAction.background, "#ff21bcab");
    EXPECT_EQ(centred.description.textColor, "#777777");

    Started();
    for (const int height : {0, 400})
    {
        SCOPED_TRACE(height);
        // Each show uses up the loaded ad, so the second height has to wait for another.
        ASSERT_TRUE(Until([&] { return Ready(Ads().mNativeAd); }));
        Ads().showNativeAd(height);
        Step(2);
        const auto &view = dynamic_cast<TopNativeAd &>(*Ads().mNativeAd).mNativeAdView;
        engine::Node *root = Net().Screen().Card(platform::DesktopAdNetwork::ViewIdOf(view));
        ASSERT_NE(root, nullptr);
        engine::Node *card = root->Find("Card");
        ASSERT_NE(card, nullptr);
        // On the 1920-unit canvas the card's centre is `height` units above the screen's centre.
        EXPECT_NEAR(card->GetPosition().y, static_cast<float>(height), 1.0f);
        Ads().removeNativeAd();
    }
}

// The key is cleared in the constructor because googletest runs it before SetUp, so the set-up
// already works without a key.
class AdInitFailureTest : public ads_test::AdFixture
{
  protected:
    AdInitFailureTest()
    {
        key.clear(); // no application key
    }
};

TEST_F(AdInitFailureTest, IsLoggedAndLaterRequestsStillLoadOnDemand)
{
    testing_support::LogCapture log;
    Advance(3.0);
    EXPECT_TRUE(ads_test::Logged(log, "ad init fail>>>"));
    EXPECT_EQ(Ads().mRewardAd, nullptr) << "nothing is cached";
    EXPECT_EQ(Ads().mBannerAd, nullptr);
    for (const char *placement : {kInterstitial, kReward, kBanner, kNative})
    {
        EXPECT_EQ(Net().LoadRequests(placement), 0) << placement;
    }

    // The query and the two show requests each create their own wrapper and cause one load,
    // although nothing was cached at the start.
    EXPECT_FALSE(Ads().hasRewardAd());
    int paid = 0;
    Ads().showInterstitialAd([&](const std::string &) { ++paid; });
    Ads().showNativeAd(0);
    for (const char *placement : {kInterstitial, kReward, kNative})
    {
        EXPECT_EQ(Net().LoadRequests(placement), 1) << placement;
    }
    // Time for those loads to finish: even then the earlier interstitial request must not show an
    // ad or run its callback.
    Advance(2.0);
    EXPECT_EQ(Net().LoadRequests(kBanner), 0) << "the banner comes only with a started network";
    EXPECT_EQ(paid, 0);
}

} // namespace
