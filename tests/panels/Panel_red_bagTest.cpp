// The red packet on the real engine with the desktop ad network: the free first packet, opening by
// video, give-ups and their interstitials, the delayed close buttons, the daily counts, the notice
// counter, the double tap and a paid packet that must not be lost in the panel queue.
#include "panels/Panel_red_bag.h"

#include "DialogFixture.h"
#include "ads/AdFixture.h"
#include "data/DataManager.h"
#include "data/MoneyText.h"
#include "data/RewardManager.h"
#include "data/Wallet.h"
#include "engine/Device.h"
#include "engine/Preferences.h"
#include "engine/web/WebRequests.h"
#include "net/HttpClient.h"
#include "net/NoticeHttp.h"
#include "platform/desktop/DesktopPlatform.h"
#include "support/DevServer.h"
#include "support/OffscreenShot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace
{

using Red = Panel_red_bag;

// Adds a RewardManager to the dialog scene, records two signals of Config and wraps the desktop ad
// network, so that a test can wait for a video, see it on screen and close it. The derived
// fixtures change the ad mode, add a server or draw pictures.
class RedBagTest : public panels_test::DialogFixture
{
  protected:
    std::string SettingsJson() const override
    {
        return ads_test::GameSettings(mode);
    }
    void SetUp() override
    {
        DialogFixture::SetUp();
        engine::Node::Create("RewardManager").AddComponent<RewardManager>();
        creatRed = Config::CreatRed.Connect([this] { ++envelopes; });
        refresh = Config::RefreshMoney.Connect([this](double amount) { flown.push_back(amount); });
    }
    // Runs one frame at a time and gives up after `frames`, so a condition that never comes fails
    // the test instead of hanging it.
    bool Until(const std::function<bool()> &done, int frames = 900)
    {
        return ads_test::StepUntil([this] { Step(1); }, done, frames);
    }
    platform::DesktopAdScreen &AdScreen()
    {
        // Looked up on each call and not kept: RedBagServerTest installs the platform a second
        // time, and a stored reference could belong to the earlier network. The cast throws if the
        // current network is not the desktop one.
        return dynamic_cast<platform::DesktopAdNetwork &>(*platform::AdNetwork::Current()).Screen();
    }
    bool VideoReady()
    {
        // No ad object yet counts as not ready, just like one that is still loading.
        const auto &ad = AdManager::Instance()->mRewardAd;
        return ad != nullptr && ad->isAdReady();
    }
    bool InterstitialReady()
    {
        const auto &ad = AdManager::Instance()->mInterstitialAd;
        return ad != nullptr && ad->isAdReady();
    }
    // Works for videos and interstitials alike. A failed ASSERT leaves only this helper and not
    // the calling test, so later failures in a test may follow from one reported here.
    void CloseFullScreenAd()
    {
        // An ad can be on screen before it may be closed, so the wait covers both.
        ASSERT_TRUE(Until([&] { return AdScreen().ShownFullScreen() && AdScreen().ShownFullScreen()->closable; }));
        ASSERT_TRUE(AdScreen().PressClose());
        Step(4); // the close, the reward handed over, its work on the main thread
    }
    // Hides the base class's Open, so a test that needs another panel or raw arguments calls
    // DialogFixture::Open by its full name. The result is null when the base gives no red packet.
    Red *Open(int state)
    {
        return dynamic_cast<Red *>(DialogFixture::Open(PanelName::Panel_red_bag, {state}));
    }
    Red *Current()
    {
        // Asks the panel manager each time, because closing one packet can bring up another from
        // the queue.
        return dynamic_cast<Red *>(PanelMgr::GetInstance().GetPanel(PanelName::Panel_red_bag));
    }
    bool Shown(const std::string &node)
    {
        // Takes the parents into account: a button that is active itself but sits in a hidden
        // group is not shown.
        return Part(PanelName::Panel_red_bag, node).ActiveInHierarchy();
    }
    /// Waits for the state's delayed close button, then presses it.
    void PressClose(const std::string &button)
    {
        Advance(Red::kCloseDelay + 0.1);
        Click(PanelName::Panel_red_bag, button);
    }
    /// Opens a locked packet by video, all the way to the opened state.
    void OpenByVideo()
    {
        // Needs a balance above 0. At 0 the open button pays the first packet without a video, and
        // CloseFullScreenAd would then wait in vain for an ad.
        ASSERT_TRUE(Until([&] { return VideoReady(); }));
        ASSERT_NE(Open(Red::INDEX_LOCK), nullptr);
        Click(PanelName::Panel_red_bag, "Btn_open");
        CloseFullScreenAd();
        ASSERT_EQ(Current()->currentIndex(), Red::INDEX_OPEN);
    }
    /// What the next red packet pays at the current balance.
    static float Next()
    {
        // Only peeks, so nothing is paid. Call it before the tap: the answer depends on the
        // balance, which the payment changes.
        return static_cast<float>(RewardManager::Instance().peekNextReward(DataManager::getCurrentMoney()).reward);
    }
    static float Plus(float balance, float amount)
    {
        // Rounds to cents, so that the tail a float addition leaves does not make two equal
        // amounts differ.
        return MoneyText::Round(balance + amount, 2);
    }

    std::string mode = "fill";
    int envelopes = 0;
    // One entry for each RefreshMoney signal, so the size tells how often a payment was announced
    // and the values tell how much.
    std::vector<double> flown;
    // Members are destroyed in reverse order, so both connections go before the list and the
    // counter that their handlers write.
    engine::Connection creatRed;
    engine::Connection refresh;
};

TEST_F(RedBagTest, AtABalanceOfZeroOpenAndClosePayTheFirstPacketAndCloseSpawnsNothing)
{
    for (const char *button : {"Btn_open", "Btn_close"})
    {
        SCOPED_TRACE(button);
        // Both rounds share one scene, so each starts by putting the state back. With the first
        // round's money still there, the second would open an ordinary locked packet that pays
        // nothing when closed.
        DataManager::setCurrentMoney(0.0f);
        DataManager::resetGiveUpNum();
        envelopes = 0;
        flown.clear();
        const float first = Next();
        ASSERT_GT(first, 0.0f);
        ASSERT_NE(Open(Red::INDEX_LOCK), nullptr);
        if (std::string(button) == "Btn_open")
        {
            Click(PanelName::Panel_red_bag, "Btn_open");
            EXPECT_EQ(Current()->currentIndex(), Red::INDEX_OPEN);
            EXPECT_FALSE(Wallet::RedOpen()) << "the row that paid spent the flag";
            EXPECT_TRUE(AdScreen().ShownFullScreen() == std::nullopt) << "no video for the first packet";
            EXPECT_EQ(TextOf(PanelName::Panel_red_bag, "open_reward"), MoneyText::Fixed(first, 2));
            EXPECT_EQ(TextOf(PanelName::Panel_red_bag, "over_money"), MoneyText::Fixed(first, 2) + "元");
            EXPECT_EQ(Tracked("red_cash_dialog_click_get").size(), 1u);
            Click(PanelName::Panel_red_bag, "Btn_with_draw");
            EXPECT_TRUE(IsOpen(PanelName::Panel_Withdraw)) << "the withdraw dialog follows";
            // The withdraw dialog has to go, or the next round's packet would wait in the queue
            // behind it.
            PanelMgr::GetInstance().CloseAllPanel();
            Step(2);
        }
        else
        {
            PressClose("Btn_close");
            // Closing counts as a give-up even though this packet paid.
            EXPECT_EQ(DataManager::getGiveUpNum(), 1);
        }
        EXPECT_FALSE(IsOpen(PanelName::Panel_red_bag));
        EXPECT_FLOAT_EQ(DataManager::getCurrentMoney(), first);
        // At a balance of 0 the packet is the first row of the reward table. The signal carries
        // that row's amount as a double, so it is compared exactly, while the float balance above
        // is compared with a tolerance.
        EXPECT_EQ(flown, std::vector<double>{RewardManager::Instance().getAllReward().front().reward});
        EXPECT_EQ(envelopes, 0) << "the first packet spawns no floating envelope";
        // Gives a late interstitial a full second to appear before its absence is checked.
        Advance(1.0);
        EXPECT_TRUE(AdScreen().ShownFullScreen() == std::nullopt) << "and no interstitial";
        EXPECT_FALSE(Config::isOpenLottery);
    }
}

TEST_F(RedBagTest, GiveUpsSpawnAnEnvelopeAndTheSettingDecidesWhichShowAnInterstitial)
{
    struct Case
    {
        const char *setting;
        std::vector<int> interstitialAfter;
    };
    // The setting is the interval between interstitials. Empty falls back to 2, so give-ups 2 and
    // 4 show one; "0" turns them off; "3" hits only the third of four; "2.9" is cut to 2; a text
    // that is no number shows none.
    const Case cases[] = {{"", {2, 4}}, {"0", {}}, {"3", {3}}, {"2.9", {2, 4}}, {"every", {}}};
    // Above 0, so that closing is a real give-up and not the paid first packet.
    DataManager::setCurrentMoney(3.0f);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string("setting \"") + c.setting + "\"");
        ConfigInfo info = HttpDataManager::GetConfigInfo();
        info.hongbao_dialog_close_show_inter = c.setting;
        HttpDataManager::saveConfig(info);
        DataManager::resetGiveUpNum();
        envelopes = 0;
        std::vector<int> shown;
        for (int giveUp = 1; giveUp <= 4; ++giveUp)
        {
            // Waits for a loaded ad before each give-up. Otherwise a slow load would look like the
            // setting deciding against an interstitial.
            ASSERT_TRUE(Until([&] { return InterstitialReady(); }));
            ASSERT_NE(Open(Red::INDEX_LOCK), nullptr);
            PressClose("Btn_close");
            EXPECT_FALSE(IsOpen(PanelName::Panel_red_bag));
            Step(2);
            if (AdScreen().ShownFullScreen())
            {
                shown.push_back(giveUp);
                // The interstitial has to be closed before the next give-up, which waits for a
                // newly loaded one.
                CloseFullScreenAd();
            }
        }
        EXPECT_EQ(shown, c.interstitialAfter);
        EXPECT_EQ(envelopes, 4) << "each give-up spawns a floating envelope";
        EXPECT_FLOAT_EQ(DataManager::getCurrentMoney(), 3.0f) << "a give-up pays nothing";
    }
}

TEST_F(RedBagTest, EachCloseButtonShowsTwoSecondsAfterItsStateIsShown)
{
    struct Case
    {
        int state;
        const char *close;
    };
    DataManager::setCurrentMoney(4.0f);
    for (const Case &c : {Case{Red::INDEX_LOCK, "Btn_close"}, Case{Red::INDEX_FLY, "Btn_fly_close"},
                          Case{Red::INDEX_OPEN, "Btn_open_close"}})
    {
        SCOPED_TRACE(c.close);
        ASSERT_NE(Open(c.state), nullptr);
        EXPECT_FALSE(Shown(c.close));
        // With the delay of two seconds the button is checked at 1.9 s and, after 0.2 s more, at
        // 2.1 s.
        Advance(Red::kCloseDelay - 0.1);
        EXPECT_FALSE(Shown(c.close));
        Advance(0.2);
        EXPECT_TRUE(Shown(c.close));
        Click(PanelName::Panel_red_bag, c.close);
        EXPECT_FALSE(IsOpen(PanelName::Panel_red_bag));
        Step(1);
    }
    // Opening a locked packet starts the opened state's own two seconds.
    DataManager::setCurrentMoney(0.0f);
    // At a balance of 0 the packet opens without a video, so no ad time blurs the sums: 1.5 s
    // locked and 1.0 s opened make 2.5 s since the packet came, but only the 1.0 s may count.
    // After 1.1 s more the opened state is 2.1 s old.
    ASSERT_NE(Open(Red::INDEX_LOCK), nullptr);
    Advance(1.5);
    Click(PanelName::Panel_red_bag, "Btn_open");
    Advance(1.0);
    EXPECT_FALSE(Shown("Btn_open_close")) << "2.5 s after the packet, 1 s after it opened";
    Advance(1.1);
    EXPECT_TRUE(Shown("Btn_open_close"));
}

/// An ad network that never fills.
class RedBagNoFillTest : public RedBagTest
{
  public:
    RedBagNoFillTest()
    {
        // The constructor runs before SetUp, so the mode is in place when the settings are built
        // from it.
        mode = "no_fill";
    }
};

TEST_F(RedBagNoFillTest, WithoutAVideoTheTipShowsForTwoSecondsAndThePacketStaysLocked)
{
    Advance(3.0); // past the ad network's start: it has tried and failed to load
    DataManager::setCurrentMoney(2.0f);
    // Cleared just before opening, so the line looked for next can only come from this packet.
    logLines.clear();
    ASSERT_NE(Open(Red::INDEX_LOCK), nullptr);
    EXPECT_TRUE(Logged("loginDay-createDay:")) << "a locked packet refreshes the ad targeting";
    Advance(1.0);
    Click(PanelName::Panel_red_bag, "Btn_open");
    EXPECT_TRUE(Shown("load_tip"));
    EXPECT_EQ(Tracked("red_cash_dialog_click_open").size(), 1u);
    const auto host = HostCalls();
    // Searches the whole call as text, so the check does not depend on where in the message the
    // event name sits.
    EXPECT_TRUE(std::any_of(host.begin(), host.end(),
                            [](const nlohmann::json &call)
                            {
                                const std::string text = call.dump();
                                return text.find("sendMsgWithUserId") != std::string::npos &&
                                       text.find("red_cash_dialog_click_open") != std::string::npos;
                            }))
        << "the host hears the tap with the user id";
    EXPECT_TRUE(Tracked("red_cash_dialog_rv_show").empty());
    // The tap came 1.0 s after opening. Now the packet is about 2.1 s old, past its close delay,
    // and the tip about 1.1 s. One second later the tip is past its two seconds.
    Advance(1.1);
    EXPECT_TRUE(Shown("Btn_close")) << "the tip does not hold back the close button";
    Advance(1.0);
    EXPECT_FALSE(Shown("load_tip"));
    EXPECT_EQ(Current()->currentIndex(), Red::INDEX_LOCK);
    EXPECT_FLOAT_EQ(DataManager::getCurrentMoney(), 2.0f);
}

TEST_F(RedBagTest, AVideoOpensThePacketAndFeedsTheDailyCountTheLotteryAndTheNotice)
{
    // Quota 2 at 100 yuan: the day's count goes 1, 2, 3 and stops.
    ConfigInfo info = HttpDataManager::GetConfigInfo();
    info.tixian_everyday_time_100 = 2;
    info.push_composite_ball_number = 3;
    HttpDataManager::saveConfig(info);
    DataManager::setCurrentMoney(120.0f);
    // Starts at 8, so the four videos give 9, 10, 11 and 12 and pass the threshold of 10 exactly
    // once.
    DataManager::setMergaRedNum(8);
    const int chances = DataManager::getRedMergaLotteryNum();
    std::vector<int> everyRed;
    for (int video = 1; video <= 4; ++video)
    {
        SCOPED_TRACE(video);
        // Taken before OpenByVideo, which has already credited the packet when it returns.
        const float before = DataManager::getCurrentMoney();
        OpenByVideo();
        EXPECT_EQ(Current()->rednum(), 2);
        EXPECT_FLOAT_EQ(DataManager::getCurrentMoney(), Plus(before, static_cast<float>(Current()->reward()->reward)));
        everyRed.push_back(DataManager::getEveryRedNum());
        Click(PanelName::Panel_red_bag, "Btn_continue");
        EXPECT_FALSE(IsOpen(PanelName::Panel_red_bag));
        Step(1);
    }
    // The count still rises when it stands at the quota of 2, and stops at 3, one above it.
    EXPECT_EQ(everyRed, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(DataManager::getMergaRedNum(), 12);
    EXPECT_EQ(DataManager::getRedMergaLotteryNum(), chances + 1) << "one chance when the counter reached 10";
    EXPECT_EQ(Tracked("red_cash_dialog_rv_show").size(), 4u);
    // This stored counter goes on to 4, past the 3 set as push_composite_ball_number.
    EXPECT_EQ(engine::Preferences::Get().GetInt("Not", 0), 4);
    // The host never registered for notifications: no prompt, the property says so once.
    EXPECT_FALSE(IsOpen(PanelName::Panel_Notice));
    const auto analytics = Analytics();
    // Four videos, four lines: the client does not hold back repeats of this user_set_once call.
    EXPECT_EQ(std::count_if(analytics.begin(), analytics.end(),
                            [](const nlohmann::json &line)
                            { return line["call"] == "user_set_once" && line["properties"].contains("notification"); }),
              4);
}

TEST_F(RedBagTest, TheLotteryCounterAddsAChanceAtTenTwentyAndThirtyOnly)
{
    DataManager::setCurrentMoney(5.0f);
    struct Case
    {
        int before;
        int after;
        int chances;
    };
    // A chance comes when the new value is exactly 10, 20 or 30. The counter stops at 31, one past
    // the last threshold, so further packets cannot earn that chance again.
    for (const Case &c : {Case{9, 10, 1}, Case{19, 20, 1}, Case{29, 30, 1}, Case{30, 31, 0}, Case{31, 31, 0}})
    {
        SCOPED_TRACE(c.before);
        DataManager::setMergaRedNum(c.before);
        DataManager::setRedMergaLotteryNum(0);
        OpenByVideo();
        EXPECT_EQ(DataManager::getMergaRedNum(), c.after);
        EXPECT_EQ(DataManager::getRedMergaLotteryNum(), c.chances);
        Click(PanelName::Panel_red_bag, "Btn_continue");
        Step(1);
    }
}

TEST_F(RedBagTest, TheNoticeCounterOpensThePromptAfterThePacketOnceTheHostHasRegistered)
{
    engine::Node::Create("NoticeHttp").AddComponent<NoticeHttp>();
    // Stands in for the host's registration. The previous test leaves it out and gets no prompt.
    NoticeHttp::Instance()->setNoticeHttp();
    ConfigInfo info = HttpDataManager::GetConfigInfo();
    // The three sources hold different numbers, 9, 2 and 5, so the 2 that numb() returns shows
    // that the qlm entry was used and not the general count.
    info.push_composite_ball_number = 9;
    info.push_channel = {push_Channel{"qlm", 2}, push_Channel{"vivo", 5}};
    HttpDataManager::saveConfig(info);
    DataManager::setCurrentMoney(1.0f);

    OpenByVideo();
    EXPECT_EQ(Current()->numb(), 2) << "the host channel's own count";
    Click(PanelName::Panel_red_bag, "Btn_continue");
    Step(1);
    EXPECT_FALSE(IsOpen(PanelName::Panel_Notice)) << "one packet: not yet";

    OpenByVideo();
    EXPECT_FALSE(IsOpen(PanelName::Panel_Notice)) << "it waits for the red packet";
    Click(PanelName::Panel_red_bag, "Btn_continue");
    ASSERT_TRUE(IsOpen(PanelName::Panel_Notice));
    EXPECT_EQ(Tracked("notification_show").size(), 1u);
    // The number of calls before the tap. Only if it grows is calls.back() known to come from this
    // button.
    const int hostCalls = static_cast<int>(HostCalls().size());
    Click(PanelName::Panel_Notice, "Btn_Go");
    EXPECT_FALSE(IsOpen(PanelName::Panel_Notice));
    EXPECT_EQ(Tracked("notification_allow_click").size(), 1u);
    const auto calls = HostCalls();
    ASSERT_GT(static_cast<int>(calls.size()), hostCalls);
    EXPECT_NE(calls.back().dump().find("setNotice"), std::string::npos) << calls.back().dump();

    // The prompt comes at the count itself only.
    Step(1);
    // The third packet moves the count to 3, past the 2 at which the prompt comes.
    OpenByVideo();
    Click(PanelName::Panel_red_bag, "Btn_continue");
    EXPECT_FALSE(IsOpen(PanelName::Panel_Notice));

    // The host's own entry point opens it too; its close only closes it.
    NoticeHttp::Instance()->ShowNotice();
    Step(1);
    ASSERT_TRUE(IsOpen(PanelName::Panel_Notice));
    Click(PanelName::Panel_Notice, "Btn_Close");
    EXPECT_FALSE(IsOpen(PanelName::Panel_Notice));
    EXPECT_EQ(Tracked("notification_close_click").size(), 1u);
}

TEST_F(RedBagTest, TheAmountsStillMissingFollowTheWithdrawalTarget)
{
    // The target is 100 while the cash count is 0 and 200 once it is 1. So 98.5 lacks 1.50, and
    // 120 lacks 80.00 of the second target. At or above the target the text reads 0.00 and does
    // not go negative.
    struct Case
    {
        int cashCount;
        float balance;
        const char *missing;
    };
    // The fly state credits nothing until it is taken: its texts read the balance as it is.
    for (const Case &c :
         {Case{0, 98.5f, "1.50"}, Case{0, 120.0f, "0.00"}, Case{1, 120.0f, "80.00"}, Case{0, 100.0f, "0.00"}})
    {
        SCOPED_TRACE(c.balance);
        Wallet::SetCashCount(c.cashCount);
        DataManager::setCurrentMoney(c.balance);
        ASSERT_NE(Open(Red::INDEX_FLY), nullptr);
        EXPECT_EQ(TextOf(PanelName::Panel_red_bag, "total_"), c.missing);
        EXPECT_FLOAT_EQ(DataManager::getCurrentMoney(), c.balance);
        PressClose("Btn_fly_close");
        Step(1);
    }
    // The opened state shows the balance after its credit, and reports the tier's row.
    for (const int cashCount : {0, 1})
    {
        SCOPED_TRACE(cashCount);
        Wallet::SetCashCount(cashCount);
        DataManager::setCurrentMoney(97.0f);
        ASSERT_NE(Open(Red::INDEX_OPEN), nullptr);
        // Read after Open, because this state credits its packet as it opens. From 97 the reward
        // may or may not carry the balance past 100, and the max below covers both.
        const float after = DataManager::getCurrentMoney();
        const std::string missing = MoneyText::Fixed(std::max(0.0f, (cashCount == 0 ? 100.0f : 200.0f) - after), 2);
        EXPECT_EQ(TextOf(PanelName::Panel_red_bag, "total"), missing);
        EXPECT_EQ(TextOf(PanelName::Panel_red_bag, "total_"), missing);
        // Events pile up over the two rounds, so the last one belongs to this packet.
        const auto got = Tracked("red_cash_dialog_click_get");
        ASSERT_FALSE(got.empty());
        const auto &properties = got.back()["properties"];
        EXPECT_TRUE(properties.contains(cashCount == 0 ? "red_packet_ID_100" : "red_packet_ID_200")) << properties;
        EXPECT_TRUE(properties.contains(cashCount == 0 ? "redvalueA" : "redvalueB")) << properties;
        Click(PanelName::Panel_red_bag, "Btn_continue");
        Step(1);
    }
    // Puts the target back to 100, so that nothing that runs later meets the 200 one.
    Wallet::SetCashCount(0);
}

TEST_F(RedBagTest, TheFlyPacketPaysWhenTakenAndNothingWhenClosed)
{
    DataManager::setCurrentMoney(6.0f);
    // The amount has to be read before the dialog is used, since taking the packet moves the
    // balance and with it the next reward.
    const float next = Next();
    logLines.clear();
    ASSERT_NE(Open(Red::INDEX_FLY), nullptr);
    // Unlike the locked state, this one does not refresh the ad targeting.
    EXPECT_FALSE(Logged("loginDay-createDay:"));
    EXPECT_EQ(TextOf(PanelName::Panel_red_bag, "fly_reward"), MoneyText::Fixed(next, 2));
    Click(PanelName::Panel_red_bag, "Btn_fly_save");
    EXPECT_FALSE(IsOpen(PanelName::Panel_red_bag));
    EXPECT_FLOAT_EQ(DataManager::getCurrentMoney(), Plus(6.0f, next));
    // Taking the packet spawns no envelope; closing it unpaid, as below, does.
    EXPECT_EQ(envelopes, 0);
    Step(1);

    const float balance = DataManager::getCurrentMoney();
    ASSERT_NE(Open(Red::INDEX_FLY), nullptr);
    PressClose("Btn_fly_close");
    EXPECT_FLOAT_EQ(DataManager::getCurrentMoney(), balance);
    EXPECT_EQ(envelopes, 1) << "a new floating envelope";
}

/// Two taps within one frame on a button that pays: it pays once and the amount flies once.
TEST_F(RedBagTest, ADoubleTapInOneFrameOnAPayingButtonPaysOnce)
{
    struct Case
    {
        float balance;
        int state;
        const char *button;
    };
    // The two buttons that pay without a video: taking the fly packet, and closing the locked one
    // at a balance of 0, where the first packet is paid all the same.
    for (const Case &c : {Case{8.0f, Red::INDEX_FLY, "Btn_fly_save"}, Case{0.0f, Red::INDEX_LOCK, "Btn_close"}})
    {
        SCOPED_TRACE(c.button);
        DataManager::setCurrentMoney(c.balance);
        DataManager::resetGiveUpNum();
        flown.clear();
        const float next = Next();
        ASSERT_NE(Open(c.state), nullptr);
        // Only the close button needs this wait; the save button can be tapped at once, as the
        // test before shows.
        Advance(Red::kCloseDelay + 0.1);
        DoubleTap(PanelName::Panel_red_bag, c.button);
        EXPECT_FALSE(IsOpen(PanelName::Panel_red_bag));
        EXPECT_FLOAT_EQ(DataManager::getCurrentMoney(), Plus(c.balance, next));
        EXPECT_EQ(flown.size(), 1u);
        Step(1);
    }
    // The counter is reset in each round, so this is the close button's round alone: two taps, one
    // give-up.
    EXPECT_EQ(DataManager::getGiveUpNum(), 1);
}

TEST_F(RedBagTest, APaidPacketTakesTheLockedOnesPlaceInTheQueueOrWaitsBehindIt)
{
    DataManager::setCurrentMoney(10.0f);
    // A locked packet waits behind another dialog; the floating envelope's video then pays.
    ASSERT_NE(DialogFixture::Open(PanelName::Panel_Restart), nullptr);
    Red::Show(Red::INDEX_LOCK);
    Red::Show(Red::INDEX_FLY);
    Red::Show(Red::INDEX_LOCK); // a later locked offer does not take it back
    // Three Show calls leave one entry. The paid state replaces a waiting locked one, and a locked
    // one does not replace a paid one, since that would lose money the player has earned.
    ASSERT_EQ(PanelMgr::GetInstance().cachePanel().size(), 1u);
    Click(PanelName::Panel_Restart, "Btn_Close");
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->currentIndex(), Red::INDEX_FLY);
    PressClose("Btn_fly_close");
    Step(1);

    // The video pays while a locked packet is open: the paid one follows it.
    ASSERT_NE(Open(Red::INDEX_LOCK), nullptr);
    // The open packet is not replaced. The paid one waits and opens when the locked one closes.
    Red::Show(Red::INDEX_FLY);
    PressClose("Btn_close");
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->currentIndex(), Red::INDEX_FLY);
    EXPECT_TRUE(Config::isOpenLottery) << "the packet that closed does not clear the flag of the one that opened";
}

TEST_F(RedBagTest, AStateItDoesNotHaveOpensThePacketLocked)
{
    SetConfig([](ConfigInfo &info) { info.hongbao_dialog_close_show_inter = "0"; }); // no ad between the cases
    DataManager::setCurrentMoney(1.0f);
    // A number beyond the states, a 0, and a text that merely looks like a valid number: the text
    // is not converted, and all three fall back to the locked state.
    for (const ViewArgs &args : {ViewArgs{7}, ViewArgs{0}, ViewArgs{std::string("3")}})
    {
        logLines.clear();
        Red *panel = dynamic_cast<Red *>(DialogFixture::Open(PanelName::Panel_red_bag, args));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->currentIndex(), Red::INDEX_LOCK);
        EXPECT_TRUE(Shown("Btn_open"));
        EXPECT_TRUE(Logged("Panel_red_bag: no such state"));
        PressClose("Btn_close");
        Step(1);
    }
}

TEST_F(RedBagTest, AVideoThatPaysAfterTheDialogClosedChangesNothing)
{
    DataManager::setCurrentMoney(3.0f);
    ASSERT_TRUE(Until([&] { return VideoReady(); }));
    ASSERT_NE(Open(Red::INDEX_LOCK), nullptr);
    Click(PanelName::Panel_red_bag, "Btn_open");
    // Waits until the video is on screen, so that the packet is closed in the middle of it and not
    // before it starts.
    ASSERT_TRUE(Until([&] { return AdScreen().ShownFullScreen().has_value(); }));
    // The packet goes while its video plays (as a scene change would take it).
    PanelMgr::GetInstance().CloseAllPanel();
    Step(1);
    EXPECT_FALSE(IsOpen(PanelName::Panel_red_bag));
    // Closing the ad hands over the reward when the dialog that asked for it is gone. Neither the
    // balance nor the daily count may move.
    CloseFullScreenAd();
    EXPECT_FLOAT_EQ(DataManager::getCurrentMoney(), 3.0f);
    EXPECT_EQ(DataManager::getEveryRedNum(), 0);
}

TEST_F(RedBagTest, TheShippedSkinsCarryNoDeveloperButtons)
{
    // Looks at the folder itself and not into subfolders. A missing folder throws, so the test
    // cannot pass by finding nothing to read.
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(MORVESSA_ASSET_DIR) / "Panel"))
    {
        if (entry.path().extension() != ".json")
        {
            continue;
        }
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The quotes are part of the search, so a longer node name that merely contains one of
        // these does not match.
        for (const char *cheat : {"\"Btn_ga\"", "\"Btn_ga2\"", "\"Btn_30\"", "\"Btn_QK\""})
        {
            EXPECT_EQ(text.find(cheat), std::string::npos) << entry.path().filename() << " has " << cheat;
        }
    }
}

/// Money moves: the client and the reference server over loopback hold the same balance afterwards.
class RedBagServerTest : public RedBagTest
{
  protected:
    void SetUp() override
    {
        RedBagTest::SetUp();
        // The server has to run first, because its settings carry what the client needs to reach
        // it. The platform is then installed again with those settings, and only after that is the
        // client created and signed in.
        server.emplace();
        base::Settings::Install(server->Settings());
        platform::DesktopPlatform::Install(Eng(), base::Settings::Current(), {});
        client = engine::Ref<HttpClient>(&engine::Node::Create("HttpClient").AddComponent<HttpClient>());
        client->login();
        Settle();
        // Read after Settle, when the sign-in has been answered and the account exists on the
        // server.
        user = server->Account(DeviceId())["user_id"];
    }
    void TearDown() override
    {
        // The server outlives the scene, so the client does not lose it while the scene is being
        // taken down.
        RedBagTest::TearDown();
        server.reset();
    }
    std::string DeviceId() const
    {
        // The server finds the account by this id, so it must come from the same data folder that
        // the game uses.
        return engine::Device::GetDeviceUniqueIdentifier(DataDir());
    }
    /// Runs frames until nothing is on its way to the server.
    void Settle()
    {
        // Both must be zero: an account call can wait in the client's queue without yet being a
        // request on its way.
        ASSERT_TRUE(Until(
            [&] { return engine::WebRequests::Get().PendingCount() == 0 && client->QueuedAccountCalls() == 0; }, 600));
    }
    std::int64_t ServerCents() const
    {
        return server->Account(DeviceId())["balance_cents"].get<std::int64_t>();
    }
    static std::int64_t Cents(float yuan)
    {
        // Rounds and does not cut. As a float 0.29 is slightly less than 0.29, so times 100 it is
        // 28.9999..., which a plain cast would turn into 28 cents.
        return std::llround(static_cast<double>(yuan) * 100.0);
    }

    std::optional<testing_support::DevServer> server;
    engine::Ref<HttpClient> client;
    std::int64_t user = 0;
};

TEST_F(RedBagServerTest, EveryWayAPacketPaysReachesTheServerToTheCent)
{
    // Both sides start at 0, which makes the first packet below the one that is paid even when
    // closed.
    ASSERT_EQ(ServerCents(), 0);
    ASSERT_EQ(DataManager::getCurrentMoney(), 0.0f);
    // The first packet, closed at a balance of 0: paid all the same.
    ASSERT_NE(Open(Red::INDEX_LOCK), nullptr);
    PressClose("Btn_close");
    Settle();
    const float afterFirst = DataManager::getCurrentMoney();
    EXPECT_GT(afterFirst, 0.0f);
    EXPECT_EQ(ServerCents(), Cents(afterFirst));

    // Opened by video, then the floating envelope's packet taken (its video paid for it): the ad network
    // confirmed both videos to the server.
    ASSERT_EQ(server->ConfirmVideo(user, "red-bag-video"), 200);
    // Each of the two videos is confirmed under an id of its own.
    ASSERT_EQ(server->ConfirmVideo(user, "fly-video"), 200);
    OpenByVideo();
    Click(PanelName::Panel_red_bag, "Btn_continue");
    Step(1);
    ASSERT_NE(Open(Red::INDEX_FLY), nullptr);
    Click(PanelName::Panel_red_bag, "Btn_fly_save");
    Settle();
    EXPECT_GT(DataManager::getCurrentMoney(), afterFirst);
    EXPECT_EQ(ServerCents(), Cents(DataManager::getCurrentMoney()));

    // A give-up pays nothing on either side.
    const std::int64_t before = ServerCents();
    // The balance is above 0 by now, so closing this packet is a real give-up, unlike the first
    // one.
    ASSERT_NE(Open(Red::INDEX_LOCK), nullptr);
    PressClose("Btn_close");
    Settle();
    EXPECT_EQ(ServerCents(), before);
    // The lottery counters the video moved are the server's too.
    const auto lottery = server->Account(DeviceId())["lottery"];
    EXPECT_EQ(lottery["redmergaNum"], DataManager::getMergaRedNum());
    EXPECT_EQ(lottery["redmergalotteryNum"], DataManager::getRedMergaLotteryNum());
}

class RedBagScreenshotTest : public RedBagTest
{
  protected:
    void SetUp() override
    {
        RedBagTest::SetUp();
        // The drawing target is attached before any dialog opens, so that every picture taken by
        // the test has frames to show.
        offscreen = testing_support::OffscreenShot::Attach(Eng());
        ASSERT_NE(offscreen, nullptr);
        testing_support::OffscreenShot::AddBackdrop(*canvas);
    }
    void Save(const std::string &name)
    {
        EXPECT_TRUE(testing_support::OffscreenShot::Save(*offscreen, "red-bag-" + name + ".png"));
    }
    /// The colour `below` pixels under the middle of a node, as drawn, as red, green and blue.
    std::array<int, 3> ColourAt(const std::string &node, float below = 0.0f)
    {
        const engine::Vec2 p = testing_support::PointerDriver::ScreenPointOf(Part(PanelName::Panel_red_bag, node)) +
                               engine::Vec2{0.0f, below};
        // The pixel comes packed as 0xRRGGBB. For 0xC81E28 the shifts and masks give 200, 30 and
        // 40.
        const std::uint32_t rgb =
            testing_support::OffscreenShot::Pixel(*offscreen, static_cast<int>(p.x), static_cast<int>(p.y));
        return {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF)};
    }

    engine::OffscreenTarget *offscreen = nullptr;
};

TEST_F(RedBagScreenshotTest, EachStateAsThePlayerSeesIt)
{
    DataManager::setCurrentMoney(12.3f);
    ASSERT_NE(Open(Red::INDEX_LOCK), nullptr);
    Step(2);
    Save("locked");
    const auto envelope = ColourAt("Envelope", 250.0f); // below the seal
    // Compares channels and not an exact colour, so shading may change while the envelope stays
    // clearly red.
    EXPECT_GT(envelope[0], envelope[1] + 100) << "a red packet";
    const auto seal = ColourAt("Btn_open");
    // Gold is strong in red and green together: the sum has to pass 400 of the possible 510.
    EXPECT_GT(seal[0] + seal[1], 400) << "its gold seal";
    // The ad network starts two seconds into the game: no video is ready yet.
    Click(PanelName::Panel_red_bag, "Btn_open");
    Save("no-video");
    Advance(Red::kCloseDelay + 0.1);
    Save("locked-close");
    Click(PanelName::Panel_red_bag, "Btn_close");
    Step(2);

    // A balance of 0 opens the packet without a video, so the opened state can be drawn without an
    // ad.
    DataManager::setCurrentMoney(0.0f);
    ASSERT_NE(Open(Red::INDEX_LOCK), nullptr);
    Click(PanelName::Panel_red_bag, "Btn_open");
    Advance(Red::kCloseDelay + 0.1);
    Save("opened");
    const auto paper = ColourAt("Paper");
    // Near white, the three channels add up to almost 765; 650 leaves room for a tint.
    EXPECT_GT(paper[0] + paper[1] + paper[2], 650) << "the amount sits on light paper";
    Click(PanelName::Panel_red_bag, "Btn_continue");
    Step(2);

    ASSERT_NE(Open(Red::INDEX_FLY), nullptr);
    Step(2);
    Save("fly");
    // Taking the packet closes it, so the notice shown next does not have to wait in the queue.
    Click(PanelName::Panel_red_bag, "Btn_fly_save");
    Step(2);

    PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Notice);
    Step(2);
    ASSERT_TRUE(IsOpen(PanelName::Panel_Notice));
    EXPECT_TRUE(testing_support::OffscreenShot::Save(*offscreen, "notice.png"));
}

} // namespace
