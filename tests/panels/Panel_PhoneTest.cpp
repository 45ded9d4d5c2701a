// The phone-fragment wheel on the real engine, signed in to the reference server: which prizes each
// balance and fragment count can draw, what every prize pays on both sides, the highlight's run on
// the stepped clock, where chances come from, and taps and rewards that arrive at awkward moments.
#include "panels/Panel_Phone.h"

#include "ServerDialogFixture.h"
#include "board/Config.h"
#include "data/DataManager.h"
#include "data/MoneyText.h"
#include "engine/ui/Toggle.h"
#include "ui/LayerMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{

// Below 99.8 yuan the fragments choose between three tables, and from 99.8 between two. The
// boundaries are float values: 7.6f is stored slightly below 7.6, so testing it against a double
// 7.6 would leave it in the lower table.
TEST(Panel_PhoneDraw, TheTableFollowsTheBalanceAndTheFragmentsAtTheirSinglePrecisionThresholds)
{
    struct Case
    {
        float money, debris;
        const Panel_Phone::Weights *table;
    };
    const Case cases[] = {
        {50.0f, 2.9f, &Panel_Phone::GetRange0},  {50.0f, 3.0f, &Panel_Phone::GetRange1},
        {50.0f, 7.5f, &Panel_Phone::GetRange1},  {50.0f, 7.6f, &Panel_Phone::GetRange2},
        {99.79f, 1.0f, &Panel_Phone::GetRange0}, {99.8f, 1.0f, &Panel_Phone::GetRange3},
        {99.8f, 7.5f, &Panel_Phone::GetRange3},  {99.8f, 7.6f, &Panel_Phone::GetRange4},
        {250.0f, 9.9f, &Panel_Phone::GetRange4}, {0.0f, 0.0f, &Panel_Phone::GetRange0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.money << " yuan, " << c.debris << " fragments");
        // Compares addresses, not weights, so two tables with equal contents would still be told
        // apart.
        EXPECT_EQ(&Panel_Phone::TableFor(c.money, c.debris), c.table);
    }
}

// Adds up the weights cell by cell and stops at the first sum that is at least the draw. In
// GetRange0, cell 0 brings the sum to 20 and cell 1 adds nothing, so a draw of 21 passes both and
// lands on cell 2, which lifts the sum to 50. A draw of 101 is beyond every sum and falls back to
// cell 5, which pays nothing.
TEST(Panel_PhoneDraw, TheFirstCellWhoseRunningSumReachesTheDrawWins)
{
    struct Case
    {
        const Panel_Phone::Weights *table;
        int draw, cell;
    };
    const Case cases[] = {
        {&Panel_Phone::GetRange0, 1, 0},  {&Panel_Phone::GetRange0, 20, 0},  {&Panel_Phone::GetRange0, 21, 2},
        {&Panel_Phone::GetRange0, 50, 2}, {&Panel_Phone::GetRange0, 51, 3},  {&Panel_Phone::GetRange0, 100, 7},
        {&Panel_Phone::GetRange2, 33, 3}, {&Panel_Phone::GetRange2, 34, 5},  {&Panel_Phone::GetRange2, 68, 6},
        {&Panel_Phone::GetRange4, 1, 5},  {&Panel_Phone::GetRange4, 100, 5}, {&Panel_Phone::GetRange0, 101, 5},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.draw);
        EXPECT_EQ(Panel_Phone::getResult(*c.table, c.draw), c.cell);
    }
}

class Panel_PhoneTest : public panels_test::ServerDialogFixture
{
  protected:
    void SetUp() override
    {
        ServerDialogFixture::SetUp();
        // A fixed seed gives the same draws on every run, so a test that depends on the prizes won
        // can be repeated.
        Config::SetRandomSeed(1234);
    }
    // Null when the panel isn't found or has another type. The helpers below dereference it
    // unchecked, so open the wheel first.
    Panel_Phone *Phone()
    {
        return dynamic_cast<Panel_Phone *>(PanelMgr::GetInstance().GetPanel(PanelName::Panel_Phone));
    }
    /// The lottery state on both sides before the wheel opens.
    void SetLottery(int chances, int videos, int reds, int unclaimed, float debris)
    {
        DataManager::setCurrentLottery(chances);
        DataManager::setShowVideoNum(videos);
        DataManager::setMergaRedNum(reds);
        DataManager::setRedMergaLotteryNum(unclaimed);
        DataManager::setCurrentDebris(debris);
        // Sends the counters just set to the server, so that both sides start equal. The account
        // is then given chances plus unclaimed ones, because a red-packet chance can be claimed
        // and spun later in the same test. With 0 and 2 the server knows of 2.
        client->LotteryData();
        Settle();
        // The server pays a wheel prize only against a chance it knows of: these are the game's.
        server->SetAccount({{"device_id", engine::Device::GetDeviceUniqueIdentifier(DataDir())},
                            {"spin_chances", chances + unclaimed}});
    }
    /// Steps until the running spin has stopped; false when it does not within 10 s.
    bool UntilStopped()
    {
        // playOpen() is false while a spin runs and true once the wheel can be played again. The
        // limit is 600 frames of 1/60 s, which makes the 10 s.
        return Until([this] { return Phone()->playOpen(); }, 600);
    }
    /// One spin from "Btn_Play" to its prize (the last prize's pop-up closed first); the cell it stopped on.
    int Spin()
    {
        // A prize pop-up from the spin before stays up until its button is clicked, so it is
        // dismissed before play is pressed. After a spin that won nothing there is none to close.
        if (Part(PanelName::Panel_Phone, "Prize_Image").ActiveInHierarchy())
        {
            Click(PanelName::Panel_Phone, "Btn_Prize_Continue");
        }
        Click(PanelName::Panel_Phone, "Btn_Play");
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions can't be used in a
        // function that returns a value.
        EXPECT_FALSE(Phone()->playOpen()) << "the spin started";
        EXPECT_TRUE(UntilStopped());
        // Lets the prize reach the server before the caller compares the two sides.
        Settle();
        return Phone()->highlighted();
    }
    // Counts spins by their log line. Despite its wording the line is there as soon as a spin
    // starts: tests read a count of one while the wheel is still running.
    int Spins() const
    {
        return static_cast<int>(std::count_if(logLines.begin(), logLines.end(),
                                              [](const std::string &l)
                                              { return l.find("End>>>>") != std::string::npos; }));
    }
    long long ServerCents()
    {
        return Account()["balance_cents"].get<long long>();
    }
    static long long Cents(float yuan)
    {
        return std::llround(static_cast<double>(yuan) * 100.0);
    }
    /// The server's lottery counters equal the game's.
    void ExpectServerLottery()
    {
        // The account is fetched once, so all four counters come from the same answer.
        const nlohmann::json lottery = Account()["lottery"];
        EXPECT_EQ(lottery["lotteryNum"], DataManager::getCurrentLottery());
        EXPECT_EQ(lottery["showVideoNum"], DataManager::getShowVideoNum());
        EXPECT_EQ(lottery["redmergalotteryNum"], DataManager::getRedMergaLotteryNum());
        // Fragments are fractional and travel through JSON, so they are compared with float
        // tolerance; the other counters are whole numbers and must match exactly.
        EXPECT_FLOAT_EQ(lottery["allDebrisNum"].get<float>(), DataManager::getCurrentDebris());
    }
    bool Shown(const std::string &name)
    {
        return Part(PanelName::Panel_Phone, name).ActiveInHierarchy();
    }
};

/// Fragments each cell pays, and its cash in cents.
constexpr float kFragments[8] = {1.0f, 2.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.2f};
// Both arrays are indexed by cell. Cells 3 and 6 pay one cent, cell 5 pays neither cash nor
// fragments, and no cell pays both.
constexpr int kCents[8] = {0, 0, 0, 1, 0, 0, 1, 0};

TEST_F(Panel_PhoneTest, EachPrizeComesFromTheTableForTheFragmentsAndPaysTheSameOnBothSides)
{
    struct Case
    {
        float money, debris;
        // The cells that may be drawn; any other cell fails the test.
        std::set<int> allowed;
    };
    // 99.8 exactly: no cash prize; 7.5 fragments: the first fragment table; 7.6: cash or nothing.
    const Case cases[] = {{99.8f, 2.0f, {0, 2, 4, 5, 7}},
                          {50.0f, 7.5f, {0, 2, 3, 4, 6, 7}},
                          {50.0f, 7.6f, {3, 5, 6}},
                          {99.8f, 7.6f, {5}}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.money << " yuan, " << c.debris << " fragments");
        SetBalance(c.money);
        // Twelve chances for ten spins, so the wheel never runs dry and exactly two must be left
        // at the end.
        SetLottery(12, 0, 0, 0, c.debris);
        ASSERT_NE(Open(PanelName::Panel_Phone), nullptr);
        std::set<int> seen;
        for (int spin = 0; spin < 10; ++spin)
        {
            // Every spin draws at the case's own fragments and balance.
            DataManager::setCurrentDebris(c.debris);
            // A prize would otherwise move the next draw to another table: 7.5 fragments plus 1 is
            // 8.5, which is past the 7.6 boundary. The balance is reset on both sides, so it is
            // read from the server only after this.
            SetBalance(c.money);
            const long long before = ServerCents();
            const int cell = Spin();
            seen.insert(cell);
            EXPECT_TRUE(c.allowed.count(cell)) << "cell " << cell;
            // The sum is rounded to one decimal, as the game does, so that tenths don't pile up
            // float error over many spins: 7.5 plus 0.2 must be 7.7.
            EXPECT_FLOAT_EQ(DataManager::getCurrentDebris(), MoneyText::Round(c.debris + kFragments[cell], 1));
            EXPECT_EQ(ServerCents(), before + kCents[cell]) << "cell " << cell;
            EXPECT_EQ(ServerCents(), Cents(DataManager::getCurrentMoney())) << "to the cent";
            EXPECT_EQ(Shown("Prize_Image"), cell != Panel_Phone::kThanks);
            ExpectServerLottery();
        }
        EXPECT_EQ(DataManager::getCurrentLottery(), 2) << "one chance per spin";
        // The last case allows only cell 5, so its draws can't vary and are left out of this
        // check.
        if (c.allowed.size() > 1)
        {
            EXPECT_GT(seen.size(), 1u) << "the draw varies";
        }
        Click(PanelName::Panel_Phone, "Btn_Close");
        // Gives the dialog time to finish closing before the next case opens it again.
        Step(40);
    }
}

TEST_F(Panel_PhoneTest, ThePrizeTextsSayWhatWasWonAndWhatIsStillMissing)
{
    SetBalance(37.42f);
    SetLottery(30, 0, 0, 0, 2.0f);
    ASSERT_NE(Open(PanelName::Panel_Phone), nullptr);
    bool fragment = false;
    bool cash = false;
    // Spins until a fragment prize and a cash prize have both been seen. The limit equals the
    // thirty chances given above, and the check after the loop fails if one kind never came up.
    for (int spin = 0; spin < 30 && !(fragment && cash); ++spin)
    {
        const float debrisBefore = DataManager::getCurrentDebris();
        const int cell = Spin();
        const std::string won = TextOf(PanelName::Panel_Phone, "Congratulations_Text");
        const std::string missing = TextOf(PanelName::Panel_Phone, "Stillbad_Text");
        if (kCents[cell] > 0)
        {
            cash = true;
            EXPECT_EQ(won, "获得0.01元");
            // Calculated from the balance after the prize: 37.42 plus 0.01 is 37.43, so 62.57 is
            // still missing.
            EXPECT_EQ(missing, "还差" + MoneyText::Fixed(100.0f - DataManager::getCurrentMoney(), 2) + "元即可提现");
        }
        else if (kFragments[cell] > 0.0f)
        {
            fragment = true;
            const char *amounts[8] = {"1", "2", "0.5", "", "1", "", "", "0.2"};
            EXPECT_EQ(won, std::string("获得华为P40手机碎片") + amounts[cell]);
            EXPECT_FLOAT_EQ(DataManager::getCurrentDebris(), MoneyText::Round(debrisBefore + kFragments[cell], 1));
            // rfind with position 0 tests for a prefix only, because the number that follows
            // depends on the fragments held.
            EXPECT_EQ(missing.rfind("还差", 0), 0u);
            EXPECT_EQ(missing.find(".0"), std::string::npos) << missing << ": no trailing zeros";
        }
        EXPECT_EQ(TextOf(PanelName::Panel_Phone, "Exchange_Text").rfind("华为P40 手机碎片", 0), 0u);
        // Without this the fragments would grow and change the table in use: 2 plus 1 already
        // reaches the boundary at 3.
        DataManager::setCurrentDebris(2.0f);
    }
    EXPECT_TRUE(fragment && cash);
}

TEST_F(Panel_PhoneTest, TheHighlightRunsACellEvery015SecondsForTwoOrThreeLapsAndTheNextSpinStartsWhereItStopped)
{
    SetBalance(50.0f);
    SetLottery(3, 0, 0, 0, 2.0f);
    ASSERT_NE(Open(PanelName::Panel_Phone), nullptr);
    // The first spin starts at cell 0; after that each spin's result becomes the start of the
    // next.
    int start = 0;
    for (int spin = 0; spin < 3; ++spin)
    {
        SCOPED_TRACE(spin);
        if (Shown("Prize_Image"))
        {
            Click(PanelName::Panel_Phone, "Btn_Prize_Continue");
        }
        std::vector<engine::Toggle *> cells =
            Part(PanelName::Panel_Phone, "Prize").GetComponentsInChildren<engine::Toggle>(true);
        ASSERT_EQ(cells.size(), 8u);
        // Index of the first toggle that is on, or -1 when none is lit.
        const auto lit = [&]
        {
            for (std::size_t i = 0; i < cells.size(); ++i)
            {
                if (cells[i]->GetIsOn())
                {
                    return static_cast<int>(i);
                }
            }
            return -1;
        };
        Click(PanelName::Panel_Phone, "Btn_Play");
        // Each frame is 1/60 s: a new cell lights every 9 frames.
        std::vector<std::pair<int, int>> steps; // frame, cell
        int last = lit();
        for (int frame = 1; frame <= 600 && !Phone()->playOpen(); ++frame)
        {
            Step(1);
            const int now = lit();
            // A step is normally seen as a change of the lit cell. The first step of a later spin
            // lights the cell that is already on, so no change shows; while no step is recorded,
            // the lit cell is therefore taken from frame 8 on, just before the first step is due
            // at frame 9.
            if (now != last || (steps.empty() && now >= 0 && frame >= 8))
            {
                // Keeps one cell from being recorded twice in a row, which would break the check
                // that each step moves on by one.
                if (steps.empty() || steps.back().second != now)
                {
                    steps.emplace_back(frame, now);
                }
                last = now;
            }
        }
        ASSERT_TRUE(Phone()->playOpen());
        ASSERT_FALSE(steps.empty());
        const int result = Phone()->highlighted();
        // The first step lights the cell the last spin stopped on, then one cell after another.
        EXPECT_EQ(steps.front().second, start);
        // The modulo lets cell 0 follow cell 7. At 60 frames a second 0.15 s is 9 frames, and one
        // frame of slack allows for rounding in the timer.
        for (std::size_t i = 1; i < steps.size(); ++i)
        {
            EXPECT_EQ(steps[i].second, (steps[i - 1].second + 1) % 8);
            EXPECT_NEAR(steps[i].first - steps[i - 1].first, 9, 1) << "0.15 s a cell";
        }
        EXPECT_EQ(steps.back().second, result);
        // Two or three whole laps past the start, then on to the prize.
        const int beyond = static_cast<int>(steps.size()) - 1 - ((result - start + 8) % 8);
        // What is left after taking off the first step and the distance to the prize must be whole
        // laps of eight cells. From cell 0 to cell 3, two laps take 20 steps: 20 - 1 - 3 = 16.
        // Three laps take 28 and leave 24.
        EXPECT_TRUE(beyond == 16 || beyond == 24) << steps.size() << " steps from " << start << " to " << result;
        start = result;
    }
}

TEST_F(Panel_PhoneTest, TheThreeSourcesOfChancesAndThePlayAreaShowTodaysState)
{
    struct Case
    {
        int chances, videos, reds, unclaimed;
        const char *lockText, *synthesisText, *synthesisLabel;
        const char *shown; // the play area: "Play_Text", "Lockmtmp" or "Tomorrow_Text"
    };
    // Each ten opened red packets count as one of three goals, with the remainder dropped: 12
    // gives 1/3, 25 gives 2/3 and 35 gives 3/3. With no chance left the play area offers a video
    // while fewer than three are watched. After three it shows the play text as long as red
    // packets can still bring chances, and the text for tomorrow once all goals are used up.
    const Case cases[] = {
        {1, 0, 0, 0, "可领取", "未完成", "打开10个红包(0/3)", "Play_Text"},
        {0, 1, 12, 0, "可领取", "未完成", "打开10个红包(1/3)", "Lockmtmp"},
        {0, 3, 12, 0, "已完成", "未完成", "打开10个红包(1/3)", "Play_Text"},
        {0, 3, 25, 2, "已完成", "可领取", "打开10个红包(2/3)", "Play_Text"},
        {0, 3, 35, 0, "已完成", "已完成", "打开10个红包(3/3)", "Tomorrow_Text"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.chances << " chances, " << c.videos << " videos, " << c.reds
                                        << " red packets");
        SetLottery(c.chances, c.videos, c.reds, c.unclaimed, 0.0f);
        ASSERT_NE(Open(PanelName::Panel_Phone), nullptr);
        EXPECT_EQ(TextOf(PanelName::Panel_Phone, "Text_Lock"), c.lockText);
        EXPECT_EQ(TextOf(PanelName::Panel_Phone, "Lock_Text"), "观看视频(" + std::to_string(c.videos) + "/3)");
        EXPECT_EQ(TextOf(PanelName::Panel_Phone, "Text_Synthesis"), c.synthesisText);
        EXPECT_EQ(TextOf(PanelName::Panel_Phone, "Synthesis_Text"), c.synthesisLabel);
        for (const char *area : {"Play_Text", "Lockmtmp", "Tomorrow_Text"})
        {
            // Checked for all three areas, so showing two at once fails as well as showing the
            // wrong one.
            EXPECT_EQ(Shown(area), std::string(area) == c.shown) << area;
        }
        EXPECT_EQ(Shown("Null_Image"), std::string(c.shown) == "Play_Text");
        if (std::string(c.shown) == "Play_Text")
        {
            EXPECT_EQ(TextOf(PanelName::Panel_Phone, "Play_Nub"), std::to_string(c.chances) + "次");
        }
        EXPECT_EQ(TextOf(PanelName::Panel_Phone, "Exchange_Text"), "华为P40 手机碎片0/10");
        Click(PanelName::Panel_Phone, "Btn_Close");
        Step(40);
    }
}

TEST_F(Panel_PhoneTest, OutOfChancesAndVideosPlayTellsWhereChancesComeFromOnceAndSpinsNothing)
{
    SetLottery(0, 3, 12, 0, 0.0f);
    ASSERT_NE(Open(PanelName::Panel_Phone), nullptr);
    Click(PanelName::Panel_Phone, "Btn_Play");
    // The second click comes while the first tip is still up and must not stack another one on the
    // layer.
    Click(PanelName::Panel_Phone, "Btn_Play");
    Step(2);
    const engine::Node *tips = LayerMgr::GetInstance().GetLayer(LayerType::Tips);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->ChildCount(), 1u) << "one tip while it shows";
    // The refused taps must leave the wheel playable instead of marking it as spinning.
    EXPECT_TRUE(Phone()->playOpen());
    EXPECT_EQ(Spins(), 0);
    EXPECT_FALSE(AdScreen().ShownFullScreen().has_value()) << "no video after the day's three";
}

TEST_F(Panel_PhoneTest, ChancesComeFromVideosAndFromOpenedRedPacketsAndTheServerKeepsThem)
{
    SetLottery(0, 2, 20, 2, 0.0f);
    ASSERT_NE(Open(PanelName::Panel_Phone), nullptr);

    // Claiming moves one chance from the unclaimed count to the usable one: 2 and 0 become 1 and
    // 1. The total stays the same, and so stays within what the server was told of.
    Click(PanelName::Panel_Phone, "Btn_Synthesis");
    Settle();
    EXPECT_EQ(DataManager::getCurrentLottery(), 1);
    EXPECT_EQ(DataManager::getRedMergaLotteryNum(), 1);
    EXPECT_EQ(TextOf(PanelName::Panel_Phone, "Play_Nub"), "1次");
    ExpectServerLottery();

    VideoReady();
    Click(PanelName::Panel_Phone, "Btn_Lock");
    EXPECT_EQ(DataManager::getCurrentLottery(), 1) << "nothing before the video has paid";
    CloseFullScreenAd();
    Settle();
    EXPECT_EQ(DataManager::getCurrentLottery(), 2);
    EXPECT_EQ(DataManager::getShowVideoNum(), 3);
    EXPECT_EQ(TextOf(PanelName::Panel_Phone, "Text_Lock"), "已完成");
    ExpectServerLottery();

    // The day's three videos are watched: no further video.
    VideoReady();
    // A video was made ready just before this click, so if none is shown the reason is the daily
    // limit and not a missing ad.
    Click(PanelName::Panel_Phone, "Btn_Lock");
    Step(30);
    EXPECT_FALSE(AdScreen().ShownFullScreen().has_value());
    EXPECT_EQ(DataManager::getCurrentLottery(), 2);
}

TEST_F(Panel_PhoneTest, WithNoChanceLeftTheVideoPaysForTheSpinItself)
{
    SetBalance(10.0f);
    SetLottery(0, 0, 0, 0, 1.0f);
    ASSERT_NE(Open(PanelName::Panel_Phone), nullptr);
    EXPECT_TRUE(Shown("Lockmtmp"));
    VideoReady();
    Click(PanelName::Panel_Phone, "Btn_Play");
    EXPECT_EQ(Spins(), 0);
    CloseFullScreenAd();
    // Read right after the ad closes, with no frames stepped in between: the reward itself starts
    // the spin, and no second tap is needed.
    EXPECT_EQ(Spins(), 1);
    EXPECT_FALSE(Phone()->playOpen());
    ASSERT_TRUE(UntilStopped());
    Settle();
    EXPECT_EQ(DataManager::getCurrentLottery(), 0) << "the video paid, not a chance";
    EXPECT_EQ(DataManager::getShowVideoNum(), 1);
    EXPECT_EQ(ServerCents(), Cents(DataManager::getCurrentMoney()));
    ExpectServerLottery();
}

TEST_F(Panel_PhoneTest, TapsInOneFrameSpinOnceAndAVideoThatPaysDuringASpinStartsNoSecondSpin)
{
    SetBalance(10.0f);
    // A double tap with a chance: one spin, one chance used.
    SetLottery(2, 0, 0, 1, 1.0f);
    ASSERT_NE(Open(PanelName::Panel_Phone), nullptr);
    // Both taps arrive before a frame passes, so the first has to block the second at once. One of
    // the two chances must remain.
    DoubleTap(PanelName::Panel_Phone, "Btn_Play");
    EXPECT_EQ(Spins(), 1);
    EXPECT_EQ(DataManager::getCurrentLottery(), 1);
    EXPECT_EQ(Tracked("phone_click_inside").size(), 1u);
    ASSERT_TRUE(UntilStopped());
    Settle();
    if (Shown("Prize_Image"))
    {
        Click(PanelName::Panel_Phone, "Btn_Prize_Continue");
    }

    // Out of chances: play asks for a video; a red-packet chance claimed and a tap on play in the same
    // frame start a spin before the video has paid.
    DataManager::setCurrentLottery(0);
    // Tells the server of the zero set by hand, so that the comparison at the end starts from
    // equal counters.
    client->LotteryData();
    Settle();
    Click(PanelName::Panel_Phone, "Btn_Play"); // no video ready yet: a load starts
    VideoReady();
    // The first tap finds no chance and shows the video. The second claims the red-packet chance,
    // taking the count from 0 to 1, and the third spends it on the second spin. When the video
    // then pays, the wheel is already running, so the reward raises the count to 1 instead of
    // starting a third spin.
    TapInOneFrame(PanelName::Panel_Phone, {"Btn_Play", "Btn_Synthesis", "Btn_Play"});
    EXPECT_EQ(Spins(), 2);
    EXPECT_FALSE(Phone()->playOpen());
    CloseFullScreenAd();
    EXPECT_EQ(Spins(), 2) << "the reward arrived during the spin and started no second one";
    EXPECT_EQ(DataManager::getShowVideoNum(), 1);
    EXPECT_EQ(DataManager::getCurrentLottery(), 1) << "the paid spin is kept as a chance";
    ASSERT_TRUE(UntilStopped());
    // Another 60 frames, one second, would reveal a spin that started late, after the running one
    // had stopped.
    Step(60);
    EXPECT_TRUE(Phone()->playOpen());
    EXPECT_EQ(Spins(), 2);
    Settle();
    ExpectServerLottery();
    EXPECT_EQ(ServerCents(), Cents(DataManager::getCurrentMoney()));
}

TEST_F(Panel_PhoneTest, ClosingDuringASpinStopsItWithoutAPrizeAndShowsTheBalanceOnTheMainScene)
{
    SetBalance(10.0f);
    SetLottery(1, 0, 0, 0, 1.0f);
    // Stands in for the main scene's balance label and is created before the wheel opens, so that
    // it is there to be updated when the wheel closes.
    engine::Node &label = engine::Node::Create("WithDraw_Text");
    label.AddComponent<engine::Text>();
    ASSERT_NE(Open(PanelName::Panel_Phone), nullptr);
    Click(PanelName::Panel_Phone, "Btn_Play");
    Advance(0.5);
    Click(PanelName::Panel_Phone, "Btn_Close");
    // The longest run is three laps plus seven cells and the first step, 32 steps of 0.15 s or 4.8
    // s. Five seconds are therefore enough for a spin that kept running to show its prize.
    Advance(5.0);
    Settle();
    EXPECT_FALSE(IsOpen(PanelName::Panel_Phone));
    EXPECT_EQ(label.GetComponent<engine::Text>()->GetText(), "10.00");
    EXPECT_EQ(DataManager::getCurrentLottery(), 0) << "the chance went with the spin";
    EXPECT_FLOAT_EQ(DataManager::getCurrentDebris(), 1.0f) << "no prize";
    EXPECT_EQ(ServerCents(), 1000);
    ExpectServerLottery();
}

// Draws straight from the static function, which takes the balance and fragments from DataManager,
// so no panel is opened and no chance is spent.
TEST_F(Panel_PhoneTest, AtFiftyYuanAndTwoFragmentsTheDrawsFollowTheFirstTable)
{
    DataManager::setCurrentMoney(50.0f);
    DataManager::setCurrentDebris(2.0f);
    int counts[8] = {};
    const int draws = 4000;
    for (int i = 0; i < draws; ++i)
    {
        ++counts[Panel_Phone::GetLotteryResult()];
    }
    // These cells have weight 0 in the first table, so a single hit is an error however many draws
    // are made.
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[5], 0);
    for (int cell = 0; cell < 8; ++cell)
    {
        // Weights are percentages, so 30 means an expected share of 0.30. With 4000 draws the
        // standard deviation of such a share is about 0.007, which makes 0.03 roughly four
        // deviations: wide enough for chance, narrow enough to notice a wrong table.
        EXPECT_NEAR(counts[cell] / static_cast<double>(draws), Panel_Phone::GetRange0[cell] / 100.0, 0.03) << cell;
    }
}

} // namespace
