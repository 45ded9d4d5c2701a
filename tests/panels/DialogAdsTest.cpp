// The level-up, result and restart dialogs with the desktop ad network: their native cards, the
// level-up interstitial and the rewarded continue and restart, and the free paths when nothing fills.
#include "DialogFixture.h"
#include "ads/AdFixture.h"
#include "ads/AdManager.h"
#include "data/DataManager.h"
#include "panels/Panel_PassCheckpoint.h"
#include "support/OffscreenShot.h"

#include <gtest/gtest.h>

namespace
{

// Adds to the dialogs a desktop ad network whose behaviour `mode` selects, and counts the requests
// to start the board again.
class DialogAdsTest : public panels_test::DialogFixture
{
  protected:
    // Reads `mode` at the moment it is asked, so a derived fixture has to set it in its
    // constructor, before SetUp runs.
    std::string SettingsJson() const override
    {
        return ads_test::GameSettings(mode);
    }
    void SetUp() override
    {
        DialogFixture::SetUp();
        // Tells the two outcomes of a lost game apart: the count stays as it was when the same
        // board goes on, and rises when the board starts again.
        retryConnection = Config::RetryEvent.Connect([this] { ++retries; });
    }
    // Runs the game one frame at a time until `done` holds. Callers assert the result, so a wait
    // that ends without it fails the test.
    bool Until(const std::function<bool()> &done)
    {
        return ads_test::StepUntil([this] { Step(1); }, done);
    }
    platform::DesktopAdScreen &AdScreen()
    {
        // The cast to a reference throws std::bad_cast if another kind of network is installed, so
        // a wrong setup shows at once.
        return dynamic_cast<platform::DesktopAdNetwork &>(*platform::AdNetwork::Current()).Screen();
    }
    /// Waits until a video, an interstitial and a native ad are ready.
    void AdsReady()
    {
        AdManager &ads = *AdManager::Instance();
        // Generic because the three ads have different types. The null check comes first, as an ad
        // may not have been created yet.
        const auto ready = [](const auto &ad) { return ad != nullptr && ad->isAdReady(); };
        ASSERT_TRUE(Until([&] { return ready(ads.mRewardAd) && ready(ads.mInterstitialAd) && ready(ads.mNativeAd); }));
    }
    /// Waits for the full-screen ad, then for its close button, and closes it.
    void CloseFullScreenAd()
    {
        // An ad on show is not enough: `closable` turns true only after its countdown, and the
        // close button is pressed after that.
        ASSERT_TRUE(Until([&] { return AdScreen().ShownFullScreen() && AdScreen().ShownFullScreen()->closable; }));
        ASSERT_TRUE(AdScreen().PressClose());
        Step(4); // the close, the reward handed over, its work on the main thread
    }

    std::string mode = "fill";
    int retries = 0;
    // Kept as a member so that the connection lasts as long as the counter it feeds.
    engine::Connection retryConnection;
};

TEST_F(DialogAdsTest, EachDialogShowsOneCardWhileOpenAndTakesItAwayWhenClosed)
{
    AdsReady();
    struct Case
    {
        PanelName name;
        ViewArgs args;
        const char *close;
    };
    // The argument of Panel_PassCheckpoint is true for a won game and false for a lost one; the
    // won one is left with "Btn_Continue".
    const Case cases[] = {{PanelName::Panel_LevelUp, {}, "Btn_Close"},
                          {PanelName::Panel_PassCheckpoint, {true}, "Btn_Continue"},
                          {PanelName::Panel_Restart, {}, "Btn_Close"}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(ToString(c.name));
        // Waited for again in each round, since AdsReady speaks only for the first dialog and each
        // dialog needs an ad at hand when it opens.
        ASSERT_TRUE(Until([] { return AdManager::Instance()->mNativeAd->isAdReady(); }));
        ASSERT_NE(Open(c.name, c.args), nullptr);
        Step(2);
        // Exactly one here and none after the close, so a card left over from one dialog would
        // show up in the next round as well.
        EXPECT_EQ(AdScreen().CardCount(), 1);
        Click(c.name, c.close);
        Step(2);
        EXPECT_FALSE(IsOpen(c.name));
        EXPECT_EQ(AdScreen().CardCount(), 0);
    }
}

TEST_F(DialogAdsTest, ALostGameWithAVideoGoesOnOnceTheVideoHasPaid)
{
    AdsReady();
    ASSERT_NE(Open(PanelName::Panel_PassCheckpoint, {false}), nullptr);
    // This tap starts the video and nothing more. The dialog closes once CloseFullScreenAd has
    // ended the video and the reward has arrived.
    Click(PanelName::Panel_PassCheckpoint, "Btn_Lose_Continue");
    EXPECT_TRUE(IsOpen(PanelName::Panel_PassCheckpoint)) << "the dialog waits for the reward";
    CloseFullScreenAd();
    EXPECT_FALSE(IsOpen(PanelName::Panel_PassCheckpoint));
    EXPECT_EQ(retries, 0) << "the board goes on as it was";
    EXPECT_EQ(AdScreen().CardCount(), 0);
}

TEST_F(DialogAdsTest, TheLostGamesButtonSaysWhatATapOnItWillDo)
{
    const PanelName p = PanelName::Panel_PassCheckpoint;
    ASSERT_NE(Open(p, {false}), nullptr);
    // Reads the label anew on each call, because its text is expected to change while the dialog
    // stays open.
    const auto label = [&]
    { return Part(p, "Btn_Lose_Continue").GetChild(0)->GetComponent<engine::Text>()->GetText(); };
    // The network has not answered yet: a tap now would clear the board.
    ASSERT_FALSE(AdManager::Instance()->hasRewardAd());
    EXPECT_EQ(label(), "重新开始");
    // Once a video is ready, a tap plays it and the same board goes on.
    AdsReady();
    // One more frame for the open dialog to notice the video and change its label.
    Step(1);
    EXPECT_EQ(label(), "看视频继续");
    Click(p, "Btn_Lose_Continue");
    CloseFullScreenAd();
    EXPECT_EQ(retries, 0);
}

TEST_F(DialogAdsTest, TheRestartDialogRestartsAfterTheVideo)
{
    AdsReady();
    ASSERT_NE(Open(PanelName::Panel_Restart), nullptr);
    Click(PanelName::Panel_Restart, "Btn_Continue");
    EXPECT_EQ(Tracked("restart_dialog_rv_show").size(), 1u);
    // Still zero while the video runs: the restart is the reward, so it comes after the close and
    // not with the tap.
    EXPECT_EQ(retries, 0);
    CloseFullScreenAd();
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(IsOpen(PanelName::Panel_Restart));
}

TEST_F(DialogAdsTest, EveryFourthLevelUpCloseIsFollowedByAnInterstitial)
{
    AdsReady();
    // The count of closes outlives a single dialog, so it is set back here for the fourth close to
    // be the fourth of this loop.
    DataManager::resetGiveUpNum();
    for (int close = 1; close <= 4; ++close)
    {
        SCOPED_TRACE(close);
        ASSERT_NE(Open(PanelName::Panel_LevelUp), nullptr);
        Click(PanelName::Panel_LevelUp, "Btn_Continue");
        Step(3);
        // Checked after every close: false for 1, 2 and 3, true for 4. An interstitial that came
        // early would fail as surely as one that did not come.
        EXPECT_EQ(AdScreen().ShownFullScreen().has_value(), close == 4);
    }
    EXPECT_EQ(AdScreen().ShownFullScreen()->format, platform::AdFormat::Interstitial);
    CloseFullScreenAd();
    EXPECT_FALSE(AdScreen().ShownFullScreen().has_value());
}

// The same dialogs with a network that answers every load with nothing.
class DialogNoFillTest : public DialogAdsTest
{
  protected:
    DialogNoFillTest()
    {
        mode = "no_fill";
    }
};

TEST_F(DialogNoFillTest, EveryFreePathStillWorks)
{
    Advance(5.0); // the network started; every load came back empty
    // The reward ad exists but is not filled, so what follows tests the answer "no ad" and not an
    // ad manager that has yet to start.
    ASSERT_NE(AdManager::Instance()->mRewardAd, nullptr);

    ASSERT_NE(Open(PanelName::Panel_PassCheckpoint, {false}), nullptr);
    Click(PanelName::Panel_PassCheckpoint, "Btn_Lose_Continue");
    EXPECT_FALSE(IsOpen(PanelName::Panel_PassCheckpoint));
    // The tap alone closes the dialog and starts the board again; there is no video to wait for.
    // The count goes on to 2 with the restart below.
    EXPECT_EQ(retries, 1) << "the lost game starts again";

    ASSERT_NE(Open(PanelName::Panel_Restart), nullptr);
    Click(PanelName::Panel_Restart, "Btn_Continue");
    EXPECT_FALSE(IsOpen(PanelName::Panel_Restart));
    EXPECT_EQ(retries, 2) << "the restart is free";

    DataManager::resetGiveUpNum();
    // Four closes again, the number that brings an interstitial when the network fills.
    for (int close = 1; close <= 4; ++close)
    {
        ASSERT_NE(Open(PanelName::Panel_LevelUp), nullptr);
        Click(PanelName::Panel_LevelUp, "Btn_Close");
        EXPECT_FALSE(IsOpen(PanelName::Panel_LevelUp));
    }
    Step(3);
    EXPECT_FALSE(AdScreen().ShownFullScreen().has_value());
    EXPECT_EQ(AdScreen().CardCount(), 0);
    // The event belongs to a video that was really offered, so the free restart must not send it.
    EXPECT_TRUE(Tracked("restart_dialog_rv_show").empty());
}

} // namespace

namespace
{

/// The ads as a player sees them, rendered offscreen and kept as PNGs to look at (in
/// $MORVESSA_SHOT_DIR, else the system's temporary directory).
TEST_F(DialogAdsTest, ScreenshotsOfTheCardTheBannerTheInterstitialAndTheVideo)
{
    // Attached before anything is opened, so that all the pictures below come from this one
    // target.
    engine::OffscreenTarget *offscreen = testing_support::OffscreenShot::Attach(Eng());
    ASSERT_NE(offscreen, nullptr);
    testing_support::OffscreenShot::AddBackdrop(*canvas);
    const auto pixel = [&](int x, int y) { return testing_support::OffscreenShot::Pixel(*offscreen, x, y); };
    const std::uint32_t board = 0x8cbff2; // the backdrop's light blue
    AdsReady();
    ASSERT_TRUE(Until([&] { return AdScreen().IsBannerShown(ads_test::kBanner); }));

    ASSERT_NE(Open(PanelName::Panel_LevelUp), nullptr);
    Advance(0.6); // the dialog has opened
    EXPECT_TRUE(testing_support::OffscreenShot::Save(*offscreen, "ads-levelup-card.png"));
    EXPECT_EQ(AdScreen().CardCount(), 1);
    // The point (540, 1845) lies within the bottom strip. Without a banner there, the backdrop's
    // colour would come back.
    EXPECT_NE(pixel(540, 1920 - 75), board) << "the banner covers the bottom strip";

    Click(PanelName::Panel_LevelUp, "Btn_Close");
    // The outcome does not matter here, so the callback is empty; the ad is only wanted on the
    // screen.
    AdManager::Instance()->showInterstitialAd([](const std::string &) {});
    Advance(0.5);
    ASSERT_TRUE(AdScreen().ShownFullScreen().has_value());
    // Half a second in, the close button is not yet offered, so the picture shows the countdown.
    // CloseFullScreenAd waits for the rest of it.
    EXPECT_FALSE(AdScreen().ShownFullScreen()->closable) << "still counting down";
    EXPECT_TRUE(testing_support::OffscreenShot::Save(*offscreen, "ads-interstitial.png"));
    CloseFullScreenAd();

    ASSERT_TRUE(Until([] { return AdManager::Instance()->hasRewardAd(); }));
    AdManager::Instance()->showRewardAd([](const std::string &) {});
    Advance(1.0);
    ASSERT_TRUE(AdScreen().ShownFullScreen().has_value());
    EXPECT_EQ(AdScreen().ShownFullScreen()->format, platform::AdFormat::RewardedVideo);
    EXPECT_TRUE(testing_support::OffscreenShot::Save(*offscreen, "ads-video.png"));
    CloseFullScreenAd();
    // Lets the closed video leave the screen before the last picture, which is to show the banner.
    Step(2);
    EXPECT_TRUE(testing_support::OffscreenShot::Save(*offscreen, "ads-banner.png"));
}

} // namespace
