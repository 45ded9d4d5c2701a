// A rewarded video over the running game: the board stops and is saved while the ad covers it, the
// player's touches go to the ad, and the game goes on where it stood once the ad is closed.
#include "board/ClassSphere.h"
#include "board/Config.h"
#include "data/DataManager.h"
#include "engine/Device.h"
#include "engine/Resources.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Screen.h"
#include "platform/desktop/DesktopAdNetwork.h"
#include "support/OffscreenShot.h"
#include "support/PointerDriver.h"
#include "support/StoreTest.h"
#include "ui/SceneBase.h"
#include "ui/SceneMgr.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The rewarded placement that both tests load and show; loading, readiness check and show have to
// name the same one.
constexpr const char *kVideo = "b00000000000c1";

// Plays the game's real start up to the main scene, with ads that behave predictably, so that a
// test can lay an ad over a live board.
class AdOverBoardTest : public testing_support::StoreTest
{
  protected:
    std::string SettingsJson() const override
    {
        // The tests' waits are built on these durations. A fill rate of 1 makes loads succeed, 1.2
        // s outlasts the 0.5 s load delay, and the waits after a show pass 4 s for a video and 2 s
        // for an interstitial. Changing a value here means changing those waits too.
        return R"({"analytics": {"app_id": "0123456789abcdef0123456789abcdef"},
                   "host": {"channel": "qlm", "Code": "19"},
                   "adnet": {"load_delay": "0.5", "fill_rate": "1", "video_seconds": "4",
                             "interstitial_seconds": "2"}})";
    }
    void TearDown() override
    {
        // The forced reachability is static state and would otherwise carry over into later tests.
        engine::Device::ForceReachability(std::nullopt);
        StoreTest::TearDown();
    }
    static SceneType Current()
    {
        SceneBase *scene = SceneMgr::GetInstance().current();
        return scene != nullptr ? scene->type() : SceneType::None;
    }
    /// The game from its start scene into the main scene, as a player starts it.
    void EnterMainScene()
    {
        // Set before the start scene exists, so that the start does not depend on the network of
        // the machine running the test.
        engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        ASSERT_NE(Eng().GetResources().Instantiate("Start"), nullptr);
        // Waits at most 900 frames, so a start that gets stuck ends in the assertion below instead
        // of looping for ever.
        for (int i = 0; i < 900 && Current() != SceneType::Scene_Main; ++i)
        {
            Step(1);
        }
        ASSERT_EQ(Current(), SceneType::Scene_Main);
        Step(5);
    }
    std::size_t SpheresOnBoard() const
    {
        return Config::SphereParent ? Config::SphereParent->ChildCount() : 0;
    }
};

TEST_F(AdOverBoardTest, AVideoFreezesAndSavesTheBoardTakesTheTouchesAndTheSphereFliesOnAfterTheClose)
{
    EnterMainScene();
    auto *network = dynamic_cast<platform::DesktopAdNetwork *>(platform::AdNetwork::Current().get());
    ASSERT_NE(network, nullptr) << "the desktop platform installs the ad network";
    network->Initialize("a0123456789abc", "0123456789abcdef0123456789abcdef", {});
    network->LoadRewardedVideo(kVideo, {});
    Advance(1.2);
    ASSERT_TRUE(network->IsRewardedVideoReady(kVideo));

    // Empties the saved board first, so that any sphere found there later must have been written
    // when the ad covered the game.
    DataManager::getSphereInfo(std::vector<SphereInfo>{});
    ClassSphere *sphere =
        Config::Instance()->CreateSphere(*Config::SphereParent, 64, {-200, -200}, ClassSphere::Type::nomal);
    ASSERT_NE(sphere, nullptr);
    engine::Rigidbody2D &body = *sphere->Rigidbody();
    // Only rotation stays frozen; with gravity on as well, the sphere is free to fall.
    body.SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
    body.SetGravityScale(1.0f);
    Step(12);
    // Measured before the ad appears, as the reference for direction and speed after the close.
    const float fallSpeed = body.GetVelocity().y;
    ASSERT_GT(std::abs(fallSpeed), 1.0f) << "the sphere falls (toward the base)";
    const std::size_t spheres = SpheresOnBoard();

    network->ShowRewardedVideo(kVideo);
    Step(1);
    ASSERT_TRUE(network->Screen().ShownFullScreen().has_value());
    // Read one frame into the ad, when the board must already stand still; later positions are
    // compared with this one.
    const engine::Vec3 frozenAt = sphere->GetNode().GetPosition();
    const auto saved = DataManager::getSphereInfo();
    ASSERT_FALSE(saved.empty()) << "covering the game saves the board";
    // The sphere was added last, so it is the last entry saved. The half unit of tolerance allows
    // for small differences between the saved and the live position.
    EXPECT_NEAR(saved.back().pos[1], sphere->GetNode().GetAnchoredPosition().y, 0.5);
    EXPECT_EQ(saved.back().num, 64.0);

    // Touches while the ad covers the game: a drag and a tap on the board reach the ad only.
    testing_support::PointerDriver pointer(Eng());
    const engine::Vec2 slot = engine::Screen::CanvasToScreen({0.0f, -600.0f});
    pointer.Drag(slot, {slot.x + 100.0f, slot.y - 300.0f}, 6);
    pointer.Click(slot);
    Advance(2.0);
    // Compared exactly on purpose: after two seconds under the ad even one small physics step
    // would show.
    EXPECT_EQ(sphere->GetNode().GetPosition().y, frozenAt.y) << "the board moved under the ad";
    EXPECT_EQ(SpheresOnBoard(), spheres) << "a touch under the ad launched a sphere";

    // Together with the 2.0 s above this makes 4.2 s, past the 4 s video, so the close button must
    // be active by now.
    Advance(2.2);
    engine::Node *close = Eng().GetScene().Find(platform::DesktopAdScreen::kFullScreenNode);
    ASSERT_NE(close, nullptr);
    close = close->Find(platform::DesktopAdScreen::kCloseButton);
    ASSERT_TRUE(close != nullptr && close->ActiveInHierarchy());
    // Closes with a real touch on the button, which shows that the ad still receives the touches
    // that the board does not.
    pointer.Click(testing_support::PointerDriver::ScreenPointOf(*close));
    EXPECT_FALSE(network->Screen().ShownFullScreen().has_value());
    Step(6);
    // The product is positive only if the sphere moved the way it was falling, whichever sign that
    // has: a speed of −300 and a move of −20 give 6000, a move of +20 gives −6000.
    const float moved = sphere->GetNode().GetPosition().y - frozenAt.y;
    EXPECT_GT(moved * fallSpeed, 0.0f) << "the sphere flies on after the close, the way it fell";
    // The tolerance is as wide as the speed itself, so −300 accepts −600 to 0. That leaves room
    // for what gravity adds in six frames, but a reversed sphere fails.
    EXPECT_NEAR(body.GetVelocity().y, fallSpeed, std::abs(fallSpeed)) << "it keeps its speed";
    EXPECT_EQ(SpheresOnBoard(), spheres);
}

// Saves pictures for the eye and checks single pixels, each chosen where just one part of the ad
// can be seen. The full-screen ads are closed before the next format, so they do not cover the
// banner and the card.
TEST_F(AdOverBoardTest, PicturesOfEachFormatOverTheMainScene)
{
    EnterMainScene();
    engine::OffscreenTarget *target = testing_support::OffscreenShot::Attach(Eng());
    ASSERT_NE(target, nullptr);
    constexpr double kCoarse = 0.25; // every frame is drawn: few and long ones
    auto *network = dynamic_cast<platform::DesktopAdNetwork *>(platform::AdNetwork::Current().get());
    ASSERT_NE(network, nullptr);
    network->Initialize("a0123456789abc", "0123456789abcdef0123456789abcdef", {});
    for (const char *placement : {"b00000000000d1", "b00000000000d2", "b00000000000d3", "b00000000000d4"})
    {
        network->LoadInterstitial(placement, {});
    }
    network->LoadRewardedVideo(kVideo, {});
    network->LoadBanner("b00000000000d5", 1080, 150);
    network->LoadNative("b00000000000d6", {});
    Advance(1.2, kCoarse);
    const auto pixel = [&](int x, int y) { return testing_support::OffscreenShot::Pixel(*target, x, y); };

    network->ShowInterstitial("b00000000000d1");
    Advance(1.0, kCoarse);
    testing_support::OffscreenShot::Save(*target, "ad-interstitial.png");
    EXPECT_EQ(pixel(15, 1000), 0x121218u) << "the ad's backdrop covers the game";
    // 1.0 s and 1.2 s pass the interstitial's two seconds, so it can be closed.
    Advance(1.2, kCoarse);
    network->Screen().PressClose();
    Step(2);

    network->ShowRewardedVideo(kVideo);
    // The first picture falls within the 4 s video; three more seconds reach 4.5 s, so the second
    // shows its finished state.
    Advance(1.5, kCoarse);
    testing_support::OffscreenShot::Save(*target, "ad-video.png");
    Advance(3.0, kCoarse);
    testing_support::OffscreenShot::Save(*target, "ad-video-done.png");
    network->Screen().PressClose();
    Step(2);

    // Sampled before the banner is shown. On a 1920-pixel screen the 150-pixel strip starts at row
    // 1770, so row 1900 lies inside it.
    const std::uint32_t boardBottom = pixel(300, 1900);
    network->ShowBanner("b00000000000d5", platform::BannerPosition::Bottom);
    Step(2);
    EXPECT_NE(pixel(300, 1900), boardBottom) << "no strip at the bottom";

    // The card as the game lays it out on a 1080 × 1920 screen, centred (height 0).
    platform::NativeAdLayout layout;
    // The parts are placed relative to the card: the call to action begins at row 682 + 450 =
    // 1132, which puts the pixel at row 1200 inside it.
    layout.card = {92, 682, 896, 556, "#ffffff", "#000000", 17};
    layout.adLogo = {0, 0, 90, 60, "#ffffff", "#000000", 17};
    layout.appIcon = {0, 100, 180, 150, "#ffffff", "#000000", 17};
    layout.mainImage = {180, 20, 700, 290, "#ffffff", "#000000", 17};
    layout.title = {0, 300, 180, 150, "#ffffff", "#000000", 12};
    layout.description = {180, 300, 700, 140, "#ffffff", "#777777", 10};
    layout.callToAction = {0, 450, 900, 150, "#ff21bcab", "#ffffff", 17};
    network->RenderNative("b00000000000d6", network->CreateNativeView(layout));
    Step(2);
    testing_support::OffscreenShot::Save(*target, "ad-banner-native.png");
    EXPECT_EQ(pixel(120, 1200), 0x21bcabu) << "the call to action, alpha first as the layout writes it";
    // The card ends at column 92 + 896 = 988 and its widest part in this row at 92 + 880 = 972, so
    // column 985 shows the bare white card.
    EXPECT_EQ(pixel(985, 1100), 0xffffffu) << "the card's right edge";
}

} // namespace
