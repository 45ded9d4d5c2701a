// The bot leaves the settings, sky-cart and update dialogs and plays on.
#include "board/Config.h"
#include "bot/AutoPlay.h"
#include "data/HttpDataManager.h"
#include "engine/Device.h"
#include "engine/Resources.h"
#include "net/Download.h"
#include "support/StoreTest.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"
#include "ui/SceneBase.h"
#include "ui/SceneMgr.h"

#include <gtest/gtest.h>

namespace
{

class AutoPlayDialogsTest : public testing_support::StoreTest
{
  protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The start scene's loading step goes on to the main scene only with a network, so one is
        // forced whatever the machine has.
        engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    }
    void TearDown() override
    {
        // The forced state is static and would otherwise carry over into later tests.
        engine::Device::ForceReachability(std::nullopt);
        StoreTest::TearDown();
    }
    AutoPlay &StartGame(int launches)
    {
        // The board's random numbers and the bot share a fixed seed, so that a run can be
        // repeated.
        Config::SetRandomSeed(7);
        // A fatal assertion needs a void function, and this one returns the bot, hence EXPECT.
        EXPECT_NE(Eng().GetResources().Instantiate("Start"), nullptr);
        AutoPlay &bot = engine::Node::Create("AutoPlay").AddComponent<AutoPlay>();
        bot.Configure(launches, 7);
        return bot;
    }
    /// Frames until `done` holds (at most `seconds` of stepped time).
    template <class F> bool StepUntil(F done, double seconds)
    {
        // Counts 60 frames to the second, so 10.0 allows 600 steps. The condition is tested before
        // each step and once more after the loop, so a change made by the last frame still counts.
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
        {
            Step(1);
        }
        return done();
    }
    static bool Open(PanelName name)
    {
        // Checking hasInstance first keeps the question from reaching for the manager before the
        // game has set it up.
        return PanelMgr::hasInstance() && PanelMgr::GetInstance().IsOpen(name);
    }
    static bool InMainScene()
    {
        return SceneMgr::hasInstance() && SceneMgr::GetInstance().current() != nullptr &&
               SceneMgr::GetInstance().current()->type() == SceneType::Scene_Main;
    }
};

TEST_F(AutoPlayDialogsTest, TheBotClosesTheSettingsTheSkyCartAndTheNoticeAndPlaysOn)
{
    AutoPlay &bot = StartGame(200);
    ASSERT_TRUE(StepUntil(InMainScene, 20.0));
    for (const PanelName name : {PanelName::Panel_GameSite, PanelName::Panel_SkyCart, PanelName::Panel_Notice})
    {
        PanelMgr::GetInstance().ShowPanel(name);
        Step(1);
        // The panel must still be open after one frame; otherwise the wait for its closing would
        // pass without the bot doing anything.
        ASSERT_TRUE(Open(name)) << ToString(name);
        EXPECT_TRUE(StepUntil([&] { return !Open(name); }, 10.0)) << ToString(name) << " is still open";
    }
    // Taken after the dialogs have closed, so only a launch made from here on counts as playing
    // on.
    const int launches = bot.Result().launches;
    EXPECT_TRUE(StepUntil([&] { return bot.Result().launches > launches; }, 10.0)) << "the bot plays on";
    EXPECT_FALSE(bot.Stalled());
}

TEST_F(AutoPlayDialogsTest, TheBotTakesAnOptionalUpdateAndPlaysOn)
{
    UpdateConfig info;
    info.latest_version = "25"; // the host has 19
    info.force_version = "0";
    // Saved before the game starts, so the offer is in place when the main scene comes up. Version
    // 25 is above the host's 19 and the forced version 0 is below it, which makes the update
    // optional.
    HttpDataManager::saveUpdateConfig(info);
    AutoPlay &bot = StartGame(200);
    ASSERT_TRUE(StepUntil([] { return Open(PanelName::Panel_Version); }, 20.0)) << "the main scene offers it";
    EXPECT_TRUE(StepUntil([] { return !Open(PanelName::Panel_Version); }, 10.0));
    ASSERT_NE(Download::Instance(), nullptr);
    // A closed panel alone could mean the offer was declined; a download state that has left
    // DownStart shows it was taken.
    EXPECT_NE(Download::Instance()->downType, Download::DownType::DownStart) << "the bot asked for the update";
    const int launches = bot.Result().launches;
    EXPECT_TRUE(StepUntil([&] { return bot.Result().launches > launches; }, 10.0));
    EXPECT_FALSE(bot.Stalled());
}

} // namespace
