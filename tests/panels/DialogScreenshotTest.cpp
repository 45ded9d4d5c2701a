/*
 * Renders the dialogs into an offscreen target, saves each picture and checks a few pixels of it.
 * Set-up attaches the target, lays a light backdrop under the dialogs and stores score and level
 * values before anything opens. A table of shots drives the parameterised test, which prepares the
 * data a dialog needs, opens it, saves it and then samples the corner, the card and the main
 * button. Colours travel as packed 24-bit values that Channel takes apart.
 */
#include "DialogFixture.h"
#include "data/DataManager.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "net/Download.h"
#include "support/OffscreenShot.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

/// The dialogs rendered offscreen at the reference size over a light board, kept as PNGs to look at
/// (in $MORVESSA_SHOT_DIR, else the system's temporary directory).
class DialogScreenshotTest : public panels_test::DialogFixture
{
  protected:
    void SetUp() override
    {
        // The base set-up has to come first, because it creates the engine that the target
        // attaches to and the canvas that receives the backdrop.
        DialogFixture::SetUp();
        offscreen = testing_support::OffscreenShot::Attach(Eng());
        ASSERT_NE(offscreen, nullptr);
        testing_support::OffscreenShot::AddBackdrop(*canvas);
        // Called with an argument, these DataManager getters store the value. They run before a
        // dialog opens so that it finds the numbers in place.
        DataManager::getScore(23456);
        DataManager::getMaxScore(131072);
        DataManager::getLevel(8);
    }
    void Save(const std::string &name)
    {
        // A failed save is reported without stopping the test, so the pixel checks after it still
        // run.
        EXPECT_TRUE(testing_support::OffscreenShot::Save(*offscreen, "dialog-" + name + ".png"));
    }
    std::uint32_t Pixel(int x, int y) const
    {
        return testing_support::OffscreenShot::Pixel(*offscreen, x, y);
    }
    /// The colour at the middle of a node, as drawn.
    std::uint32_t PixelAt(const engine::Node &node) const
    {
        const engine::Vec2 p = testing_support::PointerDriver::ScreenPointOf(node);
        return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    static int Channel(std::uint32_t rgb, int shift)
    {
        // With 0x8cbff2, a shift of 16 gives 140, a shift of 8 gives 191 and a shift of 0 gives
        // 242.
        return static_cast<int>((rgb >> shift) & 0xFF);
    }

    engine::OffscreenTarget *offscreen = nullptr;
};

struct Shot
{
    const char *file;
    PanelName name;
    // For the checkpoint dialog this is the result. For the version dialog it is the same opening
    // argument, where false stands for a required update that is already downloading. The other
    // dialogs ignore it.
    bool win;
    const char *button;
    bool green; // else orange
};

class DialogShot : public DialogScreenshotTest, public testing::WithParamInterface<Shot>
{
};

TEST_P(DialogShot, TheDialogSitsOnADarkenedBoardWithItsButtonInColour)
{
    const Shot &shot = GetParam();
    if (shot.name == PanelName::Panel_PassCheckpoint && shot.win)
    {
        DataManager::addLevelScore(1);
    }
    if (shot.name == PanelName::Panel_Version)
    {
        UpdateConfig info;
        info.title = "新版本 1.0.25";
        info.des = "合成更顺滑，新增天空车活动。";
        HttpDataManager::saveUpdateConfig(info);
        if (!shot.win)
        {
            // A required update, its package on the way.
            Download &download = engine::Node::Create("Download").AddComponent<Download>();
            download.downType = Download::DownType::DownIng;
            // 138240 of 307200 bytes is 45 percent, so the picture shows a bar that is clearly
            // neither empty nor full.
            download.received = 138240;
            download.total = 307200;
        }
    }
    const bool withArgument = shot.name == PanelName::Panel_PassCheckpoint || shot.name == PanelName::Panel_Version;
    // Two dialogs take an argument; the rest are opened with an empty list.
    ASSERT_NE(Open(shot.name, withArgument ? ViewArgs{shot.win} : ViewArgs{}), nullptr);
    Step(2);
    Save(shot.file);
    // The mask darkens the board around the dialog.
    const std::uint32_t corner = Pixel(10, 10);
    // The three channels add up to at most 765. A light backdrop such as 0x8cbff2 adds up to 573,
    // so a sum under 300 needs the mask over it, and the card's sum above 600 cannot come from
    // bare backdrop.
    EXPECT_LT(Channel(corner, 16) + Channel(corner, 8) + Channel(corner, 0), 300);
    // The dialog's card is light and its main button carries its colour.
    const std::uint32_t card = PixelAt(Part(shot.name, "Bg"));
    EXPECT_GT(Channel(card, 16) + Channel(card, 8) + Channel(card, 0), 600);
    const std::uint32_t button = PixelAt(Part(shot.name, shot.button));
    if (shot.green)
    {
        // Green is compared with red, since an orange button is strong in red too.
        EXPECT_GT(Channel(button, 8), Channel(button, 16) + 40);
    }
    else
    {
        // Orange is recognised by red standing far above blue, which a white or grey button could
        // not meet.
        EXPECT_GT(Channel(button, 16), Channel(button, 0) + 100);
    }
}

TEST_F(DialogScreenshotTest, TheTestDialogSettlesOnADarkenedBoard)
{
    ASSERT_NE(Open(PanelName::Panel_Gold), nullptr);
    Step(60); // it opens with any of the show styles
    Save("gold");
    const std::uint32_t corner = Pixel(10, 10);
    EXPECT_LT(Channel(corner, 16) + Channel(corner, 8) + Channel(corner, 0), 300);
    const std::uint32_t card = Pixel(200, 960); // beside the buttons
    EXPECT_GT(Channel(card, 16) + Channel(card, 8) + Channel(card, 0), 600);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogShot,
    testing::Values(Shot{"levelup", PanelName::Panel_LevelUp, false, "Btn_Continue", true},
                    Shot{"checkpoint-passed", PanelName::Panel_PassCheckpoint, true, "Btn_Continue", true},
                    Shot{"checkpoint-lost", PanelName::Panel_PassCheckpoint, false, "Btn_Lose_Continue", false},
                    Shot{"restart", PanelName::Panel_Restart, false, "Btn_Continue", false},
                    Shot{"settings", PanelName::Panel_GameSite, false, "Btn_Quit", false},
                    Shot{"version", PanelName::Panel_Version, true, "Btn_Now", false},
                    Shot{"version-downloading", PanelName::Panel_Version, false, "Btn_Now", false},
                    Shot{"skycart", PanelName::Panel_SkyCart, false, "Btn_Open", false}),
    [](const testing::TestParamInfo<Shot> &param)
    {
        std::string name = param.param.file;
        // GoogleTest allows no hyphen in a parameter name, so "checkpoint-lost" becomes
        // "checkpointlost". The names must also stay distinct after this, as they do for the rows
        // above.
        std::erase(name, '-');
        return name;
    });

} // namespace
