// The withdraw dialog on the real engine against the reference server over loopback: the player's
// taps go through the event system, the requests over real sockets, and the server's own ledger
// says what was paid.
#include "panels/Panel_Withdraw.h"

#include "ServerDialogFixture.h"
#include "core/LogicMgr.h"
#include "data/Constant.h"
#include "data/DataManager.h"
#include "data/RewardManager.h"
#include "data/Wallet.h"
#include "engine/ui/Slider.h"
#include "net/HttpClient.h"
#include "platform/desktop/DesktopPlatform.h"
#include "support/OffscreenShot.h"
#include "ui/LogicTips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr PanelName kPanel = PanelName::Panel_Withdraw;

class WithdrawTest : public panels_test::ServerDialogFixture
{
  protected:
    void SetUp() override
    {
        ServerDialogFixture::SetUp();
        // The tiers' days and red packets come from the server's configuration.
        client->getConfig();
        Settle();
        user = Account()["user_id"];
        testing_support::OffscreenShot::AddBackdrop(*canvas);
    }
    /// The server's account as the rules see it, then a sign-in so the game knows it too.
    void Player(std::int64_t cents, int days, bool bound)
    {
        server->SetAccount({{"user_id", user}, {"active_days", days}, {"wechat_openid", bound ? "wx-open-7" : ""}});
        server->SetBalanceCents(user, cents);
        client->login();
        Settle();
        ASSERT_EQ(DataManager::getCurrentMoney(), static_cast<float>(cents) / 100.0f);
        ASSERT_EQ(Wallet::ActiveDays(), days);
        ASSERT_EQ(HttpDataManager::getUser().is_bind_wechat, bound ? 1 : 0);
    }
    Panel_Withdraw &Show()
    {
        auto *panel = dynamic_cast<Panel_Withdraw *>(Open(kPanel));
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    std::string TipText()
    {
        return TextOf(kPanel, "Text");
    }
    bool TipShows()
    {
        return Part(kPanel, "money_tip").ActiveSelf();
    }
    std::size_t Withdrawals() const
    {
        return server->Admin("GET", "/admin/withdrawals?user_id=" + std::to_string(user)).size();
    }
    /// Keeps the screen as a PNG to look at. Drawing starts with the first picture: the frames before
    /// it cost nothing.
    void Shot(const std::string &name)
    {
        if (offscreen == nullptr)
        {
            offscreen = testing_support::OffscreenShot::Attach(Eng());
            ASSERT_NE(offscreen, nullptr);
        }
        Step(1);
        EXPECT_TRUE(testing_support::OffscreenShot::Save(*offscreen, "withdraw-" + name + ".png"));
    }
    /// The user properties set once under `key`.
    std::vector<nlohmann::json> SetOnce(const std::string &key) const
    {
        std::vector<nlohmann::json> out;
        for (const auto &line : Analytics())
        {
            if (line["call"] == "user_set_once" && line["properties"].contains(key))
            {
                out.push_back(line["properties"][key]);
            }
        }
        return out;
    }

    std::int64_t user = 0;
    engine::OffscreenTarget *offscreen = nullptr;
};

struct CheckCase
{
    const char *name;
    std::int64_t cents;
    int days;
    bool bound;
    const char *tier; // the tier node tapped first, or null for the 100 tier the dialog opens with
    const char *tip;  // null: no message
    bool wechatSignIn;
};

class WithdrawCheck : public WithdrawTest, public testing::WithParamInterface<CheckCase>
{
};

// The rules in their order, each stopping the withdrawal before anything is sent: the server's
// balance and record stay as they were.
TEST_P(WithdrawCheck, StopsTheWithdrawalWithItsMessage)
{
    const CheckCase &c = GetParam();
    Player(c.cents, c.days, c.bound);
    Panel_Withdraw &panel = Show();
    if (c.tier != nullptr)
    {
        Click(kPanel, c.tier);
    }
    Click(kPanel, "Btn_Withdraw");
    Settle();
    if (c.tip != nullptr)
    {
        EXPECT_TRUE(TipShows());
        EXPECT_EQ(TipText(), c.tip);
    }
    else
    {
        EXPECT_FALSE(TipShows());
    }
    const auto calls = HostCalls();
    const bool signIn = std::any_of(calls.begin(), calls.end(), [](const auto &l) { return l["method"] == "loginWx"; });
    EXPECT_EQ(signIn, c.wechatSignIn);
    EXPECT_EQ(Account()["balance_cents"], c.cents);
    EXPECT_EQ(Withdrawals(), 0u);
    EXPECT_FALSE(panel.RequestInFlight());
    Shot(std::string("check-") + c.name);
    Step(1);

    // The message goes after 2 s; a second tap while it shows changes nothing.
    if (c.tip != nullptr)
    {
        Part(kPanel, "Text").GetComponent<engine::Text>()->SetText("<kept>");
        Click(kPanel, "Btn_Withdraw");
        EXPECT_EQ(TipText(), "<kept>");
        Advance(2.1);
        EXPECT_FALSE(TipShows());
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, WithdrawCheck,
                         testing::Values(CheckCase{"Below100", 9999, 30, true, nullptr, "余额不足", false},
                                         CheckCase{"BelowTheTier", 15000, 30, true, "Two", "余额不足", false},
                                         CheckCase{"TooFewDays", 12000, 2, true, nullptr, "任务未完成!", false},
                                         CheckCase{"NotBound", 12000, 3, false, nullptr, nullptr, true},
                                         CheckCase{"TwoHundredBeforeTheNewcomer", 25000, 7, true, "Two",
                                                   "新人100奖励已提现，请完成200提现任务!", false}),
                         [](const testing::TestParamInfo<CheckCase> &p) { return std::string(p.param.name); });

TEST_F(WithdrawTest, BelowOneHundredTheConditionsAreHiddenAndTheBalanceShows)
{
    Player(4250, 0, false);
    Show();
    EXPECT_FALSE(Part(kPanel, "Condition").ActiveSelf());
    EXPECT_FALSE(Part(kPanel, "huise_").ActiveSelf());
    EXPECT_EQ(TextOf(kPanel, "with_draw_money_value"), "当前账户余额：42.50");
    EXPECT_EQ(TextOf(kPanel, "userId"), "ID:" + std::to_string(user));
    // A credit while the dialog is open shows at once.
    DataManager::addMoney(1.25f);
    EXPECT_EQ(TextOf(kPanel, "with_draw_money_value"), "当前账户余额：43.75");
    Settle();
    Shot("below-100");
}

TEST_F(WithdrawTest, TheConditionsNameTheTierAndTodaysRedPackets)
{
    Player(12000, 1, true);
    DataManager::setEveryRedNum(2);
    Show();
    EXPECT_TRUE(Part(kPanel, "Condition").ActiveSelf());
    // The devserver's configuration: 3 days and 5 red packets a day on the 100 tier.
    EXPECT_EQ(TextOf(kPanel, "Condition_Red_Num"),
              "满足100提现金额后，还需连续活跃3天即可提现，每天领取5个红包即为活跃。");
    EXPECT_EQ(TextOf(kPanel, "Condition_Day_Num"), "已连续活跃1天,今天已领取2个红包");
    EXPECT_FLOAT_EQ(Part(kPanel, "Red_Slider").GetComponent<engine::Slider>()->GetNormalizedValue(), 0.4f);
    const auto goLabel = [this] { return Part(kPanel, "Btn_GoGame").GetChild(0)->GetComponent<engine::Text>(); };
    EXPECT_EQ(goLabel()->GetText(), "去完成");
    Shot("conditions");
    // Short of the quota the go-game button takes the player back to the board.
    Click(kPanel, "Btn_GoGame");
    Step(1);
    EXPECT_FALSE(IsOpen(kPanel));

    // Today's quota reached (which makes the day an active one): the button greys, reads "已完成"
    // and stays.
    DataManager::setEveryRedNum(5);
    ASSERT_EQ(Wallet::ActiveDays(), 2);
    Show();
    EXPECT_EQ(TextOf(kPanel, "Condition_Day_Num"), "已连续活跃2天,今天已领取5个红包");
    EXPECT_EQ(goLabel()->GetText(), "已完成");
    EXPECT_EQ(Part(kPanel, "Btn_GoGame").GetComponent<engine::Image>()->GetColor(),
              (engine::Color{0.75f, 0.75f, 0.75f, 1.0f}));
    Click(kPanel, "Btn_GoGame");
    Step(1);
    EXPECT_TRUE(IsOpen(kPanel));
    // The counts are read live while the dialog is open.
    DataManager::setEveryRedNum(6);
    Step(2);
    EXPECT_EQ(TextOf(kPanel, "Condition_Day_Num"), "已连续活跃2天,今天已领取6个红包");
}

TEST_F(WithdrawTest, TheNewcomerWithdrawalIsPaidOnceAndGreysTheFirstTier)
{
    Player(12000, 3, true);
    Show();
    EXPECT_FALSE(Part(kPanel, "huise_").ActiveSelf());
    Shot("newcomer-open");
    Click(kPanel, "Btn_Withdraw");
    Settle();
    EXPECT_EQ(TipText(), "申请成功!");
    // The server paid 100 and the game took it off: both say 20.00.
    EXPECT_EQ(Account()["balance_cents"], 2000);
    EXPECT_EQ(DataManager::getCurrentMoney(), 20.0f);
    EXPECT_EQ(Withdrawals(), 1u);
    EXPECT_EQ(Wallet::CashCount(), 1);
    EXPECT_TRUE(Part(kPanel, "huise_").ActiveSelf());
    // The conditions move to the 200 tier at once, with the dialog still open.
    Step(2);
    EXPECT_EQ(TextOf(kPanel, "Condition_Red_Num"),
              "满足200提现金额后，还需连续活跃7天即可提现，每天领取10个红包即为活跃。");
    EXPECT_TRUE(Part(kPanel, "Condition").ActiveSelf());
    EXPECT_EQ(SetOnce("withdraw_type").at(0), (nlohmann::json{{"withdraw_type", "100"}}));
    EXPECT_EQ(SetOnce("withdraw").at(0), (nlohmann::json{{"withdraw", "1"}}));
    EXPECT_EQ(SetOnce("withdraw_time").size(), 1u);
    Shot("newcomer-paid");

    // Opened again: the newcomer tier is greyed and the 100 tier gives the newcomer message.
    Click(kPanel, "Btn_Back");
    Step(2);
    EXPECT_FALSE(IsOpen(kPanel));
    Show();
    EXPECT_TRUE(Part(kPanel, "huise_").ActiveSelf());
    const engine::Color tint = Part(kPanel, "One").GetChild(0)->GetChild(1)->GetComponent<engine::Text>()->GetColor();
    EXPECT_EQ(tint, (engine::Color{0.45f, 0.24f, 0.0f, 0.5f}));
    EXPECT_EQ(TextOf(kPanel, "Condition_Red_Num"),
              "满足200提现金额后，还需连续活跃7天即可提现，每天领取10个红包即为活跃。");
    Player(30000, 7, true);
    Panel_Withdraw *panel = dynamic_cast<Panel_Withdraw *>(PanelMgr::GetInstance().GetPanel(kPanel));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getMoney(), 100.0f);
    Click(kPanel, "Btn_Withdraw");
    Settle();
    EXPECT_EQ(TipText(), "新人100奖励已提现，请完成200提现任务!");
    EXPECT_EQ(Withdrawals(), 1u);
    Shot("newcomer-used");
}

TEST_F(WithdrawTest, AWithdrawalTheServerRefusesShowsItsTextAndDebitsNothing)
{
    // The newcomer request: the game believes in five active days, the server counts none.
    Player(12000, 0, true);
    Wallet::SetActiveDays(5);
    Show();
    Click(kPanel, "Btn_Withdraw");
    Settle();
    EXPECT_EQ(TipText(), "申请失败!");
    EXPECT_EQ(DataManager::getCurrentMoney(), 120.0f);
    EXPECT_EQ(Account()["balance_cents"], 12000);
    EXPECT_EQ(Wallet::CashCount(), 0);
    Shot("refused-newcomer");
    Click(kPanel, "Btn_Back");
    Step(2);

    // A later one on a day that already had its withdrawal: the server allows one a day.
    Player(12000, 3, true);
    Show();
    Click(kPanel, "Btn_Withdraw");
    Settle();
    ASSERT_EQ(TipText(), "申请成功!");
    Click(kPanel, "Btn_Back");
    Step(2);
    Player(50000, 7, true);
    Show();
    Click(kPanel, "Two");
    Click(kPanel, "Btn_Withdraw");
    Settle();
    EXPECT_EQ(TipText(), "当日限额已满，请明日在来!");
    EXPECT_EQ(DataManager::getCurrentMoney(), 500.0f);
    EXPECT_EQ(Account()["balance_cents"], 50000);
    EXPECT_EQ(Withdrawals(), 1u);
    Shot("refused-later");
}

TEST_F(WithdrawTest, AnAnswerThatNeverComesDebitsNothingAndTheNextSignInSettlesIt)
{
    Player(12000, 3, true);
    engine::WebLimits limits = engine::WebRequests::Get().GetLimits();
    limits.timeoutSeconds = 1.0;
    engine::WebRequests::Get().SetLimits(limits);
    // The server pays, but its answer leaves only after the game has given up on it.
    server->Admin("POST", "/admin/hold", {{"withdrawal_seconds", 2}});
    Show();
    Click(kPanel, "Btn_Withdraw");
    Settle();
    EXPECT_EQ(TipText(), "申请失败!");
    EXPECT_EQ(DataManager::getCurrentMoney(), 120.0f);
    EXPECT_TRUE(Wallet::IsWithdrawalPending());
    EXPECT_EQ(Account()["balance_cents"], 2000);
    Shot("answer-lost");

    // Meanwhile nothing more leaves, not even on a second tap.
    Advance(2.1);
    Click(kPanel, "Btn_Withdraw");
    Settle();
    EXPECT_EQ(Withdrawals(), 1u);

    // The next sign-in takes the server's word: the 100 were paid.
    limits.timeoutSeconds = 20.0;
    engine::WebRequests::Get().SetLimits(limits);
    client->login();
    Settle();
    EXPECT_FALSE(Wallet::IsWithdrawalPending());
    EXPECT_EQ(DataManager::getCurrentMoney(), 20.0f);
    EXPECT_EQ(Account()["balance_cents"], 2000);
    EXPECT_EQ(Wallet::CashCount(), 1);
}

TEST_F(WithdrawTest, AnAnswerThatNeverComesShowsAsPendingUntilTheServersNextAnswerSettlesIt)
{
    Player(12000, 3, true);
    engine::WebLimits limits = engine::WebRequests::Get().GetLimits();
    limits.timeoutSeconds = 1.0;
    engine::WebRequests::Get().SetLimits(limits);
    server->Admin("POST", "/admin/hold", {{"withdrawal_seconds", 2}});
    Show();
    Click(kPanel, "Btn_Withdraw");
    Settle();
    ASSERT_TRUE(Wallet::IsWithdrawalPending());
    EXPECT_EQ(Account()["balance_cents"], 2000);
    // Perhaps paid: the 100 are not offered as balance.
    EXPECT_EQ(TextOf(kPanel, "with_draw_money_value"), "当前账户余额：20.00（提现中：100.00）");
    Shot("pending");

    // Any answer of the server settles it, without waiting for the next start: here the time.
    limits.timeoutSeconds = 20.0;
    engine::WebRequests::Get().SetLimits(limits);
    Advance(2.1);
    client->getTime();
    Settle();
    EXPECT_FALSE(Wallet::IsWithdrawalPending());
    EXPECT_EQ(DataManager::getCurrentMoney(), 20.0f);
    EXPECT_EQ(Account()["balance_cents"], 2000);
    EXPECT_EQ(Wallet::CashCount(), 1);
    Step(1);
    EXPECT_EQ(TextOf(kPanel, "with_draw_money_value"), "当前账户余额：20.00");
}

TEST_F(WithdrawTest, ADoubleTapSendsOneRequestAndTheAnswerIsSettledAfterTheDialogIsGone)
{
    Player(12000, 3, true);
    Show();
    // Two taps on the button and one on back, all in one frame: one request leaves, the dialog is
    // gone before its answer comes.
    logLines.clear();
    TapInOneFrame(kPanel, {"Btn_Withdraw", "Btn_Withdraw", "Btn_Back"});
    EXPECT_TRUE(Panel_Withdraw::RequestInFlight());
    Settle();
    EXPECT_FALSE(IsOpen(kPanel));
    EXPECT_EQ(Withdrawals(), 1u);
    EXPECT_EQ(Account()["balance_cents"], 2000);
    EXPECT_EQ(DataManager::getCurrentMoney(), 20.0f);
    EXPECT_EQ(Wallet::CashCount(), 1);
    EXPECT_EQ(SetOnce("withdraw_type").size(), 1u);
    EXPECT_TRUE(Logged("a withdrawal is on its way"));
    EXPECT_EQ(server->Log().find("one withdrawal per day"), std::string::npos) << server->Log();
}

TEST_F(WithdrawTest, APaidWithdrawalClosesTheNewcomerTierEvenWhileATipShows)
{
    Player(12000, 3, true);
    Show();
    // The records tip goes up in the same frame as the request; the answer finds it showing.
    TapInOneFrame(kPanel, {"Btn_Withdraw", "Btn_recording"});
    Settle();
    EXPECT_EQ(TipText(), "暂无记录");
    EXPECT_EQ(DataManager::getCurrentMoney(), 20.0f);
    EXPECT_EQ(Wallet::CashCount(), 1);
    EXPECT_TRUE(Part(kPanel, "huise_").ActiveSelf());
    Shot("records");
}

TEST_F(WithdrawTest, ARedPacketInTheDialogOpensTheLotteryAfterItsVideo)
{
    Player(4000, 0, false);
    Show();
    VideoReady();
    Click(kPanel, "Red_2");
    CloseFullScreenAd();
    // One dialog at a time: the lottery waits for the withdraw dialog to close, then pays at once.
    EXPECT_FALSE(IsOpen(PanelName::Panel_Lottery));
    EXPECT_EQ(DataManager::getCurrentMoney(), 40.0f);
    Click(kPanel, "Btn_Back");
    Step(2);
    ASSERT_TRUE(IsOpen(PanelName::Panel_Lottery));
    Settle();
    EXPECT_GT(DataManager::getCurrentMoney(), 40.0f);
    EXPECT_EQ(Account()["balance_cents"].get<std::int64_t>(), std::llround(DataManager::getCurrentMoney() * 100.0));
}

TEST_F(WithdrawTest, EveryVideoWatchedInTheDialogPaysItsOwnRedPacketInOrder)
{
    Player(4000, 0, false);
    Show();
    EXPECT_EQ(TextOf(kPanel, "RedCaption"), "看视频拆红包，领现金红包") << "they pay cash, not phone fragments";
    for (const char *packet : {"Red_1", "Red_2", "Red_3"})
    {
        SCOPED_TRACE(packet);
        VideoReady();
        Click(kPanel, packet);
        CloseFullScreenAd();
    }
    EXPECT_EQ(DataManager::getCurrentMoney(), 40.0f) << "nothing is paid behind the withdraw dialog";
    Click(kPanel, "Btn_Back");
    long long cents = 4000;
    for (int paid = 1; paid <= 3; ++paid)
    {
        SCOPED_TRACE(paid);
        const RewardInfo next = RewardManager::Instance().peekNextReward(DataManager::getCurrentMoney());
        ASSERT_TRUE(Until([this] { return IsOpen(PanelName::Panel_Lottery); }));
        Settle();
        cents += std::llround(next.reward * 100.0);
        EXPECT_EQ(std::llround(DataManager::getCurrentMoney() * 100.0), cents);
        Click(PanelName::Panel_Lottery, "Btn_withdraw");
        Step(40);
    }
    Step(40);
    EXPECT_FALSE(IsOpen(PanelName::Panel_Lottery)) << "three videos, three packets";
    Settle();
    EXPECT_EQ(Account()["balance_cents"].get<std::int64_t>(), cents) << "the server paid all three";
}

class WithdrawNoFillTest : public WithdrawTest
{
  protected:
    WithdrawNoFillTest()
    {
        adMode = "no_fill";
    }
};

TEST_F(WithdrawNoFillTest, ARedPacketTappedWithoutAVideoSaysSoAndPaysNothing)
{
    Player(4000, 0, false);
    Show();
    Advance(3.0); // the network answered every load: no fill
    Click(kPanel, "Red_1");
    Step(2);
    LogicTips *tips = LogicMgr::GetInstance()->GetLogic<LogicTips>();
    ASSERT_NE(tips->LastTips(), nullptr);
    EXPECT_EQ(tips->LastTips()->Find("TipsSprite/Label")->GetComponent<engine::Text>()->GetText(),
              "视频还在准备中，请稍后再试");
    Click(kPanel, "Btn_Back");
    Step(40);
    EXPECT_FALSE(IsOpen(PanelName::Panel_Lottery));
    EXPECT_EQ(DataManager::getCurrentMoney(), 40.0f);
}

TEST_F(WithdrawTest, TheSupportLinkFollowsTheHostChannel)
{
    // Nothing is launched: the address reaches the log either way.
    engine::Device::SetUrlOpener(DataDir() / "no-browser");
    for (const char *channel : {"vivo", "qlm"})
    {
        SCOPED_TRACE(channel);
        base::Settings settings = server->Settings();
        std::string error;
        ASSERT_TRUE(settings.Set("host.channel", channel, "test", error)) << error;
        base::Settings::Install(settings);
        platform::DesktopPlatform::Install(Eng(), base::Settings::Current(), {});
        Show();
        logLines.clear();
        Click(kPanel, "Btn_remind");
        const std::string page = std::string(channel) == "vivo" ? Constant::KehuUrlVivo() : Constant::KehuUrl();
        ASSERT_FALSE(page.empty());
        EXPECT_TRUE(Logged(page));
        Click(kPanel, "Btn_Back");
        Step(2);
    }
    engine::Device::SetUrlOpener("xdg-open");
}

TEST_F(WithdrawTest, ATierLabelGivesTheAmount)
{
    EXPECT_EQ(Panel_Withdraw::TierAmount("200元"), 200.0f);
    EXPECT_EQ(Panel_Withdraw::TierAmount("1000元"), 1000.0f);
    EXPECT_EQ(Panel_Withdraw::TierAmount("50.5元"), 50.5f);
    for (const char *bad : {"", "元", "两百元", "200 元", "2e元x"})
    {
        EXPECT_EQ(Panel_Withdraw::TierAmount(bad), std::nullopt) << bad;
    }
}

} // namespace
