// The game's start on its real start scene: Main, the loading scene and the way into the main scene.
#include "board/Config.h"
#include "board/Main.h"
#include "board/Scene_Load.h"
#include "core/ComponentEx.h"
#include "core/LogicMgr.h"
#include "data/DataManager.h"
#include "engine/AtomicFile.h"
#include "engine/Device.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/StorageStatus.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"
#include "support/PointerDriver.h"
#include "support/StoreTest.h"
#include "ui/LogicTips.h"
#include "ui/SceneBase.h"
#include "ui/SceneMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

// Starts the game from its start scene and follows it by the current scene type, the stored
// preferences and the records of what was reported. A test forces a network state first, then
// calls Launch and steps one frame; after that the loading scene is current and Load() can be
// used.
class StartUpTest : public testing_support::StoreTest
{
  protected:
    void TearDown() override
    {
        // Takes back the network state that a test forced through the static Device call, so that
        // it cannot carry over into the next test.
        engine::Device::ForceReachability(std::nullopt);
        StoreTest::TearDown();
    }
    /// Creates the start scene, as the game does when it starts.
    void Launch()
    {
        // A failed ASSERT leaves this helper and not the test that called it, so the tests still
        // check the current scene after launching.
        ASSERT_NE(Eng().GetResources().Instantiate("Start"), nullptr);
    }
    static SceneType Current()
    {
        SceneBase *scene = SceneMgr::GetInstance().current();
        return scene != nullptr ? scene->type() : SceneType::None;
    }
    static Scene_Load *Load()
    {
        // Gives null both when the scene is absent and when it has another type, since
        // dynamic_cast passes a null pointer through. The first test relies on this to see that
        // the loading scene is gone.
        return dynamic_cast<Scene_Load *>(SceneMgr::GetInstance().GetScene(SceneType::Scene_Load));
    }
    /// Frames until the loading scene has left or shown its notice.
    void RunLoading()
    {
        // The order of the conditions matters: Load() gives null once the loading scene is gone,
        // so Current() has to be checked before Tip() is reached. The cap of 600 frames ends a
        // start that gets stuck; nothing is reported then, so the tests check the scene
        // afterwards.
        for (int i = 0; i < 600 && Current() == SceneType::Scene_Load && !(Load()->Tip()->ActiveSelf()); ++i)
        {
            Step(1);
        }
    }
    /// With a network, from the start scene through the loading scene into the main scene, a few frames in.
    void EnterMainScene()
    {
        engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        Launch();
        // One frame brings the loading scene up. RunLoading ends at once when another scene is
        // current, so without this frame it could return before the loading had begun.
        Step(1);
        RunLoading();
        Step(5);
    }
    bool HostSent(const std::string &message) const
    {
        const auto calls = HostCalls();
        return std::any_of(calls.begin(), calls.end(),
                           [&](const nlohmann::json &call)
                           {
                               // The message is compared with the last argument. The list is
                               // tested for emptiness first because back() needs an element, and a
                               // recorded call must have an "args" key, as the const operator[]
                               // does not add a missing one.
                               const auto &args = call["args"];
                               return !args.empty() && args.back() == message;
                           });
    }
    static int Pref(const char *key, int fallback)
    {
        return engine::Preferences::Get().GetInt(key, fallback);
    }
};

TEST_F(StartUpTest, FirstStartCreatesThePlayerFillsTheBarReportsTheFirstOpenAndEntersTheMainScene)
{
    engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    Launch();
    Step(1);
    ASSERT_EQ(Current(), SceneType::Scene_Load);
    EXPECT_EQ(Pref("First", 0), 1);
    EXPECT_TRUE(std::filesystem::exists(DataDir() / DataManager::kPlayerFile));
    ClassPlayerInfo fresh;
    fresh.level = 1;
    EXPECT_EQ(DataManager::getInfo(), fresh);
    EXPECT_FALSE(DataManager::getCreateTime().empty());

    Scene_Load *load = Load();
    ASSERT_NE(load, nullptr);
    engine::Slider *bar = load->LoadSlider();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(load->Tip()->ActiveSelf());
    // The bar moves by one per frame at most, never all at once.
    Step(10);
    EXPECT_GT(bar->GetValue(), 0.0f);
    // One frame before the bar was fetched and ten since, at one per frame at most, give the upper
    // bound of 11.
    EXPECT_LE(bar->GetValue(), 11.0f);
    EXPECT_EQ(Tracked("Start").size(), 1u);
    EXPECT_TRUE(HostSent("user_login"));

    // The bar's node goes away with its scene, so it is held by a Ref, which turns false then; the
    // plain pointers load and bar must not be used after RunLoading.
    const engine::Ref<engine::Node> barNode(bar->GetNode());
    RunLoading();
    EXPECT_EQ(Current(), SceneType::Scene_Main);
    EXPECT_EQ(Tracked("open_app_first").size(), 1u);
    EXPECT_EQ(CountAttribution("first_open_app"), 1);
    EXPECT_TRUE(HostSent("user_reg"));
    EXPECT_TRUE(HostSent("open_time"));
    EXPECT_EQ(Pref("open_", 0), 1);
    // The loading scene is gone once the main scene is up.
    EXPECT_EQ(Load(), nullptr);
    EXPECT_FALSE(barNode);
}

TEST_F(StartUpTest, SecondStartReportsNoFirstOpenAndKeepsThePlayer)
{
    engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    Launch();
    Step(1);
    RunLoading();
    ASSERT_EQ(Current(), SceneType::Scene_Main);
    // A fresh player would not have this score, so finding 40 after the restart shows that the old
    // file was read and not written anew.
    DataManager::addScore(40);

    RestartEngine();
    InstallPlatform();
    // The data directory outlives the restart. Removing the first run's records keeps its
    // "open_app_first" and "first_open_app" entries from being counted as the second run's.
    std::filesystem::remove(DataDir() / "analytics.jsonl");
    std::filesystem::remove(DataDir() / "attribution.jsonl");
    Launch();
    Step(1);
    EXPECT_EQ(Pref("First", 0), 2);
    EXPECT_EQ(DataManager::getScore(), 40) << "an existing player file is not replaced";
    ASSERT_NE(Load(), nullptr);
    const engine::Ref<engine::Node> barNode(Load()->LoadSlider()->GetNode());
    // Steps by hand instead of calling RunLoading, so that the bar can be looked at in each frame.
    // The loop condition has just confirmed the loading scene, and the step comes last, so Load()
    // is not null inside the body.
    for (int i = 0; i < 600 && Current() == SceneType::Scene_Load; ++i)
    {
        if (Load()->Value() >= Load()->LoadSlider()->GetMaxValue())
        {
            // Full: after a first start the bar would have been hidden by now.
            EXPECT_TRUE(barNode->ActiveSelf());
        }
        Step(1);
    }
    EXPECT_EQ(Current(), SceneType::Scene_Main);
    EXPECT_TRUE(Tracked("open_app_first").empty());
    EXPECT_EQ(CountAttribution("first_open_app"), 0);
    EXPECT_EQ(Pref("open_", 0), 2);
}

TEST_F(StartUpTest, WithoutANetworkTheNoticeShowsAndPlayEntersOnceTheNetworkIsBack)
{
    engine::Device::ForceReachability(engine::NetworkReachability::NotReachable);
    Launch();
    Step(1);
    RunLoading();
    ASSERT_EQ(Current(), SceneType::Scene_Load);
    Scene_Load *load = Load();
    ASSERT_TRUE(load->Tip()->ActiveInHierarchy());
    EXPECT_EQ(Pref("open_", 0), 1);

    engine::Node *play = ComponentEx::SeachTrs<engine::Node>(*load->skin(), "Btn_Play");
    ASSERT_NE(play, nullptr);
    testing_support::PointerDriver finger(Eng());
    // Still no network: each tap repeats the start and counts it, and the game stays here.
    finger.Click(testing_support::PointerDriver::ScreenPointOf(*play));
    EXPECT_EQ(Current(), SceneType::Scene_Load);
    // The count was 1 when the notice appeared and the tap adds one, although the start did not
    // get through.
    EXPECT_EQ(Pref("open_", 0), 2);

    // Carrier data here and a local network in the other tests: either one lets the start go on.
    engine::Device::ForceReachability(engine::NetworkReachability::ViaCarrierDataNetwork);
    finger.Click(testing_support::PointerDriver::ScreenPointOf(*play));
    // No Step stands between the tap and this check, so the scene change has to be complete when
    // Click returns.
    EXPECT_EQ(Current(), SceneType::Scene_Main);
    EXPECT_EQ(Pref("open_", 0), 3);
}

TEST_F(StartUpTest, GoingToTheBackgroundSavesTheBoardAsItIsAndQuittingSavesItAgain)
{
    EnterMainScene();
    ASSERT_EQ(Current(), SceneType::Scene_Main);
    ASSERT_TRUE(Config::SphereParent);
    Config &config = *Config::Instance();
    config.CreateSphere(*Config::SphereParent, 8, {0, -600}, ClassSphere::Type::nomal)
        ->Rigidbody()
        ->SetGravityScale(1.0f);
    config.CreateSphere(*Config::SphereParent, 32, {150, -600}, ClassSphere::Type::nomal)
        ->Rigidbody()
        ->SetGravityScale(1.0f);
    Step(2);

    testing_support::LogCapture log;
    Eng().SetApplicationPaused(true);
    // Read straight after the pause, without a frame in between: the save has to happen inside the
    // pause call. The spheres come back in the order they were created, 8 before 32.
    const auto saved = DataManager::getSphereInfo();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].num, 8.0);
    EXPECT_EQ(saved[1].num, 32.0);
    Eng().SetApplicationPaused(false);
    const auto lines = log.Texts(engine::LogLevel::Info);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Main>>>>进入后台"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Main>>>>进入前台"), lines.end());

    // Coming back does not save; the quit does.
    DataManager::getSphereInfo(std::vector<SphereInfo>{});
    Eng().SetApplicationPaused(false);
    EXPECT_TRUE(DataManager::getSphereInfo().empty());
    Eng().Quit();
    EXPECT_EQ(DataManager::getSphereInfo().size(), 2u);
}

TEST_F(StartUpTest, ADataDirectoryThatStopsTakingSavesShowsATipOnceAndTheSavesGoOn)
{
    EnterMainScene();
    ASSERT_EQ(Current(), SceneType::Scene_Main);
    LogicTips &tips = *LogicMgr::GetInstance()->GetLogic<LogicTips>();
    ASSERT_EQ(tips.LastTips(), nullptr);

    // The player file can no longer be replaced: its temporary file cannot be made.
    const auto blocker = engine::AtomicFile::TempPath(DataDir() / DataManager::kPlayerFile);
    std::filesystem::create_directory(blocker);
    testing_support::LogCapture log;
    // Only a changed record, or one whose last write failed, is written.
    DataManager::addScore(10);
    Eng().SetApplicationPaused(true);
    Eng().SetApplicationPaused(false);
    Step(5);
    const engine::Ref<engine::Node> tip(tips.LastTips());
    ASSERT_NE(tip.Get(), nullptr);
    EXPECT_EQ(tip->Find("TipsSprite/Label")->GetComponent<engine::Text>()->GetText(), Main::kCannotSaveTip);

    // Failing again tells nothing new; once the directory takes writes, the next save lands.
    Eng().SetApplicationPaused(true);
    Eng().SetApplicationPaused(false);
    Step(5);
    EXPECT_EQ(tips.LastTips(), tip.Get());
    // One error line for the run of failed saves, not one per save.
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
    std::filesystem::remove(blocker);
    Eng().SetApplicationPaused(true); // nothing changed since the failed save: written again all the same
    Step(5);
    EXPECT_FALSE(engine::StorageStatus::IsFailing());
    EXPECT_EQ(tips.LastTips(), tip.Get());
    std::ifstream saved(DataDir() / DataManager::kPlayerFile);
    std::string line;
    ASSERT_TRUE(std::getline(saved, line));
    EXPECT_EQ(ClassPlayerInfo::FromLine(line).score, DataManager::getScore());
}

// Gives the two links known addresses, so that the test can look for exactly these in the log.
class StartUpPagesTest : public StartUpTest
{
  protected:
    std::string SettingsJson() const override
    {
        return R"({"pages": {"policy": "https://pages.example/policy", "servic": "https://pages.example/terms"}})";
    }
};

TEST_F(StartUpPagesTest, ThePolicyAndServiceLinksOpenTheirPagesAndPlayIsTheOnlyOtherButton)
{
    // No display: the address goes to the log instead of a browser.
    const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    const std::string wayland = std::getenv("WAYLAND_DISPLAY") != nullptr ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Without a network the game cannot move on to the main scene while the links are tapped. The
    // notice, which comes with the first count of "open_", is still ahead after a single frame, so
    // that count can be expected to stay 0.
    engine::Device::ForceReachability(engine::NetworkReachability::NotReachable);
    Launch();
    Step(1);
    Scene_Load *load = Load();
    ASSERT_NE(load, nullptr);
    testing_support::LogCapture log;
    testing_support::PointerDriver finger(Eng());
    for (const char *name : {"Btn_Policy", "Btn_Servic"})
    {
        engine::Node *link = ComponentEx::SeachTrs<engine::Node>(*load->skin(), name);
        ASSERT_NE(link, nullptr) << name;
        finger.Click(testing_support::PointerDriver::ScreenPointOf(*link));
    }
    const auto lines = log.Texts(engine::LogLevel::Info);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "open url https://pages.example/policy"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "open url https://pages.example/terms"), lines.end());
    EXPECT_EQ(Pref("open_", 0), 0) << "the links do not start the game";
    if (!display.empty())
    {
        setenv("DISPLAY", display.c_str(), 1);
    }
    if (!wayland.empty())
    {
        setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    }
}

} // namespace
