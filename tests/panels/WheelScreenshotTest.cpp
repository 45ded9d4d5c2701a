// The wheel and the lucky red packet as a player sees them, in each of their states, rendered
// offscreen and kept as PNGs to look at (in $MORVESSA_SHOT_DIR, else the system's temporary directory).
#include "DialogFixture.h"
#include "data/DataManager.h"
#include "panels/Panel_Phone.h"
#include "support/OffscreenShot.h"

#include <gtest/gtest.h>

namespace
{

// Each test drives the real dialogs and checks a pixel, a node or a flag besides saving pictures,
// so a broken state can fail the run before anyone looks at the PNGs.
class WheelScreenshotTest : public panels_test::DialogFixture
{
  protected:
    // The base set-up goes first, because the engine and the canvas used here belong to it.
    void SetUp() override
    {
        DialogFixture::SetUp();
        offscreen = testing_support::OffscreenShot::Attach(Eng());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so Save and PixelAt never
        // dereference a null target.
        ASSERT_NE(offscreen, nullptr);
        testing_support::OffscreenShot::AddBackdrop(*canvas);
        DataManager::setCurrentMoney(37.42f);
        // The fixed seed keeps the draws repeatable, so the prize hunt below does not depend on
        // the luck of a run.
        Config::SetRandomSeed(20261223);
    }
    void Save(const std::string &name)
    {
        EXPECT_TRUE(testing_support::OffscreenShot::Save(*offscreen, "wheel-" + name + ".png"));
    }
    std::uint32_t PixelAt(const engine::Node &node) const
    {
        const engine::Vec2 p = testing_support::PointerDriver::ScreenPointOf(node);
        return testing_support::OffscreenShot::Pixel(*offscreen, static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Colours are packed as 0xRRGGBB: for 0xC81E0A the shift and mask leave 0xC8, which is 200,
    // and Blue reads the low byte, 10.
    static int Red(std::uint32_t rgb)
    {
        return static_cast<int>((rgb >> 16) & 0xFF);
    }
    static int Blue(std::uint32_t rgb)
    {
        return static_cast<int>(rgb & 0xFF);
    }
    // Gives null when the open panel is missing or of another type; callers dereference the
    // result, so Panel_Phone must be open.
    Panel_Phone *Phone()
    {
        return dynamic_cast<Panel_Phone *>(PanelMgr::GetInstance().GetPanel(PanelName::Panel_Phone));
    }
    /// Spins until the prize shows, then shows it.
    void SpinToPrize()
    {
        // A prize still showing from the last spin has to be dismissed before the wheel is played
        // again.
        if (Part(PanelName::Panel_Phone, "Prize_Image").ActiveInHierarchy())
        {
            Click(PanelName::Panel_Phone, "Btn_Prize_Continue");
        }
        Click(PanelName::Panel_Phone, "Btn_Play");
        // Coarse frames: the spin runs on game time, and every frame is drawn.
        for (int i = 0; i < 200 && !Phone()->playOpen(); ++i)
        {
            // At most 200 steps of 0.05 s, so a spin gets 10 s of game time before the assertion
            // below gives up.
            Step(1, 0.05);
        }
        ASSERT_TRUE(Phone()->playOpen());
        Step(2);
    }

    engine::OffscreenTarget *offscreen = nullptr;
};

TEST_F(WheelScreenshotTest, TheLuckyRedPacketClosedAndOpened)
{
    ASSERT_NE(Open(PanelName::Panel_Lottery, {true}), nullptr);
    Advance(0.6);
    Save("lottery-closed");
    EXPECT_GT(Red(PixelAt(Part(PanelName::Panel_Lottery, "Luck"))), 150) << "a red packet";
    Click(PanelName::Panel_Lottery, "Btn_Close");
    Advance(1.0);

    ASSERT_NE(Open(PanelName::Panel_Lottery, {false}), nullptr);
    Advance(0.6);
    Save("lottery-opened");
    const std::uint32_t button = PixelAt(Part(PanelName::Panel_Lottery, "Btn_withdraw"));
    // Gold is strong in red and weak in blue: with a blue of 40 the red must be over 140, which a
    // grey or white button cannot reach.
    EXPECT_GT(Red(button), Blue(button) + 100) << "a gold button on the opened packet";
}

TEST_F(WheelScreenshotTest, TheWheelInEachOfItsStates)
{
    struct State
    {
        const char *file;
        int chances, videos, reds, unclaimed;
        const char *shown; // the play area's node that shows
    };
    // Chances left show the play text whatever else is set; with none left, the video and red
    // packet counts decide between the lock and the text for tomorrow.
    const State states[] = {{"phone-chances", 2, 1, 14, 1, "Play_Text"},
                            {"phone-video-needed", 0, 1, 14, 0, "Lockmtmp"},
                            {"phone-tomorrow", 0, 3, 30, 0, "Tomorrow_Text"}};
    for (const State &s : states)
    {
        SCOPED_TRACE(s.file);
        // The counters are set while the panel is closed, so that each row is seen by a fresh
        // opening.
        DataManager::setCurrentLottery(s.chances);
        DataManager::setShowVideoNum(s.videos);
        DataManager::setMergaRedNum(s.reds);
        DataManager::setRedMergaLotteryNum(s.unclaimed);
        DataManager::setCurrentDebris(6.4f);
        ASSERT_NE(Open(PanelName::Panel_Phone), nullptr);
        Advance(0.6);
        Save(s.file);
        EXPECT_TRUE(Part(PanelName::Panel_Phone, s.shown).ActiveInHierarchy());
        Click(PanelName::Panel_Phone, "Btn_Close");
        Advance(1.0);
    }
}

TEST_F(WheelScreenshotTest, TheWheelSpinningAndItsTwoPrizePopUps)
{
    // Forty chances are more than the first spin and the loop's 20 can use.
    DataManager::setCurrentLottery(40);
    DataManager::setCurrentDebris(2.0f);
    ASSERT_NE(Open(PanelName::Panel_Phone), nullptr);
    Advance(0.6);
    Click(PanelName::Panel_Phone, "Btn_Play");
    Advance(0.5);
    Save("phone-spinning");
    EXPECT_FALSE(Phone()->playOpen());
    // The first spin must finish before SpinToPrize presses the play button again.
    for (int i = 0; i < 200 && !Phone()->playOpen(); ++i)
    {
        Step(1, 0.05);
    }
    bool fragment = false;
    bool cash = false;
    // Under 3 fragments most prizes are fragments; over 7.5 there are only cash and nothing.
    for (int spin = 0; spin < 20 && !(fragment && cash); ++spin)
    {
        // Starts at 2.0 to draw a fragment, then moves to 7.6, where only cash is left to win.
        DataManager::setCurrentDebris(fragment ? 7.6f : 2.0f);
        SpinToPrize();
        const std::string won = TextOf(PanelName::Panel_Phone, "Congratulations_Text");
        const bool isCash = won.find("元") != std::string::npos;
        // A spin can win nothing, so the prize picture must be up as well; each kind is saved only
        // the first time it comes.
        if (Part(PanelName::Panel_Phone, "Prize_Image").ActiveInHierarchy() &&
            ((isCash && !cash) || (!isCash && !fragment)))
        {
            Save(isCash ? "phone-prize-cash" : "phone-prize-fragment");
            (isCash ? cash : fragment) = true;
        }
        Click(PanelName::Panel_Phone, "Btn_Prize_Continue");
    }
    EXPECT_TRUE(fragment && cash);
}

} // namespace
