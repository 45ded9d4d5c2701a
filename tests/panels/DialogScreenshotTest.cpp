#include "DialogFixture.h"
#include "data/DataManager.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"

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
        DialogFixture::SetUp();
        auto target = engine::OffscreenTarget::Create(1080, 1920);
        ASSERT_NE(target, nullptr);
        offscreen = target.get();
        Eng().GetService<engine::Renderer>().SetTarget(std::move(target));
        engine::Node &backdrop = engine::Node::CreateUi("Backdrop", canvas.Get());
        backdrop.SetSizeDelta({1080.0f, 1920.0f});
        backdrop.AddComponent<engine::Image>().SetColor({0.55f, 0.75f, 0.95f, 1.0f});
        DataManager::getScore(23456);
        DataManager::getMaxScore(131072);
        DataManager::getLevel(8);
    }
    void Save(const std::string &name)
    {
        const char *dir = std::getenv("MORVESSA_SHOT_DIR");
        const std::filesystem::path folder = dir != nullptr ? dir : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(offscreen->SavePng(folder / ("dialog-" + name + ".png")));
    }
    std::uint32_t Pixel(int x, int y) const
    {
        SDL_Surface *surface = offscreen->GetSurface();
        const auto *row = static_cast<const std::uint8_t *>(surface->pixels) + y * surface->pitch;
        std::uint32_t raw = 0;
        std::memcpy(&raw, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
        std::uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(raw, surface->format, &r, &g, &b);
        return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
    }
    /// The colour at the middle of a node, as drawn.
    std::uint32_t PixelAt(const engine::Node &node) const
    {
        const engine::Vec2 p = testing_support::PointerDriver::ScreenPointOf(node);
        return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    static int Channel(std::uint32_t rgb, int shift)
    {
        return static_cast<int>((rgb >> shift) & 0xFF);
    }

    engine::OffscreenTarget *offscreen = nullptr;
};

struct Shot
{
    const char *file;
    PanelName name;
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
    ASSERT_NE(Open(shot.name, shot.name == PanelName::Panel_PassCheckpoint ? ViewArgs{shot.win} : ViewArgs{}), nullptr);
    Step(2);
    Save(shot.file);
    // The mask darkens the board around the dialog.
    const std::uint32_t corner = Pixel(10, 10);
    EXPECT_LT(Channel(corner, 16) + Channel(corner, 8) + Channel(corner, 0), 300);
    // The dialog's card is light and its main button carries its colour.
    const std::uint32_t card = PixelAt(Part(shot.name, "Bg"));
    EXPECT_GT(Channel(card, 16) + Channel(card, 8) + Channel(card, 0), 600);
    const std::uint32_t button = PixelAt(Part(shot.name, shot.button));
    if (shot.green)
    {
        EXPECT_GT(Channel(button, 8), Channel(button, 16) + 40);
    }
    else
    {
        EXPECT_GT(Channel(button, 16), Channel(button, 0) + 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogShot,
    testing::Values(Shot{"levelup", PanelName::Panel_LevelUp, false, "Btn_Continue", true},
                    Shot{"checkpoint-passed", PanelName::Panel_PassCheckpoint, true, "Btn_Continue", true},
                    Shot{"checkpoint-lost", PanelName::Panel_PassCheckpoint, false, "Btn_Lose_Continue", false},
                    Shot{"restart", PanelName::Panel_Restart, false, "Btn_Continue", false}),
    [](const testing::TestParamInfo<Shot> &param)
    {
        std::string name = param.param.file;
        std::erase(name, '-');
        return name;
    });

} // namespace
