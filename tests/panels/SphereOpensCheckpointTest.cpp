#include "board/BoardScene.h"
#include "data/DataManager.h"
#include "engine/audio/AudioSystem.h"
#include "panels/Panel_PassCheckpoint.h"
#include "ui/PanelMgr.h"

#include <gtest/gtest.h>

namespace
{

/// The real board with the dialogs' UI root beside it.
class SphereOpensCheckpointTest : public board_test::BoardScene
{
  protected:
    void SetUp() override
    {
        engine::AudioSystem::ForceDummyDriver(true);
        BoardScene::SetUp();
        ASSERT_NE(Eng().GetResources().Instantiate("Prefabs/Canvas"), nullptr);
    }
    Panel_PassCheckpoint *Dialog()
    {
        return dynamic_cast<Panel_PassCheckpoint *>(PanelMgr::GetInstance().GetPanel(PanelName::Panel_PassCheckpoint));
    }
};

TEST_F(SphereOpensCheckpointTest, ACheckpointMergeOpensThePassedDialogAfterTheCheckpointStep)
{
    Cfg().CreateLevel();
    Landed(128, {0, 870});
    Landed(128, {0, 690});
    Advance(0.5);
    EXPECT_EQ(Dialog(), nullptr);
    Advance(0.6);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Dialog()->isWin());
    EXPECT_EQ(DataManager::getLevelScore(), 1);
    // The dialog freezes the board while it is up.
    EXPECT_FALSE(Config::isDown);
    EXPECT_TRUE(Config::isOpenCheckpoint);
}

TEST_F(SphereOpensCheckpointTest, ALandedSphereOnTheLineOpensTheLostDialog)
{
    engine::Node *death = scene->Find("BorderDeath/Borde");
    const float deathY = death->GetParent()->GetAnchoredPosition().y;
    Cfg().CreateDefute();
    Launch(360.0f);
    Advance(0.6); // a sphere in flight crosses the line without ending the game
    EXPECT_EQ(Dialog(), nullptr);

    Landed(2, {300, deathY + 20});
    Advance(0.1);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_FALSE(Dialog()->isWin());
}

} // namespace
