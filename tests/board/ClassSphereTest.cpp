/*
 * Exercises the rules of single spheres on the real board: how a number sets size and mass, how
 * equal spheres merge, what the universal and gravity types do, and how checkpoints and the
 * game-over line act. Tests place spheres close together, advance time by measured amounts, then
 * look at the survivor, the merge gate and the stored level. References that empty when a sphere
 * is destroyed tell which one went. The fixture's two counters record the merge signals, so a
 * repeated or missing signal shows up.
 */
#include "board/ClassSphere.h"

#include "BoardScene.h"
#include "board/Config.h"
#include "board/ObjectPool.h"
#include "data/DataManager.h"
#include "engine/ui/Text.h"
#include "platform/HostInbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace
{

class ClassSphereTest : public board_test::BoardScene
{
  protected:
    void SetUp() override
    {
        board_test::BoardScene::SetUp();
        // The base setup comes first so that the scene is in place and has run a step before the
        // counters start listening.
        m_fronts = Config::QQMergaFront.Connect([this] { ++fronts; });
        m_dones = Config::QQMergaDone.Connect([this] { ++dones; });
    }
    engine::Connection m_fronts;
    engine::Connection m_dones;
    int fronts = 0;
    int dones = 0;
};

TEST_F(ClassSphereTest, NumberLookFollowsTheLadder)
{
    struct Case
    {
        float number;
        float size;
        float radius;
        float mass;
    };
    // 2048 is expected to look like 2 again, since the ladder of sizes starts over after 1024.
    const Case cases[] = {
        {2, 120, 60, 40}, {16, 150, 75, 160}, {256, 190, 95, 320}, {1024, 210, 105, 400}, {2048, 120, 60, 40}};
    for (const Case &c : cases)
    {
        ClassSphere &s = Landed(c.number, {0, 0});
        EXPECT_EQ(s.GetNode().GetSizeDelta(), engine::Vec2(c.size, c.size)) << c.number;
        EXPECT_EQ(s.Circle()->GetRadius(), c.radius) << c.number;
        EXPECT_EQ(s.Rigidbody()->GetMass(), c.mass) << c.number;
        // No step runs in this test, so physics does not act on the spheres although they share
        // one position.
        engine::Destroy(s.GetNode());
    }
    // From levelScore 4 the ladder starts at 4, so a new 4 is drawn at the base size.
    DataManager::getLevelScore(4);
    // The call above, given an argument, stores the level; without one it reads it. A 4 made now
    // takes the 120 units that a 2 had before.
    ClassSphere &four = Landed(4, {0, 0});
    EXPECT_EQ(four.GetNode().GetSizeDelta(), engine::Vec2(120, 120));
}

TEST_F(ClassSphereTest, TwoEqualSpheresMergeOnceIntoTheNewer)
{
    ClassSphere &older = Landed(8, {0, 890});
    ClassSphere &newer = Landed(8, {0, 750});
    const engine::Ref<ClassSphere> olderRef(older);
    const engine::Ref<ClassSphere> newerRef(newer);
    const engine::Vec2 before = newer.GetNode().GetAnchoredPosition();
    Advance(0.1);
    // The later created sphere survives and doubles in place, while the older one is destroyed;
    // the position checks below allow for some drift.
    ASSERT_TRUE(newerRef);
    EXPECT_FALSE(olderRef);
    EXPECT_EQ(newerRef->SphereNum(), 16.0f);
    EXPECT_EQ(newerRef->GetNode().GetName(), "Sphere_16");
    EXPECT_EQ(newerRef->InfoNum()->GetText(), "16");
    EXPECT_NEAR(newerRef->GetNode().GetAnchoredPosition().x, before.x, 30.0f);
    EXPECT_NEAR(newerRef->GetNode().GetAnchoredPosition().y, before.y, 60.0f);
    Advance(2.0);
    EXPECT_EQ(fronts, 1);
    EXPECT_EQ(dones, 1);
    EXPECT_EQ(OnBoard().size(), 1u);
    EXPECT_TRUE(Config::Merges().Cando());
}

TEST_F(ClassSphereTest, EqualIdsQueueTwiceAndMergeOnce)
{
    ClassSphere &a = Landed(4, {0, 895});
    ClassSphere &b = Landed(4, {0, 765});
    // With the same id on both, comparing ids cannot tell the older from the newer, yet a single
    // merge must come out of it.
    b.id = a.id;
    Step(3);
    EXPECT_EQ(fronts, 1);
    Advance(2.0);
    EXPECT_EQ(fronts, 1);
    ASSERT_EQ(OnBoard().size(), 1u);
    EXPECT_EQ(OnBoard()[0]->SphereNum(), 8.0f);
}

TEST_F(ClassSphereTest, UniversalTakesOverTheNumberItTouches)
{
    ClassSphere &target = Landed(32, {0, 880});
    // Landed makes normal spheres, so this one is created directly and given its landed
    // constraints and gravity by hand further down.
    ClassSphere *universal = Cfg().CreateSphere(Board(), 0, {0, 727}, ClassSphere::Type::universal);
    ASSERT_NE(universal, nullptr);
    EXPECT_FALSE(universal->InfoNum()->GetNode().ActiveSelf());
    EXPECT_EQ(universal->Circle()->GetRadius(), 74.0f);
    universal->Rigidbody()->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
    universal->Rigidbody()->SetGravityScale(1.0f);
    const engine::Ref<ClassSphere> u(*universal);
    const engine::Ref<ClassSphere> t(target);
    const float x = universal->GetNode().GetAnchoredPosition().x;
    Advance(0.1);
    ASSERT_TRUE(u);
    EXPECT_FALSE(t);
    EXPECT_EQ(u->SphereType(), ClassSphere::Type::nomal);
    // The universal sphere takes on the 32 it touched and merges with it, giving 64 and becoming a
    // normal sphere.
    EXPECT_EQ(u->SphereNum(), 64.0f);
    EXPECT_NEAR(u->GetNode().GetAnchoredPosition().x, x, 30.0f);
    Advance(1.0);
    EXPECT_EQ(fronts, 1);
    EXPECT_EQ(OnBoard().size(), 1u);
}

TEST_F(ClassSphereTest, CheckpointMergeWaitsOneSecondThenPassesTheCheckpoint)
{
    Cfg().CreateLevel();
    // At level 0 the checkpoint number is 256, which two 128s make. The checks at 0.9 and 1.1
    // seconds bracket the one-second hold, during which the gate stays closed and the level is
    // unchanged.
    Landed(128, {0, 870});
    Landed(128, {0, 690});
    Advance(0.1);
    EXPECT_TRUE(Config::isDown);
    EXPECT_FALSE(Config::Merges().Cando());
    EXPECT_EQ(DataManager::getLevelScore(), 0);
    Advance(0.8);
    EXPECT_TRUE(Config::isDown);
    Advance(0.2);
    EXPECT_FALSE(Config::isDown);
    EXPECT_TRUE(Config::Merges().Cando());
    EXPECT_EQ(DataManager::getLevelScore(), 1);
    auto *display = Config::SphereResultParent->GetChild(0)->GetComponent<ClassSphere>();
    EXPECT_EQ(display->SphereNum(), 512.0f);
    // A checkpoint merge raises neither of the two ordinary merge signals.
    EXPECT_EQ(fronts, 0);
    EXPECT_EQ(dones, 0);
    ASSERT_EQ(OnBoard().size(), 1u);
    EXPECT_EQ(OnBoard()[0]->SphereNum(), 256.0f);
}

TEST_F(ClassSphereTest, SeventyCheckpointsStopAtTheLastNumberTheBoardHolds)
{
    Cfg().CreateLevel();
    for (int passed = 1; passed <= 70; ++passed)
    {
        SCOPED_TRACE(passed);
        // Two halves of the checkpoint number make it; a second later the checkpoint step runs.
        const auto half = static_cast<float>(Config::getLevelScore() / 2);
        Landed(half, {0, 870});
        Landed(half, {0, 690});
        Advance(1.2);
        // Config::getLevelScore gives the checkpoint number, DataManager::getLevelScore the count
        // of those passed. After one pass they are 512 and 1. The count must stop at the maximum,
        // as by 23 passes the shift would reach bit 31 of a signed 32-bit number.
        const int held = std::min(passed, ClassPlayerInfo::kMaxLevelScore);
        ASSERT_EQ(DataManager::getLevelScore(), held);
        ASSERT_FALSE(Config::isDown);
        ASSERT_EQ(Config::getLevelScore(), std::int32_t{1} << (held + 8));
        auto *display = Config::SphereResultParent->GetChild(0)->GetComponent<ClassSphere>();
        ASSERT_EQ(display->SphereNum(), static_cast<float>(Config::getLevelScore()));
        for (ClassSphere *sphere : OnBoard())
        {
            engine::Destroy(sphere->GetNode());
        }
        // The destroyed spheres need a step to leave before the next halves are placed on the same
        // spots.
        Step(1);
    }
    EXPECT_EQ(Config::m_GetStartIndex(), (std::array<std::int32_t, 4>{1 << 20, 1 << 21, 1 << 22, 1 << 23}));
}

TEST_F(ClassSphereTest, TheHostCallingAddLevelOnASphereChangesNothing)
{
    Cfg().CreateLevel();
    const engine::Ref<ClassSphere> two(Landed(2, {0, 870}));
    // The messages are addressed by node name, so this makes sure that they have a real sphere to
    // reach.
    ASSERT_EQ(two->GetNode().GetName(), "Sphere_2");
    for (int i = 0; i < 70; ++i)
    {
        EXPECT_FALSE(platform::HostInbox::Deliver({"Sphere_2", "AddLevel", ""}));
        Step(1);
    }
    EXPECT_EQ(DataManager::getLevelScore(), 0);
    EXPECT_EQ(Config::getLevelScore(), 256);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->SphereNum(), 2.0f);
}

TEST_F(ClassSphereTest, ASurvivorLeavingMidMergeReopensTheGate)
{
    Cfg().CreateLevel();
    Landed(128, {0, 870});
    Landed(128, {0, 690});
    Advance(0.1);
    ASSERT_TRUE(Config::isDown);
    ASSERT_EQ(OnBoard().size(), 1u);
    // Removing the survivor during the hold must also cancel the pending checkpoint step; the 1.2
    // seconds below outlast the hold and the level must still be 0.
    engine::Destroy(OnBoard()[0]->GetNode()); // e.g. it touched the game-over line
    Step(1);
    EXPECT_TRUE(Config::Merges().Cando());
    EXPECT_FALSE(Config::isDown);
    Advance(1.2);
    EXPECT_EQ(DataManager::getLevelScore(), 0);

    Landed(2, {0, 900});
    Landed(2, {0, 780});
    Advance(0.1);
    ASSERT_FALSE(Config::Merges().Cando());
    // The same is tried on an ordinary merge that has begun but not finished: the gate opens again
    // although the done signal is not raised.
    engine::Destroy(OnBoard()[0]->GetNode());
    Step(1);
    EXPECT_TRUE(Config::Merges().Cando());
    EXPECT_EQ(dones, 0);
}

TEST_F(ClassSphereTest, GravitySphereFromAWaitingFourLeavesTheRestingFour)
{
    ClassSphere &resting = Landed(4, {0, 895});
    const engine::Ref<ClassSphere> restingRef(resting);
    // Turning the range off and fixing the result index makes the next sphere a known 4, so it
    // equals the resting one and could be mistaken for a merge partner.
    Cfg().isRangeResult = false;
    Cfg().m_Result = 1; // the ladder's 4
    Cfg().CreateDefute();
    Cfg().CreateTypeSphere(ClassSphere::Type::gravity);
    ClassSphere &gravity = Launch(360.0f);
    EXPECT_EQ(gravity.SphereNum(), 4.0f);
    EXPECT_EQ(gravity.Rigidbody()->GetMass(), 10000.0f);
    const engine::Ref<ClassSphere> gravityRef(gravity);
    // Fly until the first contact.
    for (int i = 0; i < 240 && gravityRef && gravityRef->Rigidbody()->GetGravityScale() == 0.0f; ++i)
    {
        Step(1);
    }
    ASSERT_TRUE(gravityRef);
    ASSERT_EQ(gravityRef->Rigidbody()->GetGravityScale(), 1.0f);
    // The sphere is still there after 0.45 seconds and gone after 0.55, so it lasts about half a
    // second from its landing.
    Advance(0.45);
    EXPECT_TRUE(gravityRef);
    Advance(0.1);
    EXPECT_FALSE(gravityRef);
    ASSERT_TRUE(restingRef);
    EXPECT_EQ(restingRef->SphereNum(), 4.0f);
    EXPECT_EQ(fronts, 0);
}

TEST_F(ClassSphereTest, DeathRemovesLandedSpheresOnly)
{
    engine::Node *death = scene->Find("BorderDeath/Borde");
    // Landed takes positions in the board's own coordinates, so the line's height is read as an
    // anchored position, while the check on the flying sphere compares world positions.
    const float deathY = death->GetParent()->GetAnchoredPosition().y;
    Cfg().CreateDefute();
    const engine::Ref<ClassSphere> flying(Launch(360.0f));
    Advance(0.6); // from the slot across the line
    ASSERT_TRUE(flying);
    EXPECT_GT(flying->GetNode().GetPosition().y, death->GetPosition().y + 50.0f);

    // A 2 has a radius of 60, so with its centre 20 above the line it overlaps it and is removed.
    // The flying sphere crossed the same line with gravity off and must remain.
    const engine::Ref<ClassSphere> landed(Landed(2, {300, deathY + 20}));
    Advance(0.1);
    EXPECT_FALSE(landed);
    EXPECT_TRUE(flying);
}

} // namespace
