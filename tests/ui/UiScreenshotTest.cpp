#include "core/LogicMgr.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "support/OffscreenShot.h"
#include "ui/LogicTips.h"
#include "ui/PanelMgr.h"
#include "ui/UiFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

/// Renders the UI offscreen at the reference size and keeps PNGs to look at
/// (in $MORVESSA_SHOT_DIR, else the system's temporary directory).
class UiScreenshotTest : public ui_test::UiFixture
{
  protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        offscreen = testing_support::OffscreenShot::Attach(Eng());
        ASSERT_NE(offscreen, nullptr);
        testing_support::OffscreenShot::AddBackdrop(*canvas);
    }
    void Save(const std::string &name)
    {
        EXPECT_TRUE(testing_support::OffscreenShot::Save(*offscreen, "ui-" + name + ".png"));
    }
    /// The pixel at a screen point as 0xRRGGBB.
    std::uint32_t Pixel(int x, int y) const
    {
        return testing_support::OffscreenShot::Pixel(*offscreen, x, y);
    }
    static int Brightness(std::uint32_t rgb)
    {
        return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
    }

    static constexpr std::uint32_t kBackdrop = 0x8CBFF2u;
    engine::OffscreenTarget *offscreen = nullptr;
};

class ShowStyleShot : public UiScreenshotTest, public testing::WithParamInterface<PanelMgr::PanelShowStyle>
{
};

TEST_P(ShowStyleShot, MidAnimationTheMaskDarkensTheBoardAndThePanelIsOnItsWay)
{
    const auto style = GetParam();
    UsePanel({.name = PanelName::Panel_Gold,
              .show = style,
              .mask = PanelMgr::PanelMaskSytle::Translucence,
              .duration = 0.5f});
    PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Gold);
    Advance(style == PanelMgr::PanelShowStyle::Nomal ? 0.05 : 0.25);
    Save("style-" + std::to_string(static_cast<int>(style)));
    // The mask travels with its panel: wherever the panel is now, the board is covered.
    const engine::Vec3 at = Panel(PanelName::Panel_Gold)->GetNode().GetPosition();
    const int x = 540 + static_cast<int>(at.x);
    const int y = 960 - static_cast<int>(at.y);
    if (x >= 0 && x < 1080 && y >= 0 && y < 1920)
    {
        EXPECT_NE(Pixel(x, y), kBackdrop);
    }
    if (style == PanelMgr::PanelShowStyle::Nomal)
    {
        EXPECT_LT(Brightness(Pixel(10, 10)), 90); // the board under a 90 % black mask
        EXPECT_EQ(Pixel(200, 1080), 0xF4EBD8u);   // the skin at rest, where the test skin is plain
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, ShowStyleShot,
                         testing::Values(PanelMgr::PanelShowStyle::Nomal, PanelMgr::PanelShowStyle::CenterScaleBigNomal,
                                         PanelMgr::PanelShowStyle::UpToSlide, PanelMgr::PanelShowStyle::DownToSlide,
                                         PanelMgr::PanelShowStyle::LeftToSlide, PanelMgr::PanelShowStyle::RightToSlide,
                                         PanelMgr::PanelShowStyle::SomeplaceToSlide));

TEST_F(UiScreenshotTest, ThreeStackedTips)
{
    LogicTips &tips = *LogicMgr::GetInstance()->GetLogic<LogicTips>();
    tips.AddTips("金币 +100");
    tips.AddTips("今日次数已用完");
    tips.AddTips("视频还没有准备好");
    // Just started: all three rise towards the template's end point, so they are shot before they close up.
    Step(2);
    Save("tips");
    // Three dark bands one above the other, with the board showing between them.
    const engine::Node &first = *tips.LastTips()->GetParent()->GetChild(0);
    const float risen = first.GetLocalPosition().y;
    const int y0 = 960 - static_cast<int>(risen);
    EXPECT_LT(Brightness(Pixel(200, y0)), 200);
    EXPECT_LT(Brightness(Pixel(200, y0 + 132)), 200);
    EXPECT_LT(Brightness(Pixel(200, y0 + 264)), 200);
    EXPECT_GT(Brightness(Pixel(200, y0 + 66)), 400);
}

} // namespace
