/*
 * Checks what opening and closing a dialog does to the game behind it: the flying sphere, the
 * background music and the Config::isWipes signal. The fixture loads the board scene, points
 * Config at its nodes and registers a test panel, so a sphere can be launched under real physics.
 * Opening must freeze the sphere and stop the music; closing must give back the velocity and
 * restart the music.
 */
#include "ui/PanelBase.h"

#include "board/ClassSphere.h"
#include "board/Config.h"
#include "engine/Preferences.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "ui/UiFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using testing::ElementsAre;

namespace
{

/// A dialog over the board test scene, on real physics and the real camera sources.
class PanelOverBoardTest : public ui_test::UiFixture
{
  protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        board = Eng().GetResources().Instantiate("Scene/BoardTest");
        ASSERT_TRUE(board);
        // Config finds the board through these static references, so they are set before a sphere
        // is created or a dialog opened.
        Config::SphereParent = engine::Ref<engine::Node>(board->Find("SphereParent"));
        Config::SphereCreateParent = engine::Ref<engine::Node>(board->Find("Btn_DragArea"));
        Config::SphereResultParent = engine::Ref<engine::Node>(board->Find("SphereResultParent"));
        ASSERT_NE(Config::Instance(), nullptr);
        // Records each isWipes value in order, so a test can check both the values and how often
        // the signal was raised.
        wipes = Config::isWipes.Connect([this](bool show) { wipesSeen.push_back(show); });
        UsePanel({.name = PanelName::Panel_LevelUp});
        Step(1);
    }
    void TearDown() override
    {
        UiFixture::TearDown();
    }
    /// Launches the slot's sphere straight up and to the right, as the main scene does.
    ClassSphere &Launch()
    {
        Config::Instance()->CreateDefute();
        auto *sphere = Config::SphereCreateParent->GetChild(0)->GetComponent<ClassSphere>();
        const engine::Vec2 velocity{3.0f, 9.0f};
        sphere->Rigidbody()->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        sphere->Rigidbody()->SetVelocity(velocity);
        // QQMove keeps the launch velocity. The sphere must have exactly this velocity again when
        // the dialog closes, so it has to match the value given to the body.
        Config::QQMove = velocity;
        sphere->GetNode().SetParent(Config::SphereParent.Get(), true);
        sphere->Circle()->SetEnabled(true);
        return *sphere;
    }
    engine::AudioSource &Music()
    {
        return *camera->GetComponent<engine::AudioSource>();
    }

    engine::Ref<engine::Node> board;
    engine::Connection wipes;
    std::vector<bool> wipesSeen;
};

TEST_F(PanelOverBoardTest, ADialogFreezesTheBoardAndStopsTheMusicUntilItCloses)
{
    ASSERT_TRUE(Music().IsPlaying());
    const engine::Ref<ClassSphere> flying(Launch());
    Step(5);
    ASSERT_EQ(flying->Rigidbody()->GetGravityScale(), 0.0f); // still in flight

    PanelMgr::GetInstance().ShowPanel(PanelName::Panel_LevelUp);
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_THAT(wipesSeen, ElementsAre(false));
    Step(2);
    // Sampled two steps after opening, then compared a second later. An unfrozen sphere would
    // climb by more than 1 within three steps, as the end of this test shows, so 0.01 only leaves
    // room for rounding.
    const engine::Vec3 frozenAt = flying->GetNode().GetPosition();
    Advance(1.0);
    EXPECT_NEAR(flying->GetNode().GetPosition().x, frozenAt.x, 0.01f);
    EXPECT_NEAR(flying->GetNode().GetPosition().y, frozenAt.y, 0.01f);

    Panel(PanelName::Panel_LevelUp)->Close();
    // No step runs between Close and these checks, so velocity, music and signal must be restored
    // inside the call.
    EXPECT_EQ(flying->Rigidbody()->GetVelocity(), Config::QQMove);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_FALSE(Music().GetMute());
    EXPECT_THAT(wipesSeen, ElementsAre(false, true));
    Step(3);
    EXPECT_GT(flying->GetNode().GetPosition().y, frozenAt.y + 1.0f); // flying on
}

TEST_F(PanelOverBoardTest, WithTheMusicMutedClosingRestartsItMuted)
{
    // With this preference set, closing must still restart the music but keep its source muted, so
    // playing and muted are checked separately.
    engine::Preferences::Get().SetInt("BGMute", 1);
    PanelMgr::GetInstance().ShowPanel(PanelName::Panel_LevelUp);
    Panel(PanelName::Panel_LevelUp)->CloseImmediate();
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_TRUE(Music().GetMute());
}

} // namespace
