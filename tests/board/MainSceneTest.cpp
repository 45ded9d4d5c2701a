/*
 * Plays the main scene through a scripted pointer and stepped time, then compares the board, the
 * HUD, the dialogs and the stored data with what the rules of the game promise. A scenario usually
 * stores its configuration and player data first, calls Show so that the scene starts from them,
 * and then launches, lands or merges spheres. Config carries the state shared with the scene: the
 * merge queue, flags such as isDown, and hooks that a test raises itself in place of a dialog or a
 * button. That state and the stored data are static, so the order of saving, showing and raising
 * decides what the scene sees.
 */
#include "MainScene.h"

#include "ads/AdFixture.h"
#include "ads/AdManager.h"
#include "ads/ThreadManager.h"
#include "board/MainPlayLoop.h"
#include "core/ComponentEx.h"
#include "core/LogicMgr.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "data/SphereInfo.h"
#include "data/Wallet.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "panels/Panel_red_bag.h"
#include "platform/HostApp.h"
#include "platform/desktop/DesktopAdNetwork.h"
#include "platform/desktop/DesktopPlatform.h"
#include "support/StoreTest.h"
#include "ui/LogicTips.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"

#include <cmath>

namespace
{

using board_test::MainSceneFixture;

// Accepts the result of a Find directly: a missing node and a node without a Text both give the
// marker text, so a wrong path fails as a readable comparison instead of a null dereference.
std::string TextOf(engine::Node *node)
{
    auto *text = node != nullptr ? node->GetComponent<engine::Text>() : nullptr;
    return text != nullptr ? text->GetText() : "<no label>";
}

/// A host that answers only the channel parameters.
class ChannelHost : public platform::HostApp
{
  public:
    ChannelHost(std::string channel, std::string isChannel)
        : m_channel(std::move(channel)), m_isChannel(std::move(isChannel))
    {
    }
    platform::HostValue CallActivity(std::string_view method, const std::vector<platform::HostValue> &args) override
    {
        // get_if returns null when the first argument is not a string, so empty arguments and a
        // wrong type end in the same refusal below.
        const std::string *key = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
        if (method != "getNativeValue" || key == nullptr)
        {
            // Other calls are refused with the exception type of the host interface, rather than
            // answered with a value that could pass for a channel parameter.
            throw platform::HostError("no such method");
        }
        // An unknown key is answered with an empty string and no exception: the method exists, it
        // just has nothing to say about that key.
        return *key == "channel" ? m_channel : *key == "is_channel" ? m_isChannel : std::string();
    }
    void CallStatic(std::string_view, std::string_view, const std::vector<platform::HostValue> &) override
    {
    }

  private:
    std::string m_channel;
    std::string m_isChannel;
};

// Changes a copy of the current configuration and stores it whole, so fields the callback leaves
// alone keep their values. Calling it twice in a test therefore adds up: a later call that sets
// one field keeps what an earlier one set.
void SaveConfig(const std::function<void(ConfigInfo &)> &change)
{
    ConfigInfo info = HttpDataManager::GetConfigInfo();
    change(info);
    HttpDataManager::saveConfig(info);
}

class MainSceneTest : public MainSceneFixture
{
  protected:
    void SetUp() override
    {
        MainSceneFixture::SetUp();
        // A level-up dialog that records its opening stands in for the game's, so merges never open
        // the real one in the middle of a scenario.
        UsePanel({.name = PanelName::Panel_LevelUp});
    }
    /// Waits (up to `seconds`) until `done` holds.
    template <class F> bool StepUntil(F done, double seconds = 3.0)
    {
        // Counts 60 steps to a second, so the default of 3.0 allows 180 steps. The condition is
        // tested before each step, and a condition that already holds costs no step.
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
        {
            Step();
        }
        // The condition is evaluated once more for the result. When it succeeds it has thus run
        // twice in a row, once to end the loop and once here, which matters for a condition that
        // itself changes the board.
        return done();
    }
    bool LevelUpOpen()
    {
        return PanelMgr::GetInstance().IsOpen(PanelName::Panel_LevelUp);
    }
    /// The state the red packet shows, or 0 when it is not open.
    static int RedBagState()
    {
        // The cast gives null both for an absent panel and for one of another type, and both read
        // as 0.
        const auto *panel = dynamic_cast<Panel_red_bag *>(PanelMgr::GetInstance().GetPanel(PanelName::Panel_red_bag));
        return panel != nullptr ? panel->currentIndex() : 0;
    }
    /// The desktop ad network (filling every load) and the analytics stand-in writing its file.
    void InstallStandIns()
    {
        std::string error;
        // The settings have to be parsed and installed before the platform, which is handed
        // Settings::Current() below. A failed assertion leaves this helper but not the test that
        // called it, because ASSERT returns from the current function.
        auto settings = base::Settings::Parse(ads_test::GameSettings(), "test settings", error);
        ASSERT_TRUE(settings) << error;
        base::Settings::Install(*settings);
        platform::DesktopPlatform::Install(Eng(), base::Settings::Current(), {});
        engine::Node::Create("ThreadManager").AddComponent<ThreadManager>();
        engine::Node::Create("AdManager").AddComponent<AdManager>();
    }
    // Counts the tracking calls for one event in the analytics file. The file is read from its
    // beginning at each call, so the result is a running total for the test, not the number since
    // the previous call. It needs InstallStandIns to have run.
    int Tracked(const std::string &event) const
    {
        int count = 0;
        for (const auto &line : testing_support::ReadJsonLines(DataDir() / "analytics.jsonl"))
        {
            // The conditional binds more loosely than the comparisons, so both have to hold for a
            // line to add 1.
            count += line["call"] == "track" && line["event"] == event ? 1 : 0;
        }
        return count;
    }
};

// ---- aiming and launching --------------------------------------------------------------------

struct AimCase
{
    // Degrees, with 360 straight up. Smaller angles lean right and larger ones left: 300 is 60
    // degrees right of up, 435 is 75 degrees left of it.
    float angle;
    // Whether the aim line is visible while the pointer is still held down.
    bool lineShown;
    // Whether the release launches. This is separate from the line because the two have different
    // limits: an angle can show the line and still be refused.
    bool launches;
};

// The parameter comes in through WithParamInterface because MainSceneTest is already a test
// fixture; TestWithParam would add a second testing::Test base.
class AimLimitTest : public MainSceneTest, public testing::WithParamInterface<AimCase>
{
};

TEST_P(AimLimitTest, TheAngleDecidesLineAndLaunch)
{
    const AimCase c = GetParam();
    Show();
    ClassSphere *sphere = Waiting();
    ASSERT_NE(sphere, nullptr);
    // After a launch the sphere is no longer the waiting one, so it is held here to be followed
    // onto the board. The Ref also tells whether the sphere still exists.
    const engine::Ref<ClassSphere> shot(sphere);
    engine::Node *line = sphere->GetNode().Find("Line");
    ASSERT_NE(line, nullptr);

    HoldAim(c.angle);
    EXPECT_NEAR(main->angle, c.angle, 0.3f);
    EXPECT_EQ(line->ActiveSelf(), c.lineShown);
    pointer->Up(ScreenOf(main->pos));
    Step();

    ASSERT_TRUE(shot);
    // A launch is recognised by the change of parent: the sphere leaves the slot and becomes a
    // child of the board.
    EXPECT_EQ(shot->GetNode().GetParent() == &Board(), c.launches);
    if (c.launches)
    {
        EXPECT_FALSE(line->ActiveSelf()) << "the line goes with the launch";
        const engine::Vec2 v = shot->Rigidbody()->GetVelocity();
        // The velocity is the unit vector for the angle times 10. For 300 degrees the sine is
        // -0.866 and the cosine 0.5, which gives about (8.66, 5.0): up and to the right, with
        // length 10. The minus sign on x makes angles below 360 lean right.
        const float a = c.angle * 3.14159265f / 180.0f;
        EXPECT_NEAR(v.x, -std::sin(a) * 10.0f, 0.1f);
        EXPECT_NEAR(v.y, std::cos(a) * 10.0f, 0.1f);
        EXPECT_NEAR(std::hypot(v.x, v.y), 10.0f, 0.01f);
    }
    else
    {
        // A refused launch leaves the very same sphere in the slot; a replacement with the same
        // number would fail here.
        EXPECT_EQ(Waiting(), shot.Get()) << "still waiting in the slot";
        EXPECT_FALSE(line->ActiveSelf()) << "the line goes when the pointer is released";
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, AimLimitTest,
                         testing::Values(AimCase{270.0f, false, false}, // level with the sphere, to the right
                                         AimCase{360.0f, true, true},   // straight up
                                         AimCase{300.0f, true, true},   // up-right, well inside
                                         AimCase{435.0f, true, false}   // the line shows, the launch limit is 434
                                         ));

TEST_F(MainSceneTest, StraightUpFliesAtTenUnitsPerSecondUntilItsFirstContact)
{
    Show();
    const engine::Ref<ClassSphere> shot(Waiting());
    const float y0 = shot->GetNode().GetPosition().y;
    DragAim(360.0f);
    ASSERT_EQ(shot->GetNode().GetParent(), &Board());
    // Read after the drag, so that the distance below covers just the half second that follows and
    // not the time spent aiming.
    const float y1 = shot->GetNode().GetPosition().y;
    Advance(0.5);
    // 10 world units per second is 1000 canvas units per second, straight up, no gravity yet.
    EXPECT_NEAR(shot->GetNode().GetPosition().y - y1, 500.0f, 40.0f);
    EXPECT_NEAR(shot->GetNode().GetPosition().x, 0.0f, 1.0f);
    EXPECT_EQ(y1, y0) << "it leaves from the launch slot";
    // The sphere has touched nothing yet, so gravity is still switched off for it; this is what
    // keeps the flight straight and its speed constant.
    EXPECT_EQ(shot->Rigidbody()->GetGravityScale(), 0.0f);
}

TEST_F(MainSceneTest, TheNextSphereComesAfterOneSecondAndATapRelaunchesInThePreviousDirection)
{
    Show();
    DragAim(330.0f);
    // A copy of the direction of the first launch, since the second launch writes to the same
    // static value.
    const engine::Vec2 first = Config::QQMove;
    EXPECT_EQ(Waiting(), nullptr);

    // During the second after the launch the slot is empty: a tap launches nothing.
    Advance(0.35);
    pointer->Click(ScreenOf(Slot().GetPosition()));
    EXPECT_EQ(Waiting(), nullptr);
    EXPECT_EQ(OnBoard().size(), 1u);

    // 0.35 s and 0.7 s make 1.05 s since the launch, just past the second after which the slot is
    // filled again.
    Advance(0.7);
    ASSERT_NE(Waiting(), nullptr) << "the next sphere is waiting 1 s after the launch";
    const engine::Ref<ClassSphere> second(Waiting());
    // Pressing shows the line at the kept angle; the click of the release launches.
    Advance(0.6);
    pointer->Down(ScreenOf(second->GetNode().GetPosition()));
    EXPECT_TRUE(second->GetNode().Find("Line")->ActiveSelf());
    // Pressing and releasing at the same point makes this a click without a drag, so no new angle
    // is aimed and the kept one is used.
    pointer->Up(ScreenOf(second->GetNode().GetPosition()));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetNode().GetParent(), &Board());
    EXPECT_NEAR(Config::QQMove.x, first.x, 1e-4f);
    EXPECT_NEAR(Config::QQMove.y, first.y, 1e-4f);
    EXPECT_NEAR(second->Rigidbody()->GetVelocity().x, 5.0f, 0.05f); // 330: 30 degrees right of up
}

TEST_F(MainSceneTest, NoLaunchWhileACheckpointIsBeingPassed)
{
    Show();
    // Set by hand to stand for a checkpoint merge in progress. Both ways of launching, the release
    // of a drag and a tap, have to respect it.
    Config::isDown = true;
    const engine::Ref<ClassSphere> waiting(Waiting());
    DragAim(360.0f);
    TapDragArea();
    EXPECT_EQ(Waiting(), waiting.Get());
    // The same sphere then goes up with one tap, which shows that the refused attempts neither
    // used it up nor replaced it.
    Config::isDown = false;
    TapDragArea();
    EXPECT_EQ(waiting->GetNode().GetParent(), &Board());
}

// Follows the line through its pause: 2.7 s and 0.15 s make 2.85 s, when it is still off, and
// another 0.3 s makes 3.15 s, when it is back.
TEST_F(MainSceneTest, TheGameOverLineIsOffForThreeSecondsAfterALaunch)
{
    Show();
    engine::Node *line = Skin("BorderDeath/Borde");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->ActiveSelf());
    DragAim(360.0f);
    EXPECT_FALSE(line->ActiveSelf());

    // A landed sphere held on the line while it is off survives; it ends when the line comes back.
    Advance(2.7);
    // Placed at x 380, well to the side of the shot, which was launched straight up from x 0.
    const engine::Ref<ClassSphere> held(Landed(4, {380.0f, line->GetPosition().y}));
    Advance(0.15);
    EXPECT_FALSE(line->ActiveSelf());
    EXPECT_TRUE(held && !held->GetNode().IsDestroyRequested()) << "no game over while the line is off";
    Advance(0.3);
    EXPECT_TRUE(line->ActiveSelf());
    // A second sphere on the other side tests the line after its return, because the first one may
    // already have been removed by then.
    const engine::Ref<ClassSphere> late(Landed(4, {-380.0f, line->GetPosition().y}));
    Step(3);
    // Either outcome counts as removed: the Ref is empty once the sphere is gone, and before that
    // the node is marked for destruction.
    EXPECT_TRUE(!late || late->GetNode().IsDestroyRequested()) << "a landed sphere on the line ends the game";
}

// Checks the case in which nothing moves when the line returns. The bodies at the line are asleep,
// so the end of the game must not depend on a sphere travelling into the line.
TEST_F(MainSceneTest, AColumnAsleepAcrossTheLineEndsTheGameWhenTheLineComesBack)
{
    SaveConfig([](ConfigInfo &c) { c.lvmax = 1000; });
    Show();
    engine::Node *line = Skin("BorderDeath/Borde");
    ASSERT_NE(line, nullptr);
    line->SetActive(false); // as in the seconds after a launch
    // A column from the base down across the line, alternating numbers so that nothing merges.
    std::vector<engine::Ref<ClassSphere>> column;
    bool big = true;
    // Stacks downwards from 690 by whole diameters: the first centre is 585 and the next top 480,
    // then 380 and 280, then 175 and 70. The loop ends when the next top is no longer above the
    // line, so the last sphere has its upper edge above the line and its lower edge on or below
    // it.
    for (float top = 690.0f; top > line->GetPosition().y; big = !big)
    {
        const float radius = big ? 105.0f : 100.0f;
        column.emplace_back(Landed(big ? 1024.0f : 512.0f, {-300.0f, top - radius}));
        top -= 2.0f * radius;
    }
    Advance(15.0);
    for (const auto &sphere : column)
    {
        // Checks the precondition of the scenario: with a body still awake the test would prove
        // nothing about sleeping ones.
        ASSERT_TRUE(sphere);
        ASSERT_FALSE(sphere->Rigidbody()->IsAwake()) << "the column has fallen asleep";
    }
    DragAim(320.0f); // a launch away from the column: the line comes back 3 s later
    Advance(2.9);
    ASSERT_TRUE(column.back());
    ASSERT_FALSE(line->ActiveSelf());
    // 2.9 s and 0.3 s make 3.2 s since the launch, past the three seconds for which the line is
    // off.
    Advance(0.3);
    EXPECT_TRUE(line->ActiveSelf());
    EXPECT_FALSE(column.back() && !column.back()->GetNode().IsDestroyRequested()) << "the sphere on the line is gone";
    EXPECT_TRUE(PanelMgr::GetInstance().IsOpen(PanelName::Panel_PassCheckpoint)) << "the game is over";
}

TEST_F(MainSceneTest, TheHandGuideGoesWithTheFirstLaunchAndStaysAway)
{
    Show();
    engine::Node *finger = Skin("Finger");
    ASSERT_NE(finger, nullptr);
    EXPECT_TRUE(finger->ActiveSelf());
    // Taken before time passes, because the hand is already moving while the scene runs.
    const float x0 = finger->GetLocalPosition().x;
    Advance(1.0);
    EXPECT_LT(finger->GetLocalPosition().x, x0 - 50.0f) << "the hand sways toward -243";
    DragAim(350.0f);
    EXPECT_FALSE(finger->ActiveSelf());
    // Five seconds are long enough for the next sphere to be waiting, so a new sphere in the slot
    // does not bring the hand back either.
    Advance(5.0);
    EXPECT_FALSE(finger->ActiveSelf());
}

// ---- restore and restart ---------------------------------------------------------------------

TEST_F(MainSceneTest, ASavedBoardComesBackWithNegatedIds)
{
    std::vector<SphereInfo> saved(3);
    // The 0 is the special case: it has no negative of its own, so it has to come back as -1 to
    // stay below the ids of new spheres, which count up from 0.
    const int ids[] = {7, 0, 9};
    for (int i = 0; i < 3; ++i)
    {
        saved[i].id = ids[i];
        saved[i].pos = {-300.0 + 300.0 * i, 600.0};
        saved[i].num = 8.0 * std::pow(2.0, i);
    }
    // With an argument this call stores the board, and without one it reads it. getScore, getExp
    // and getLevelScore are used in the same two ways in these tests.
    DataManager::getSphereInfo(saved);
    ASSERT_TRUE(Config::isExistsFile());
    // Remembered before the scene starts, so that the comparison at the end shows whether
    // restoring has moved the level.
    const int level = DataManager::getLevel();

    Show();
    const auto spheres = OnBoard();
    ASSERT_EQ(spheres.size(), 3u);
    EXPECT_EQ(spheres[0]->id, -7);
    EXPECT_EQ(spheres[1]->id, -1);
    EXPECT_EQ(spheres[2]->id, -9);
    EXPECT_EQ(spheres[0]->SphereNum(), 8.0f);
    EXPECT_EQ(spheres[2]->SphereNum(), 32.0f);
    EXPECT_EQ(spheres[1]->GetNode().GetAnchoredPosition().x, 0.0f);
    EXPECT_EQ(DataManager::getLevel(), level) << "a restored game does not start a new level";
}

// Negating ids reverses their order: 4 is below 9, but -4 is above -9. Repeated at every start,
// this could make the other sphere of the pair the newer one each time, so the surviving sphere is
// recorded over three starts and has to be the same one.
TEST_F(MainSceneTest, ARestoredBoardKeepsItsOrderOverTwoFurtherStarts)
{
    // Two 8s held apart, saved by a game that had not restored them: ids 4 and 9.
    std::vector<SphereInfo> saved(2);
    for (int i = 0; i < 2; ++i)
    {
        saved[i].id = i == 0 ? 4 : 9;
        saved[i].pos = {i == 0 ? -300.0 : 300.0, 0.0};
        saved[i].num = 8.0;
    }
    DataManager::getSphereInfo(saved);
    Show();
    // The x position of the surviving sphere tells which of the two it was, since the pair lies at
    // -300 and 300.
    std::vector<float> winners;
    std::vector<SphereInfo> quitSave;
    for (int start = 1; start <= 3; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start));
        if (start > 1)
        {
            // The next run of the program: the board comes back from the save of the quit, ids count
            // from 0, and nothing is saved before the main scene has started.
            Config::isCanSave = false;
            for (ClassSphere *sphere : OnBoard())
            {
                engine::Destroy(sphere->GetNode());
            }
            // One step lets the requested destructions take effect; otherwise the old spheres
            // could be counted together with the restored ones.
            Step(1);
            DataManager::getSphereInfo(quitSave);
            Config::id = 0;
            // Rebuilds the board from the stored spheres. The save and the id counter have to be
            // set before this call, and saving comes back on after it.
            main->PlayLoop().GetSaveValue();
            Config::isCanSave = true;
        }
        auto spheres = OnBoard();
        ASSERT_EQ(spheres.size(), 2u);
        for (ClassSphere *sphere : spheres)
        {
            EXPECT_LT(sphere->id, 1) << "older than every new sphere";
        }
        // Saved before the merge below. A save taken after it would hold a single 16, and the next
        // start would have no pair to compare.
        Config::Instance()->Save(); // what the quit of this run leaves for the next one
        quitSave = DataManager::getSphereInfo();
        // The pair touches: the newer of the two reports the merge and survives.
        Config::Merges().ContactBegan(*spheres[0], *spheres[1]);
        // Both spheres report the same contact, as each side of a touching pair does, and just one
        // merge may be queued for it.
        Config::Merges().ContactBegan(*spheres[1], *spheres[0]);
        ASSERT_EQ(Config::Merges().size(), 1u);
        Step(1);
        Advance(0.4);
        ASSERT_EQ(OnBoard().size(), 1u);
        EXPECT_EQ(OnBoard()[0]->SphereNum(), 16.0f);
        winners.push_back(OnBoard()[0]->GetNode().GetAnchoredPosition().x);
    }
    EXPECT_EQ(winners, std::vector<float>(3, winners.front())) << "the same sphere wins on every start";
}

// Without a save file the scene begins a new level instead of restoring a board. The left badge
// shows the current level and the right one the next.
TEST_F(MainSceneTest, ANewPlayerStartsAtLevelOne)
{
    ASSERT_FALSE(Config::isExistsFile());
    Show();
    EXPECT_EQ(DataManager::getLevel(), 1);
    EXPECT_EQ(TextOf(Skin("Level/LvBadgeL/Txt_LevelLeft")), "1");
    EXPECT_EQ(TextOf(Skin("Level/LvBadgeR/Txt_LevelRight")), "2");
}

TEST_F(MainSceneTest, RestartClearsTheBoardAndTheQueuedMerges)
{
    SaveConfig([](ConfigInfo &c) { c.lvmax = 1000; });
    Show();
    DataManager::getLevelScore(1);
    DataManager::getScore(120);
    // Started by hand after a level score and a score exist, so that the restart has something to
    // clear and a level to keep.
    Config::Instance()->CreateLevel();
    const int level = DataManager::getLevel();
    std::vector<ClassSphere *> five;
    for (int i = 0; i < 5; ++i)
    {
        // Shifting 4 by i gives 4, 8, 16, 32 and 64, so no two of the five match and none of them
        // merge with each other by themselves.
        five.push_back(&Landed(static_cast<float>(4 << i), {-400.0f + 200.0f * i, 600.0f}));
    }
    // A merge runs (its gate closed) with two more queued behind it.
    Config::Merges().Push(Landed(4, {-400.0f, 300.0f}), *five[0]);
    // One step takes the pushed pair of 4s out of the queue and closes the gate. The pairs pushed
    // after this have to wait, and the restart finds both a running merge and a queue.
    Step(1);
    ASSERT_FALSE(Config::Merges().Cando());
    // These pairs have different numbers and would not be queued by touching; they are pushed
    // directly just to fill the queue.
    Config::Merges().Push(*five[1], *five[2]);
    Config::Merges().Push(*five[3], *five[4]);

    Config::RaiseRetryEvent();
    Step(2);
    EXPECT_TRUE(OnBoard().empty());
    EXPECT_TRUE(Config::Merges().empty());
    EXPECT_TRUE(Config::Merges().Cando());
    // The sphere that displays the target goes back to 256, the checkpoint that two 128s reach.
    auto *display = Config::SphereResultParent->GetChild(0)->GetComponent<ClassSphere>();
    EXPECT_EQ(display->SphereNum(), 256.0f);
    EXPECT_EQ(DataManager::getScore(), 0);
    EXPECT_EQ(TextOf(Skin("ScorePlate/Txt_Score")), "0");
    EXPECT_EQ(DataManager::getLevel(), level);
    // The stored board is emptied as well, so a later start does not bring back the spheres of the
    // game that was given up.
    EXPECT_TRUE(DataManager::getSphereInfo().empty());
    EXPECT_NE(Waiting(), nullptr) << "the waiting sphere stays";
    Advance(1.0);
    EXPECT_TRUE(OnBoard().empty()) << "nothing merges or comes back";
}

// isDown is set while a checkpoint merge runs and blocks launching. A restart cancels that merge,
// so the restart itself has to clear the flag, or no sphere could be launched afterwards.
TEST_F(MainSceneTest, ARestartDuringACheckpointMergeLeavesLaunchingPossible)
{
    SaveConfig([](ConfigInfo &c) { c.lvmax = 1000; });
    Show();
    Landed(128, {0.0f, 600.0f});
    Landed(128, {0.0f, 470.0f});
    ASSERT_TRUE(StepUntil([] { return Config::isDown; })) << "two 128s reach the checkpoint 256";
    Config::RaiseRetryEvent();
    Step(2);
    EXPECT_FALSE(Config::isDown);
    Advance(1.5);
    const engine::Ref<ClassSphere> waiting(Waiting());
    ASSERT_TRUE(waiting);
    DragAim(360.0f);
    EXPECT_EQ(waiting->GetNode().GetParent(), &Board()) << "launching works for the rest of the run";
}

TEST_F(MainSceneTest, ARestartInTheMiddleOfAMergeACheckpointOrAFlightStartsAFreshGame)
{
    SaveConfig([](ConfigInfo &c) { c.lvmax = 1000; });
    Show();
    struct Case
    {
        // Names the case in the trace, so that a failure inside the shared loop tells which
        // situation it came from.
        const char *name;
        std::function<void()> start;
        // Tells when the situation has really begun, so that the restart falls in the middle of it
        // and not before it.
        std::function<bool()> underway;
    };
    const Case cases[] = {
        {"merge",
         [&]
         {
             Landed(8, {0.0f, 600.0f});
             Landed(8, {0.0f, 470.0f});
         },
         [&]
         {
             // While the gate is open the merge has not started, and the condition must leave the
             // board alone. Once it is closed, two spheres are landed and reported.
             if (Config::Merges().Cando())
             {
                 return false;
             }
             // A resting pair reports itself while the merge runs.
             ClassSphere &older = Landed(2, {-400.0f, 300.0f});
             Config::Merges().ContactStays(Landed(2, {400.0f, 300.0f}), older);
             // The second sphere is created directly after the older one, so its id is one higher;
             // the pair can be looked up without keeping the second reference.
             return Config::Merges().HasPair(older.id, older.id + 1);
         }},
        {"checkpoint",
         [&]
         {
             Landed(128, {0.0f, 600.0f});
             Landed(128, {0.0f, 470.0f});
         },
         [] { return Config::isDown; }},
        {"flight", [&] { DragAim(360.0f); },
         [&] { return OnBoard().size() == 1 && OnBoard()[0]->Rigidbody()->GetGravityScale() == 0.0f; }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Gives the slot time to fill again, because the flight case needs a waiting sphere to
        // launch.
        Advance(1.5);
        ASSERT_TRUE(OnBoard().empty());
        c.start();
        ASSERT_TRUE(StepUntil(c.underway));
        // Makes sure the run differs from an untouched one first. Without this the comparison
        // after the restart would also pass if nothing had ever started.
        ASSERT_FALSE(Config::Game() == BoardRun{});
        Config::RaiseRetryEvent();
        // Checked without a step in between: the state of the run is already reset when the raise
        // returns.
        EXPECT_TRUE(Config::Game() == BoardRun{});
        // Nothing of the game that ended comes back: no merge ends, no checkpoint is passed.
        Advance(1.5);
        EXPECT_TRUE(Config::Game() == BoardRun{});
        EXPECT_EQ(DataManager::getLevelScore(), 0);
        EXPECT_FALSE(PanelMgr::GetInstance().IsOpen(PanelName::Panel_PassCheckpoint));
    }
}

// ---- merge results ---------------------------------------------------------------------------

TEST_F(MainSceneTest, TheFirstMergeScoresAndTheTenthFillsABarOfTwenty)
{
    SaveConfig(
        [](ConfigInfo &c)
        {
            c.lvmax = 20;
            c.composite_ball_number = "1000"; // no red packet in between
        });
    // A balance above zero matters: at zero a merge offers the first red packet instead of being
    // counted.
    DataManager::setCurrentMoney(0.5f);
    Show();
    auto *slider = Skin("Level/LevelSlider")->GetComponent<engine::Slider>();
    EXPECT_EQ(slider->GetMaxValue(), 20.0f);

    Landed(8, {-300.0f, 600.0f});
    // The sphere landed later is the newer of the pair and survives the merge, so it is the one
    // whose number is watched.
    const engine::Ref<ClassSphere> newer(Landed(8, {-300.0f, 470.0f}));
    ASSERT_TRUE(StepUntil([&] { return newer && newer->SphereNum() == 16.0f; }));
    // The number changes before the score, the bar and the labels are read, so the rest of the
    // merge gets half a second to finish.
    Advance(0.5);
    EXPECT_EQ(DataManager::getScore(), 10);
    EXPECT_EQ(DataManager::getExp(), 2);
    EXPECT_EQ(slider->GetValue(), 2.0f);
    EXPECT_EQ(TextOf(Skin("ScorePlate/Txt_Score")), "10");
    EXPECT_EQ(TextOf(Skin("Best/Txt_MaxScore")), "10");
    EXPECT_FALSE(LevelUpOpen());

    // Merges two to ten; the ninth still leaves the bar short.
    for (int merge = 2; merge <= 10; ++merge)
    {
        EXPECT_FALSE(LevelUpOpen()) << "before merge " << merge;
        Merge();
    }
    EXPECT_EQ(DataManager::getExp(), 20);
    EXPECT_EQ(DataManager::getScore(), 100);
    EXPECT_TRUE(LevelUpOpen());
}

TEST_F(MainSceneTest, AFullBarWaitsForTheLotteryOrCheckpointDialog)
{
    for (bool *dialog : {&Config::isOpenLottery, &Config::isOpenCheckpoint})
    {
        SCOPED_TRACE(dialog == &Config::isOpenLottery ? "lottery" : "checkpoint");
        // The second round runs in the same scene, where the level-up dialog of the first round is
        // still open.
        PanelMgr::GetInstance().CloseAllPanel();
        Advance(1.0);
        SaveConfig(
            [](ConfigInfo &c)
            {
                c.lvmax = 4;
                c.composite_ball_number = "1000"; // no red packet in between
            });
        DataManager::setCurrentMoney(0.5f);
        if (!main)
        {
            Show();
        }
        // The experience is cleared before LevelUp refreshes the bar, so both rounds start from 0
        // with a maximum of 4, and two merges of 2 fill it exactly.
        DataManager::getExp(0);
        main->Hud().LevelUp();
        *dialog = true;
        Merge();
        Merge();
        // The bar is full, but the flag of the other dialog holds the level-up back; the check is
        // repeated when that dialog is gone.
        EXPECT_FALSE(LevelUpOpen());
        *dialog = false;
        Config::RaiseJudgeLevelUp(); // the dialog raises the check when it closes
        EXPECT_TRUE(LevelUpOpen());
    }
}

// A maximum of 0 or below is replaced by 50. With 2 experience for a merge, one merge leaves the
// bar at 2 of 50; taken literally, a maximum of 0 would be reached at once.
TEST_F(MainSceneTest, WithTheBuiltInConfigurationALevelTakesFiftyExperience)
{
    // The built-in configuration has no maximum (0): it counts as 50, not as a level-up per merge.
    ASSERT_EQ(HttpDataManager::GetConfigInfo().lvmax, 0);
    Show();
    EXPECT_EQ(Skin("Level/LevelSlider")->GetComponent<engine::Slider>()->GetMaxValue(), 50.0f);
    Merge();
    EXPECT_FALSE(LevelUpOpen());
    SaveConfig([](ConfigInfo &c) { c.lvmax = -3; });
    main->Hud().LevelUp();
    EXPECT_EQ(Skin("Level/LevelSlider")->GetComponent<engine::Slider>()->GetMaxValue(), 50.0f);
}

TEST_F(MainSceneTest, TheDeferredRedPacketStaysQueuedUntilTheLevelUpCloses)
{
    SaveConfig(
        [](ConfigInfo &c)
        {
            c.lvmax = 1000;
            c.composite_ball_number = "5";
        });
    DataManager::setCurrentMoney(0.5f);
    Show();
    // Set by hand to stand for an open level-up dialog. At the fifth merge the red packet then
    // connects itself to showRedBag instead of opening.
    Config::isLevelShow = true;
    for (int merge = 1; merge <= 4; ++merge)
    {
        Merge();
    }
    EXPECT_EQ(main->Rewards().composite_ball_number, 4);
    EXPECT_FALSE(Config::showRedBag.HasConnections());
    Merge();
    EXPECT_EQ(main->Rewards().composite_ball_number, 0) << "the count starts again";
    EXPECT_TRUE(Config::showRedBag.HasConnections()) << "the red packet waits for the level-up dialog";
    // The stored count goes on to 5 although the count for the threshold has returned to 0, so the
    // two are kept apart.
    EXPECT_EQ(engine::Preferences::Get().GetInt("SkyCartRed", 0), 5);

    // A second offer while the first still waits does not queue it twice.
    for (int merge = 1; merge <= 5; ++merge)
    {
        Merge();
    }
    // Clearing the flag opens nothing by itself. The packet appears when the hook is raised, and
    // the flag has to be down by then.
    Config::isLevelShow = false;
    EXPECT_EQ(RedBagState(), 0);
    Config::RaiseShowRedBag(); // the level-up dialog closes
    EXPECT_FALSE(Config::showRedBag.HasConnections()) << "it runs once and removes itself";
    EXPECT_EQ(RedBagState(), Panel_red_bag::INDEX_LOCK);
}

// The balance is left at zero on purpose. With cash on, the three merges are tracked as three
// offers of the first packet; with cash off nothing is tracked or shown. Neither round moves the
// threshold count or the stored count.
TEST_F(MainSceneTest, WithABalanceOfZeroEveryMergeOffersTheFirstRedPacketAndCountsNothing)
{
    InstallStandIns();
    for (const bool cashOut : {false, true})
    {
        SCOPED_TRACE(cashOut ? "cash on" : "cash off");
        SaveConfig(
            [cashOut](ConfigInfo &c)
            {
                c.lvmax = 1000;
                c.cash_out = cashOut;
            });
        // The scene is started in the first round and kept for the second, which just changes the
        // configuration under it.
        if (!main)
        {
            Show();
        }
        for (int merge = 1; merge <= 3; ++merge)
        {
            Merge();
        }
        EXPECT_EQ(main->Rewards().composite_ball_number, 0);
        EXPECT_EQ(engine::Preferences::Get().GetInt("SkyCartRed", 0), 0);
        EXPECT_EQ(Tracked("red_cash_first_show"), cashOut ? 3 : 0);
        // One locked packet: the offers made while it is open do not queue more.
        EXPECT_EQ(RedBagState(), cashOut ? Panel_red_bag::INDEX_LOCK : 0);
        // Three offers were made but one packet is open, and none of the others may wait in the
        // queue to appear after it closes.
        EXPECT_TRUE(PanelMgr::GetInstance().cachePanel().empty());
    }
}

// Reaching the threshold resets the count in both rounds, even when the packet is held back
// because the server has not answered. The second round therefore needs five more merges, not one.
TEST_F(MainSceneTest, AtTheThresholdTheLockedRedPacketOpensOnceTheServerHasAnswered)
{
    SaveConfig(
        [](ConfigInfo &c)
        {
            c.lvmax = 1000;
            c.composite_ball_number = "5";
        });
    DataManager::setCurrentMoney(0.5f);
    Show();
    for (const bool answered : {false, true})
    {
        SCOPED_TRACE(answered ? "server answered" : "no answer yet");
        Wallet::SetPositionKnown(answered);
        for (int merge = 1; merge <= 4; ++merge)
        {
            Merge();
            EXPECT_EQ(RedBagState(), 0) << "merge " << merge;
        }
        Merge();
        EXPECT_EQ(main->Rewards().composite_ball_number, 0);
        EXPECT_EQ(RedBagState(), answered ? Panel_red_bag::INDEX_LOCK : 0);
    }
    // The flag is static and would otherwise stay set for the tests that follow.
    Wallet::SetPositionKnown(false);
}

TEST_F(MainSceneTest, TheFloatingEnvelopesVideoOpensItsRedPacketToTake)
{
    InstallStandIns();
    DataManager::setCurrentMoney(2.0f);
    Show();
    // The click needs a loaded video; without one the envelope stays and shows a tip. Loading gets
    // up to 6 s.
    ASSERT_TRUE(StepUntil(
        []
        {
            const auto &video = AdManager::Instance()->mRewardAd;
            return video != nullptr && video->isAdReady();
        },
        6.0));
    Config::RaiseCreatRed();
    Step();
    engine::Node *holder = Skin("AllRedEnvelope");
    ASSERT_EQ(holder->ChildCount(), 1u);
    pointer->Click(testing_support::PointerDriver::ScreenPointOf(*holder->GetChild(0)));
    // A cast to a reference throws std::bad_cast if another network is installed, so a wrong
    // set-up fails here and not further on.
    auto &screen = dynamic_cast<platform::DesktopAdNetwork &>(*platform::AdNetwork::Current()).Screen();
    // The video cannot be closed from its first moment, so the wait is for both its appearance and
    // its permission to close. The first half of the condition guards the access in the second.
    ASSERT_TRUE(StepUntil([&] { return screen.ShownFullScreen() && screen.ShownFullScreen()->closable; }, 8.0));
    EXPECT_EQ(RedBagState(), 0) << "nothing before the video has paid";
    ASSERT_TRUE(screen.PressClose());
    Step(4);
    EXPECT_EQ(holder->ChildCount(), 0u);
    EXPECT_EQ(RedBagState(), Panel_red_bag::INDEX_FLY);
}

TEST_F(MainSceneTest, TheRedPacketThresholdFallsBackToFive)
{
    struct Case
    {
        std::string configured;
        std::string threshold;
    };
    for (const Case &c : {Case{"", "5"}, Case{"7", "7"}, Case{"abc", "abc"}})
    {
        SaveConfig([&](ConfigInfo &info) { info.composite_ball_number = c.configured; });
        // The threshold is handed on as text: an empty setting becomes 5, while abc passes
        // unchanged and fails later, when a merge needs it as a number.
        EXPECT_EQ(MainRewards::RedPacketThreshold(), c.threshold) << "configured \"" << c.configured << "\"";
    }
    // A host channel with its own count wins while the host says channels count, the last match first.
    SaveConfig(
        [](ConfigInfo &info)
        {
            info.composite_ball_number = "5";
            info.app_channel = {Channel{.channel = "vivo", .composite_ball_number = 3},
                                Channel{.channel = "oppo", .composite_ball_number = 8}};
        });
    // The second entry matches the host's channel and gives 8. With the switch at 0, or with a
    // channel that is not in the list, the general value 5 applies.
    platform::HostApp::Install(std::make_unique<ChannelHost>("oppo", "1"));
    EXPECT_EQ(MainRewards::RedPacketThreshold(), "8");
    platform::HostApp::Install(std::make_unique<ChannelHost>("oppo", "0"));
    EXPECT_EQ(MainRewards::RedPacketThreshold(), "5");
    platform::HostApp::Install(std::make_unique<ChannelHost>("huawei", "1"));
    EXPECT_EQ(MainRewards::RedPacketThreshold(), "5");
    // Removes the host again, so that the merge below uses the configured text and not a count for
    // a channel.
    platform::HostApp::Install(nullptr);

    // A threshold that is not a number abandons the merge's results after the sky-cart count.
    SaveConfig(
        [](ConfigInfo &c)
        {
            c.composite_ball_number = "abc";
            c.lvmax = 1; // the merge fills the bar
        });
    DataManager::setCurrentMoney(0.5f);
    Show();
    Merge();
    // The merge has been counted although the threshold could not be read, and the count is not
    // reset.
    EXPECT_EQ(main->Rewards().composite_ball_number, 1);
    EXPECT_FALSE(LevelUpOpen()) << "the level check is skipped too";
}

TEST_F(MainSceneTest, OneFloatingEnvelopeAtATimeAndItLeavesAfterTenSeconds)
{
    Show();
    engine::Node *holder = Skin("AllRedEnvelope");
    ASSERT_NE(holder, nullptr);
    // The second request arrives while the first envelope is still there and is dropped, so one
    // child is expected.
    Config::RaiseCreatRed();
    Config::RaiseCreatRed();
    Step();
    ASSERT_EQ(holder->ChildCount(), 1u);
    engine::Node *envelope = holder->GetChild(0);
    EXPECT_EQ(envelope->GetName(), "RedEnvelope");
    // Its label reads over the board: on a plate of its own, drawn above the spheres and their numbers.
    Landed(1024, {-430.0f, 234.0f});
    engine::Node *tag = envelope->Find("Tag");
    ASSERT_NE(tag, nullptr);
    const auto *plate = tag->GetComponent<engine::Image>();
    ASSERT_NE(plate, nullptr);
    EXPECT_GE(plate->GetColor().a, 0.9f);
    EXPECT_EQ(TextOf(tag->Find("Label")), "领红包");
    // The last sphere on the board is the 1024 just landed, and its canvas is the one the envelope
    // has to lie above.
    const engine::Canvas *sphereCanvas = OnBoard().back()->GetNode().GetComponent<engine::Canvas>();
    ASSERT_NE(sphereCanvas, nullptr);
    EXPECT_GT(envelope->GetComponent<engine::Canvas>()->GetEffectiveSortingOrder(),
              sphereCanvas->GetEffectiveSortingOrder());
    // No rewarded video is ready: a click leaves it where it is, with the red packet's tip.
    pointer->Click(testing_support::PointerDriver::ScreenPointOf(*envelope));
    Step(1);
    LogicTips *tips = LogicMgr::GetInstance()->GetLogic<LogicTips>();
    ASSERT_NE(tips->LastTips(), nullptr) << "the player is told why nothing happened";
    EXPECT_EQ(TextOf(tips->LastTips()->Find("TipsSprite/Label")), "视频还在准备中，请稍后再试");
    Advance(5.0);
    EXPECT_EQ(holder->ChildCount(), 1u);
    // 5.0 s and 5.2 s make 10.2 s, just past the envelope's ten seconds; at the first check it is
    // still there.
    Advance(5.2);
    EXPECT_EQ(holder->ChildCount(), 0u);
}

TEST_F(MainSceneTest, EachStartOfTheSceneRestartsTheInterstitialCounts)
{
    for (int i = 0; i < 3; ++i)
    {
        DataManager::addLevelNum();
        DataManager::addGiveUpNum();
    }
    ASSERT_EQ(DataManager::getLevelNum(), 3);
    Show();
    EXPECT_EQ(DataManager::getLevelNum(), 0);
    EXPECT_EQ(DataManager::getGiveUpNum(), 0);
}

// ---- HUD and buttons -------------------------------------------------------------------------

TEST_F(MainSceneTest, TheUniversalButtonSpendsAUseOnlyOnANormalWaitingSphere)
{
    Show();
    engine::Node *button = Skin("Center/DownBoder/Btn_universal");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(TextOf(button->Find("Num")), "3");
    pointer->Click(testing_support::PointerDriver::ScreenPointOf(*button));
    EXPECT_EQ(Waiting()->SphereType(), ClassSphere::Type::universal);
    EXPECT_EQ(TextOf(button->Find("Num")), "2");
    pointer->Click(testing_support::PointerDriver::ScreenPointOf(*button));
    EXPECT_EQ(DataManager::getUniversalNum(), 2) << "the sphere is already special";
    EXPECT_EQ(TextOf(button->Find("Num")), "2");

    // During the second after a launch the slot is empty: nothing is spent or made.
    engine::Node *gravity = Skin("Center/DownBoder/Btn_gravity");
    DragAim(360.0f);
    pointer->Click(testing_support::PointerDriver::ScreenPointOf(*gravity));
    EXPECT_EQ(DataManager::getGravityNum(), 3);
    EXPECT_EQ(Waiting(), nullptr);
}

TEST_F(MainSceneTest, WithNoUsesLeftTheButtonShowsTheVideoIconAndDoesNothing)
{
    for (int i = 0; i < 3; ++i)
    {
        // Passing false takes one use away, so three calls bring the count from 3 to 0.
        DataManager::setGravityNum(false);
    }
    Show();
    engine::Node *button = Skin("Center/DownBoder/Btn_gravity");
    EXPECT_FALSE(button->Find("Num")->ActiveSelf());
    EXPECT_TRUE(button->Find("Video")->ActiveSelf());
    pointer->Click(testing_support::PointerDriver::ScreenPointOf(*button));
    EXPECT_EQ(Waiting()->SphereType(), ClassSphere::Type::nomal);
    EXPECT_EQ(DataManager::getGravityNum(), 0);
}

// Follows the refill from an empty count to 3. Watching the video restores the uses but does not
// spend one, so the waiting sphere stays normal until the button is tapped again.
TEST_F(MainSceneTest, AVideoBringsBackTheThreeUsesOfASpentSpecialSphere)
{
    ads_test::InstallAds(Eng());
    for (int i = 0; i < 3; ++i)
    {
        DataManager::setUniversalNum(false);
    }
    Show();
    ASSERT_TRUE(StepUntil(
        [] { return AdManager::Instance()->mRewardAd && AdManager::Instance()->mRewardAd->isAdReady(); }, 8.0));
    auto &screen = dynamic_cast<platform::DesktopAdNetwork &>(*platform::AdNetwork::Current()).Screen();
    engine::Node *button = Skin("Center/DownBoder/Btn_universal");
    // The banner covers the lower part of the bottom row: tap what shows of the button.
    const engine::Vec2 centre = testing_support::PointerDriver::ScreenPointOf(*button);
    // Half the height up from the centre is the upper edge, and 20 back down is just inside the
    // button. For a height of 100 this is 30 above the centre.
    pointer->Click({centre.x, centre.y - button->GetRectSize().y / 2.0f + 20.0f});
    ASSERT_TRUE(StepUntil([&] { return screen.ShownFullScreen().has_value(); }, 0.5)) << "the tap offers the video";
    EXPECT_EQ(Waiting()->SphereType(), ClassSphere::Type::nomal);
    // The optional can be dereferenced here because the wait before it has established that a
    // video is on the screen.
    ASSERT_TRUE(StepUntil([&] { return screen.ShownFullScreen()->closable; }, 5.0));
    ASSERT_TRUE(screen.PressClose());
    Step(3);
    EXPECT_EQ(DataManager::getUniversalNum(), 3);
    EXPECT_EQ(TextOf(button->Find("Num")), "3");
    EXPECT_TRUE(button->Find("Num")->ActiveSelf());
    EXPECT_FALSE(button->Find("Video")->ActiveSelf());
    EXPECT_EQ(Waiting()->SphereType(), ClassSphere::Type::nomal) << "the refill makes no sphere special";
}

// The credit runs in stages after the raise: at 0.9 s the amount still stands, at 1.2 s it is
// flying, at 2.1 s its copy is gone, at 2.6 s the label is part of the way and at 3.3 s it shows
// the new balance.
TEST_F(MainSceneTest, ACreditedAmountFliesToTheBalanceAndTheLabelCountsUp)
{
    DataManager::setCurrentMoney(3.2f);
    Show();
    engine::Node *label = Skin("Btn_WithDraw/WithDraw_Text");
    EXPECT_EQ(TextOf(label), "3.20");
    // The balance is stored first and the credit announced afterwards: 3.2 and 1.5 make the 4.7
    // that the label has to reach.
    DataManager::setCurrentMoney(4.7f);
    Config::RaiseRefreshMoney(1.5);
    engine::Node *fly = main->GetNode().Find("FlyNumber");
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(TextOf(fly->Find("num")), "1.50");
    Advance(0.9);
    EXPECT_TRUE(fly->Find("Image")->ActiveSelf()) << "the amount has not started to fly";
    Advance(0.3);
    EXPECT_FALSE(fly->Find("Image")->ActiveSelf());
    EXPECT_EQ(TextOf(label), "3.20") << "the label lags behind the balance";
    Advance(0.9);
    EXPECT_EQ(main->GetNode().Find("FlyNumber"), nullptr) << "the copy goes when it arrives";
    Advance(0.5);
    // stof throws if the label holds no number, so a missing label also fails the test here.
    const float mid = std::stof(TextOf(label));
    EXPECT_GT(mid, 3.2f);
    EXPECT_LT(mid, 4.7f);
    Advance(0.7);
    EXPECT_EQ(TextOf(label), "4.70");
}

TEST_F(MainSceneTest, TheHomeBalanceShowsTheLuckyRedPacketWhicheverWayItsDialogIsLeft)
{
    DataManager::setCurrentMoney(10.0f);
    Show();
    engine::Node *label = Skin("Btn_WithDraw/WithDraw_Text");
    for (const char *button : {"Btn_Close", "Btn_withdraw"})
    {
        SCOPED_TRACE(button);
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Lottery, ViewArgs{false});
        Step(40);
        PanelBase *lottery = PanelMgr::GetInstance().GetPanel(PanelName::Panel_Lottery);
        ASSERT_NE(lottery, nullptr);
        // Read after the dialog has opened, so it already contains what the packet paid. The label
        // still shows the old amount, which leaves something for it to catch up on.
        const std::string balance = DataManager::FormatMoney(DataManager::getCurrentMoney());
        EXPECT_NE(TextOf(label), balance) << "the packet paid on opening";
        // Searches for the button by name in the dialog's skin, so the loop can use both ways out
        // without knowing their paths.
        pointer->Click(testing_support::PointerDriver::ScreenPointOf(
            *ComponentEx::SeachTrs<engine::Node>(*lottery->skin(), button)));
        // Covers the closing of the dialog as well as the flight and the counting of the label,
        // which take up to about 3.3 s.
        Advance(4.0);
        EXPECT_FALSE(PanelMgr::GetInstance().AnyOpen());
        EXPECT_EQ(TextOf(label), balance);
    }
}

TEST_F(MainSceneTest, ALostNetworkShowsTheBannerAndStopsDraggingButNotTapping)
{
    Show();
    engine::Node *banner = main->skin()->Find("NONetwork");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->ActiveSelf());
    engine::Device::ForceReachability(engine::NetworkReachability::NotReachable);
    // Reachability is not acted on at once, so more than 20 s pass before the flag and the banner
    // are expected.
    Advance(20.5);
    EXPECT_TRUE(main->Hud().isNetwork);
    EXPECT_TRUE(banner->ActiveSelf());
    LogicTips *tips = LogicMgr::GetInstance()->GetLogic<LogicTips>();
    ASSERT_NE(tips->LastTips(), nullptr);

    const engine::Ref<ClassSphere> waiting(Waiting());
    // Set to a value the drag would change, so that finding 0 afterwards proves the drag did not
    // reach the aim.
    main->angle = 0.0f;
    DragAim(340.0f);
    EXPECT_EQ(Waiting(), waiting.Get()) << "drags are ignored";
    EXPECT_EQ(main->angle, 0.0f);
    // A tap launches at the kept angle, so one that allows a launch is put in place first.
    main->angle = 360.0f;
    TapDragArea();
    EXPECT_EQ(waiting->GetNode().GetParent(), &Board()) << "a tap still launches";

    // The forced state is global. Restoring it also checks that the banner goes once the network
    // is back.
    engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    Advance(20.0);
    EXPECT_FALSE(banner->ActiveSelf());
}

// Cash is switched off before the scene starts, and the level plate then has to use the picture
// drawn without the balance.
TEST_F(MainSceneTest, WithCashOffTheBalanceAndPhoneAreHidden)
{
    SaveConfig([](ConfigInfo &c) { c.cash_out = false; });
    Show();
    EXPECT_FALSE(Skin("Btn_WithDraw/WithDraw_Text")->ActiveSelf());
    EXPECT_FALSE(Skin("Btn_Phone")->ActiveSelf());
    auto *image = Skin("Level")->GetComponent<engine::Image>();
    EXPECT_EQ(image->GetSprite(), engine::Resources::Get().Load<engine::Sprite>("Main/ic_home_bt_nowithdraw"));
}

TEST_F(MainSceneTest, TheBalanceButtonOpensTheWithdrawDialogAndItsBackButtonLeavesIt)
{
    DataManager::setCurrentMoney(12.3f);
    Show();
    pointer->Click(testing_support::PointerDriver::ScreenPointOf(*Skin("Btn_WithDraw")));
    Step(1);
    PanelBase *panel = PanelMgr::GetInstance().GetPanel(PanelName::Panel_Withdraw);
    ASSERT_NE(panel, nullptr);
    // The amount is formatted with two decimals, so 12.3 reads 12.30.
    EXPECT_EQ(TextOf(panel->skin()->Find("ImageBc")->Find("with_draw_money_value")), "当前账户余额：12.30");
    pointer->Click(testing_support::PointerDriver::ScreenPointOf(*panel->skin()->Find("Btn_Back")));
    Step(1);
    EXPECT_FALSE(PanelMgr::GetInstance().AnyOpen());
}

TEST_F(MainSceneTest, ThePhoneButtonOpensTheWheelAndItsCloseButtonLeavesItWithTheBalanceShown)
{
    InstallStandIns();
    DataManager::setCurrentMoney(4.5f);
    Show();
    pointer->Click(testing_support::PointerDriver::ScreenPointOf(*Skin("Btn_Phone")));
    Step(1);
    EXPECT_EQ(Tracked("phone_click_home"), 1);
    PanelBase *panel = PanelMgr::GetInstance().GetPanel(PanelName::Panel_Phone);
    ASSERT_NE(panel, nullptr);
    Advance(0.6);
    pointer->Click(testing_support::PointerDriver::ScreenPointOf(*panel->skin()->Find("Btn_Close")));
    Step(40);
    EXPECT_FALSE(PanelMgr::GetInstance().AnyOpen());
    EXPECT_EQ(TextOf(Skin("Btn_WithDraw/WithDraw_Text")), "4.50");
}

TEST_F(MainSceneTest, HidingTheSceneUnsubscribesItsHooks)
{
    Show();
    // Switching to no scene hides the main scene; its handlers have to be disconnected then, or a
    // later raise would call into a scene that is no longer shown.
    SceneMgr::GetInstance().SwitchingScene(SceneType::None);
    Step();
    const int score = DataManager::getScore();
    EXPECT_FALSE(Config::QQMergaFront.HasConnections());
    Config::RaiseRetryEvent();
    EXPECT_EQ(DataManager::getScore(), score);
    EXPECT_FALSE(Config::QQMergaDone.HasConnections());
}

} // namespace
