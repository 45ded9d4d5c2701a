/*
 * Exercises the board's rules: the weighted draw, the update check, the ladder of starting
 * numbers, and making, saving and freezing spheres. The level score set through DataManager
 * decides the ladder and the checkpoint; spheres then come onto the board through CreateSphere,
 * CreateDefute or the Landed and Launch helpers, and Save() writes them to the list that
 * DataManager::getSphereInfo() returns. DataManager's accessors share one name for both
 * directions: with an argument they store, without one they read. Config keeps much of its state
 * in statics such as isCanSave, id and QQMove, so the save tests set isCanSave themselves before
 * they call Save().
 */
#include "board/Config.h"

#include "BoardScene.h"
#include "board/ClassSphere.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "data/SphereInfo.h"
#include "engine/Preferences.h"
#include "support/StoreTest.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <limits>
#include <thread>

namespace
{

TEST(ConfigRules, GetResultDrawsByWeight)
{
    // A fixed seed makes the 10000 draws the same in each run, so the tolerance below cannot fail
    // by chance now and then.
    Config::SetRandomSeed(20240601);
    const std::array<std::int32_t, 4> weights{40, 30, 20, 10};
    std::array<int, 4> counts{};
    constexpr int kDraws = 10000;
    for (int i = 0; i < kDraws; ++i)
    {
        const int idx = Config::getResult(weights, 100);
        // Both bounds are asserted before the index is used, since a bad result would otherwise
        // write outside counts.
        ASSERT_GE(idx, 0);
        ASSERT_LT(idx, 4);
        ++counts[static_cast<std::size_t>(idx)];
    }
    for (std::size_t i = 0; i < 4; ++i)
    {
        // Weight 40 of 100 must come up in 38 to 42 percent of the draws. The standard error at
        // 10000 draws is about half a percent, so the margin is roughly four times that.
        EXPECT_NEAR(static_cast<double>(counts[i]) / kDraws, weights[i] / 100.0, 0.02) << i;
    }
    // Only the last chance (r = 100) falls through to index 0 with these weights.
    const std::array<std::int32_t, 2> allFirst{101, 0};
    EXPECT_EQ(Config::getResult(allFirst, 100), 0);
    // The weights add up to 1 against a total of 100, and index 0 is expected although its own
    // weight is 0: it is the fallback when no weight catches the draw.
    const std::array<std::int32_t, 2> neverReached{0, 1};
    EXPECT_EQ(Config::getResult(neverReached, 100), 0);
}

TEST(ConfigRules, IsUpdate)
{
    using V = Config::UpdateVersions;
    struct Case
    {
        std::optional<V> info;
        const char *installed;
        int expected;
    };
    // Each row gives the force version, then the latest version. With 10 and 15, an installed 12
    // may update, while 10 must: the force version itself still counts as too old. At 15 there is
    // nothing to do. An empty installed version is treated as too old, but text that is not a
    // whole number, on either side, makes the check fail.
    const Case cases[] = {
        {V{"10", "15"}, "12", Config::kUpdateOptional},     {V{"10", "15"}, "10", Config::kUpdateRequired},
        {V{"10", "15"}, "15", Config::kUpdateNone},         {V{"0", "0"}, "20", Config::kUpdateNone},
        {std::nullopt, "12", Config::kUpdateNone},          {V{"10", "15"}, "", Config::kUpdateRequired},
        {V{"10", "15"}, "1.2", Config::kUpdateCheckFailed}, {V{"x", "15"}, "12", Config::kUpdateCheckFailed},
        {V{"10", ""}, "12", Config::kUpdateCheckFailed},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(Config::isUpdate(c.info, c.installed), c.expected)
            << (c.info ? c.info->force_version + "/" + c.info->latest_version : "none") << " @" << c.installed;
    }
}

/// The update check as the game makes it: the stored update information and the host's version code.
class UpdateCheckTest : public testing_support::StoreTest
{
  protected:
    std::string SettingsJson() const override
    {
        // An empty code leaves the "Code" key out altogether instead of storing an empty string,
        // so those rows stand for a host that names no version.
        return code.empty() ? R"({"host": {"channel": "qlm"}})"
                            : R"({"host": {"channel": "qlm", "Code": ")" + code + R"("}})";
    }
    std::string code;
};

TEST_F(UpdateCheckTest, NothingStoredIsNoUpdateWhateverTheHostSays)
{
    struct Case
    {
        const char *stored; // the text under "key_update"; null: nothing
        const char *code;   // the host's version code; "": none
        int expected;
    };
    // The order of the checks shows in the rows without a code: missing or unreadable information
    // gives no update, but once the information can be read, the missing code forces one, even
    // with a force version of 0.
    const Case cases[] = {
        // Without update information there is nothing to update to, also when the host gives no code.
        {nullptr, "", Config::kUpdateNone},
        {nullptr, "19", Config::kUpdateNone},
        {"not json", "", Config::kUpdateNone},
        {R"({"latest_version":"25","force_version":"0"})", "19", Config::kUpdateOptional},
        {R"({"latest_version":"25","force_version":"20"})", "19", Config::kUpdateRequired},
        {R"({"latest_version":"19","force_version":"0"})", "19", Config::kUpdateNone},
        {R"({"latest_version":"19","force_version":"0"})", "", Config::kUpdateRequired},
    };
    for (const Case &c : cases)
    {
        code = c.code;
        // The settings text is built from code, so code has to be set before the platform is
        // installed for the row.
        InstallPlatform();
        if (c.stored != nullptr)
        {
            engine::Preferences::Get().SetString(HttpDataManager::KEY_UPDATE, c.stored);
        }
        else
        {
            // Deleting the key keeps a null row independent of what an earlier row stored,
            // wherever it stands in the table.
            engine::Preferences::Get().DeleteKey(HttpDataManager::KEY_UPDATE);
        }
        EXPECT_EQ(Config::isUpdate(), c.expected) << (c.stored ? c.stored : "nothing") << " @" << c.code;
    }
}

class ConfigTest : public board_test::BoardScene
{
};

TEST_F(ConfigTest, LadderAndCheckpointFollowTheLevelScore)
{
    EXPECT_EQ(Config::getLevelScore(), 256);
    EXPECT_EQ(Config::m_GetStartIndex(), (std::array<std::int32_t, 4>{2, 4, 8, 16}));
    // The checkpoint is 2 to the power of 8 plus the level score: 256 at 0, 2048 at 3. The ladder
    // stays at 2 to 16 up to a level score of 3, then its first number doubles with each level,
    // giving 8 at 5.
    DataManager::getLevelScore(3);
    EXPECT_EQ(Config::m_GetStartIndex(), (std::array<std::int32_t, 4>{2, 4, 8, 16}));
    EXPECT_EQ(Config::getLevelScore(), 2048);
    DataManager::getLevelScore(5);
    EXPECT_EQ(Config::m_GetStartIndex(), (std::array<std::int32_t, 4>{8, 16, 32, 64}));
}

TEST_F(ConfigTest, LevelScoresOutOfRangeGiveNumbersHeldWithinTheBoard)
{
    // The exponents are held between 0 and 30 for the checkpoint. A level score of -5 gives 2 to
    // the power of 3, which is 8, and 22 reaches the top at 1 << 30. The ladder starts at the
    // level score minus 2, so 22 still gives 1 << 20 and climbs on at 23, while at 60 all four
    // numbers sit at the top.
    const struct
    {
        int levelScore;
        std::int32_t checkpoint;
        std::array<std::int32_t, 4> start;
    } cases[] = {
        {-5, 8, {2, 4, 8, 16}},
        {std::numeric_limits<int>::min(), 1, {2, 4, 8, 16}},
        {22, 1 << 30, {1 << 20, 1 << 21, 1 << 22, 1 << 23}},
        {23, 1 << 30, {1 << 21, 1 << 22, 1 << 23, 1 << 24}},
        {60, 1 << 30, {1 << 30, 1 << 30, 1 << 30, 1 << 30}},
        {std::numeric_limits<int>::max(), 1 << 30, {1 << 30, 1 << 30, 1 << 30, 1 << 30}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.levelScore);
        DataManager::getLevelScore(c.levelScore);
        EXPECT_EQ(Config::getLevelScore(), c.checkpoint);
        EXPECT_EQ(Config::m_GetStartIndex(), c.start);
    }
    // The record's counters stop at the end of the range instead of wrapping; checkpoints stop at the
    // last one whose number the board holds.
    DataManager::getLevelScore(std::numeric_limits<int>::max());
    DataManager::addLevelScore(1);
    EXPECT_EQ(DataManager::getLevelScore(), ClassPlayerInfo::kMaxLevelScore);
    // Five below the limit plus ten would pass it by five, so a plain addition would overflow the
    // int.
    DataManager::getScore(std::numeric_limits<int>::max() - 5);
    DataManager::addScore(10);
    EXPECT_EQ(DataManager::getScore(), std::numeric_limits<int>::max());
    DataManager::getExp(std::numeric_limits<int>::max());
    DataManager::addExp(2);
    EXPECT_EQ(DataManager::getExp(), std::numeric_limits<int>::max());
    DataManager::getLevel(std::numeric_limits<int>::max());
    DataManager::addLevel(1);
    EXPECT_EQ(DataManager::getLevel(), std::numeric_limits<int>::max());
}

TEST_F(ConfigTest, CreateDefuteKeepsTheWaitingSphereAndPlacesLargeOnesLower)
{
    // With isRangeResult off, the index set here is the one used: 3 picks the last number of the
    // ladder, 256.
    Cfg().isRangeResult = false;
    Cfg().m_Result = 3;
    DataManager::getLevelScore(7); // ladder 32 … 256
    Cfg().CreateDefute();
    engine::Node &slot = *Config::SphereCreateParent;
    ASSERT_EQ(slot.ChildCount(), 1u);
    auto *waiting = slot.GetChild(0)->GetComponent<ClassSphere>();
    EXPECT_EQ(waiting->SphereNum(), 256.0f);
    EXPECT_EQ(waiting->GetNode().GetAnchoredPosition(), engine::Vec2(0, -110));
    EXPECT_EQ(waiting->GetNode().GetName(), "Sphere_256");
    EXPECT_FALSE(waiting->Circle()->IsEnabled());
    using C = engine::RigidbodyConstraints2D;
    EXPECT_EQ(waiting->Rigidbody()->GetConstraints(), C::FreezePositionY | C::FreezeRotation);

    // A special sphere waiting in the slot survives the next CreateDefute (a restart).
    Cfg().CreateTypeSphere(ClassSphere::Type::gravity);
    // Index 0 would make a 32, so finding 256 again below shows that the waiting sphere was kept
    // and not replaced by a new one.
    Cfg().m_Result = 0;
    Cfg().CreateDefute();
    ASSERT_EQ(slot.ChildCount(), 1u);
    EXPECT_EQ(slot.GetChild(0)->GetComponent<ClassSphere>(), waiting);
    EXPECT_EQ(waiting->SphereType(), ClassSphere::Type::gravity);
    EXPECT_EQ(waiting->SphereNum(), 256.0f);
}

TEST_F(ConfigTest, IdsGrowWithEverySphere)
{
    const int before = Config::id;
    Cfg().CreateLevel();
    ClassSphere &a = Landed(2, {-200, 0});
    ClassSphere &b = Landed(2, {200, 0});
    // CreateLevel() uses up an id for the display sphere, which is why the first landed sphere is
    // at before + 2 and not before + 1.
    EXPECT_EQ(b.id, a.id + 1);
    EXPECT_EQ(a.id, before + 2);
    auto *display = Config::SphereResultParent->GetChild(0)->GetComponent<ClassSphere>();
    EXPECT_EQ(display->SphereNum(), 256.0f);
    EXPECT_EQ(display->GetNode().GetSizeDelta(), engine::Vec2(150, 150));
    // After a frame the display sphere has neither body nor collider, so it only shows the
    // checkpoint and cannot collide with the board.
    Step(1);
    EXPECT_EQ(display->Rigidbody(), nullptr);
    EXPECT_EQ(display->Circle(), nullptr);
}

TEST_F(ConfigTest, SaveStopsAtTheFirstSphereInFlight)
{
    Config::isCanSave = false;
    // This sphere stays on the board after the refused save and becomes the first entry of the one
    // that follows.
    Landed(2, {-300, 800});
    Cfg().Save();
    EXPECT_TRUE(DataManager::getSphereInfo().empty());

    Config::isCanSave = true;
    ClassSphere &b = Landed(4, {300, 800});
    Cfg().CreateDefute();
    Launch(380.0f);
    Landed(8, {0, 300}); // made after the launch: not saved
    Cfg().Save();
    const auto saved = DataManager::getSphereInfo();
    // Of the four spheres made, the launched one ends the list, so only the 2 and the 4 before it
    // are written.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].num, 2.0);
    EXPECT_EQ(saved[1].id, b.id);
    EXPECT_EQ(saved[1].num, 4.0);
    EXPECT_EQ(saved[1].pos[0], 300.0);
    EXPECT_EQ(saved[1].pos[1], 800.0);
}

TEST_F(ConfigTest, SaveRightAfterARestoreKeepsTheRestoredSpheres)
{
    // Put back from the save, the spheres wait for their first contact with gravity off; a quit in
    // that frame must not save an empty board.
    Config::isCanSave = true;
    for (const float x : {-300.0f, 0.0f, 300.0f})
    {
        ClassSphere *sphere = Cfg().CreateSphere(Board(), 16, {x, 800}, ClassSphere::Type::nomal);
        ASSERT_NE(sphere, nullptr);
        // Pins the starting condition: with gravity already on these would be ordinary landed
        // spheres, and the save would prove nothing about restored ones.
        ASSERT_EQ(sphere->Rigidbody()->GetGravityScale(), 0.0f);
        sphere->restored = true;
    }
    Cfg().Save();
    EXPECT_EQ(DataManager::getSphereInfo().size(), 3u);
}

TEST_F(ConfigTest, AKillDuringABoardSaveLeavesTheOldBoardOrTheNewOneWhole)
{
    // Every save writes a board of 70 spheres that all carry the same number; a save that wrote the
    // player file once per sphere left a shorter list behind whenever the kill came in between.
    constexpr std::size_t kSpheres = 70;
    Config::isCanSave = true;
    std::vector<ClassSphere *> spheres;
    for (std::size_t i = 0; i < kSpheres; ++i)
    {
        spheres.push_back(&Landed(2, {-450.0f + 90.0f * static_cast<float>(i % 10), 600.0f - 120.0f * (i / 10)}));
    }
    // A complete board is stored before the first kill, so even a child that dies before finishing
    // one save must leave 70 spheres behind.
    Cfg().Save();
    ASSERT_EQ(DataManager::getSphereInfo().size(), kSpheres);
    for (int kill = 0; kill < 12; ++kill)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The child never leaves this loop, so it cannot run on into the rest of the test. The
            // numbers cycle from 4 to 128 and differ from one round to the next, which makes a
            // mixture of two saves visible.
            for (int round = 0;; ++round)
            {
                for (ClassSphere *sphere : spheres)
                {
                    sphere->SetSphereNum(static_cast<float>(4 << (round % 6)));
                }
                Cfg().Save();
            }
        }
        // The delays grow from 5 to 82 milliseconds, so the kills land at different points of the
        // saving.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * kill));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waiting for the child to end makes sure that nothing is still being written when the
        // board is read.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const auto saved = DataManager::getSphereInfo();
        ASSERT_EQ(saved.size(), kSpheres) << "after kill " << kill;
        for (const SphereInfo &info : saved)
        {
            EXPECT_EQ(info.num, saved.front().num) << "after kill " << kill;
        }
    }
}

TEST_F(ConfigTest, UnfreezingLeavesARestoredSphereThatTouchesNothingWhereItIs)
{
    ClassSphere *restored = Cfg().CreateSphere(Board(), 16, {-400, 0}, ClassSphere::Type::nomal);
    ASSERT_NE(restored, nullptr);
    restored->restored = true;
    restored->Rigidbody()->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
    Cfg().CreateDefute();
    // The launch sets Config::QQMove, the velocity that unfreezing gives back to a flying sphere.
    // The restored sphere must not receive it.
    Launch(330.0f); // away from it, to the right
    Step(2);
    const engine::Vec3 at = restored->GetNode().GetPosition();
    Cfg().SetFreeZeAll(true);
    Cfg().SetFreeZeAll(false);
    EXPECT_EQ(restored->Rigidbody()->GetVelocity(), engine::Vec2{});
    Advance(1.0);
    EXPECT_NEAR(restored->GetNode().GetPosition().x, at.x, 0.01f);
    EXPECT_NEAR(restored->GetNode().GetPosition().y, at.y, 0.01f);
}

TEST_F(ConfigTest, UnfreezingGivesAFlyingSphereItsLaunchVelocityBack)
{
    ClassSphere &resting = Landed(2, {-400, 880});
    Cfg().CreateDefute();
    ClassSphere &flying = Launch(390.0f);
    const engine::Vec2 launch = Config::QQMove;
    Step(5);
    Cfg().SetFreeZeAll(true);
    Step(2);
    // The position is taken two frames after the freeze, so the 30 frames that follow are measured
    // from a settled state.
    const engine::Vec3 frozenAt = flying.GetNode().GetPosition();
    Step(30);
    EXPECT_NEAR(flying.GetNode().GetPosition().x, frozenAt.x, 0.01f);
    EXPECT_NEAR(flying.GetNode().GetPosition().y, frozenAt.y, 0.01f);
    Cfg().SetFreeZeAll(false);
    // Checked at once and exactly, then again after two frames, so that a velocity lost in the
    // next physics steps is noticed too.
    EXPECT_EQ(flying.Rigidbody()->GetVelocity(), launch);
    EXPECT_EQ(resting.Rigidbody()->GetConstraints(), engine::RigidbodyConstraints2D::FreezeRotation);
    Step(2);
    EXPECT_NEAR(flying.Rigidbody()->GetVelocity().x, launch.x, 0.01f);
    EXPECT_NEAR(flying.Rigidbody()->GetVelocity().y, launch.y, 0.01f);
    EXPECT_LT(resting.Rigidbody()->GetVelocity().Length(), 5.0f);
}

TEST_F(ConfigTest, FirstStartAndRewardedVideoCount)
{
    EXPECT_FALSE(Config::m_First());
    Config::SetFirst();
    EXPECT_TRUE(Config::m_First());
    Config::SetFirst();
    // m_First() holds only while the stored count is 1: it is false at 0, true after the first
    // SetFirst() and false again after the second.
    EXPECT_FALSE(Config::m_First());
    EXPECT_EQ(engine::Preferences::Get().GetInt("First"), 2);
    EXPECT_EQ(DataManager::RVNUM(), 0);
    DataManager::setRVNUM(3);
    EXPECT_EQ(engine::Preferences::Get().GetInt("RVNUM"), 3);
}

} // namespace
