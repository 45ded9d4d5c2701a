/*
 * Drives bodies in a physics world through fixed steps and checks where they end up, how fast they
 * move and which contacts they report. Velocities are in world units per second while node
 * positions are in UI units, 100 to one world unit, and 50 fixed steps make one second. Tests set
 * a body up, step, then read the node, the body or the underlying Box2D body. Contacts are read
 * from a probe component that records them as events.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/Engine.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsTestScene.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using testing_support::ContactProbe;

namespace
{

// Adds nothing to the shared fixture; GoogleTest takes the suite's name from this class.
class Rigidbody2DTest : public testing_support::PhysicsTest
{
};

TEST_F(Rigidbody2DTest, LaunchedWithoutGravityFliesStraightUntilItsFirstContact)
{
    Wall("Base", {0.0f, 700.0f}, {4000.0f, 40.0f}, "Base");
    Node &ball = Ball("Sphere", {0.0f, 0.0f});
    auto &body = *ball.GetComponent<Rigidbody2D>();
    auto &probe = ball.AddComponent<ContactProbe>();
    // As the game's spheres do: gravity comes on with the first contact.
    probe.onBegin = [&body](Node &) { body.SetGravityScale(1.0f); };
    // Gravity has to be off before the first step, or the path would already curve before the
    // contact.
    body.SetGravityScale(0.0f);
    body.SetVelocity({6.0f, 8.0f}); // 10 world units per second

    int steps = 0;
    // The cap of 100 steps, two seconds, ends the loop when no contact ever comes.
    while (probe.events.empty() && steps < 100)
    {
        FixedSteps(1);
        ++steps;
        // The step that brings the contact is left unchecked, because the collision has already
        // altered position and velocity by then.
        if (!probe.events.empty())
        {
            break;
        }
        const float t = static_cast<float>(steps * kStep);
        const Vec3 p = ball.GetPosition();
        // 6 world units per second are 600 UI units per second, so x is 12 after the first step of
        // 0.02 s.
        ASSERT_NEAR(p.x, 600.0f * t, 0.05f) << "step " << steps;
        ASSERT_NEAR(p.y, 800.0f * t, 0.05f) << "step " << steps;
        ASSERT_NEAR(body.GetVelocity().x, 6.0f, 1e-4f);
        ASSERT_NEAR(body.GetVelocity().y, 8.0f, 1e-4f);
    }
    ASSERT_EQ(probe.Count(true, "Base"), 1);
    // Ball top reaches the wall's face (y 680) when its centre is at 620: at 0.775 s.
    EXPECT_NEAR(steps * kStep, 0.775, 2 * kStep);
    EXPECT_LT(body.GetVelocity().y, 8.0f);
    FixedSteps(50);
    EXPECT_LT(body.GetVelocity().y, -1.0f) << "falls under gravity after the contact";
}

TEST_F(Rigidbody2DTest, VelocityIsInWorldUnitsAndPositionsInUiUnits)
{
    Node &parent = Node::Create("Board");
    parent.SetPosition({200.0f, 100.0f, 0.0f});
    // The ball's position is given in scene space although it has a parent: it starts on the
    // parent's own origin, at local zero.
    Node &ball = Ball("Sphere", {200.0f, 100.0f}, 60.0f, "m_Sphere", &parent);
    auto &body = *ball.GetComponent<Rigidbody2D>();
    body.SetGravityScale(0.0f);
    body.SetVelocity({1.0f, -0.5f});
    FixedSteps(50); // one second
    // One second at 1 world unit per second adds 100 to x (200 to 300), and -0.5 takes 50 off y
    // (100 to 50). The parent stays at x 200, so the local x is 100.
    EXPECT_NEAR(ball.GetPosition().x, 300.0f, 0.05f);
    EXPECT_NEAR(ball.GetPosition().y, 50.0f, 0.05f);
    EXPECT_NEAR(ball.GetLocalPosition().x, 100.0f, 0.05f);
    EXPECT_NEAR(body.GetPosition().x, 300.0f, 0.05f);
}

struct FreezeCase
{
    const char *name;
    RigidbodyConstraints2D constraints;
};

// Each combination of flags gets the same push, spin and hit. A frozen axis must not give way at
// all, and a free one must visibly move, so a flag that freezes too much fails as well.
TEST_F(Rigidbody2DTest, EachFreezeFlagHoldsUnderAPushAndAHit)
{
    const FreezeCase cases[] = {
        {"None", RigidbodyConstraints2D::None},
        {"FreezePositionX", RigidbodyConstraints2D::FreezePositionX},
        {"FreezePositionY", RigidbodyConstraints2D::FreezePositionY},
        {"FreezeRotation", RigidbodyConstraints2D::FreezeRotation},
        {"FreezeX|FreezeRotation", RigidbodyConstraints2D::FreezePositionX | RigidbodyConstraints2D::FreezeRotation},
        {"FreezeY|FreezeRotation", RigidbodyConstraints2D::FreezePositionY | RigidbodyConstraints2D::FreezeRotation},
        {"FreezePosition", RigidbodyConstraints2D::FreezePosition},
        {"FreezeAll", RigidbodyConstraints2D::FreezeAll},
    };
    for (const FreezeCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        // A restart for each case keeps the bodies of the case before out of this one.
        RestartEngine();
        Node &ball = Ball("Frozen", {0.0f, 0.0f});
        auto &body = *ball.GetComponent<Rigidbody2D>();
        body.SetConstraints(c.constraints);
        FixedSteps(1);
        body.AddForceImpulse({3.0f, 5.0f});
        body.AddTorque(2.0f, ForceMode2D::Impulse);
        // A heavy sphere hits it off-centre as well.
        Node &hammer = Ball("Hammer", {-200.0f, -150.0f}, 80.0f);
        auto &hammerBody = *hammer.GetComponent<Rigidbody2D>();
        hammerBody.SetMass(10000.0f);
        hammerBody.SetGravityScale(0.0f);
        // The hammer's line of flight misses the ball's starting centre by about 8 units: (200 * 7
        // - 150 * 10) / 12.2.
        hammerBody.SetVelocity({10.0f, 7.0f});
        FixedSteps(30);

        const Vec3 p = ball.GetPosition();
        // The expectations are derived from the flags, so a combined value is checked for each
        // axis and for rotation on its own.
        const bool freezeX = HasConstraints(c.constraints, RigidbodyConstraints2D::FreezePositionX);
        const bool freezeY = HasConstraints(c.constraints, RigidbodyConstraints2D::FreezePositionY);
        const bool freezeRotation = HasConstraints(c.constraints, RigidbodyConstraints2D::FreezeRotation);
        if (freezeX)
        {
            EXPECT_NEAR(p.x, 0.0f, 1e-3f);
            EXPECT_EQ(body.GetVelocity().x, 0.0f);
        }
        else
        {
            EXPECT_GT(p.x, 50.0f);
        }
        if (freezeY)
        {
            EXPECT_NEAR(p.y, 0.0f, 1e-3f);
            EXPECT_EQ(body.GetVelocity().y, 0.0f);
        }
        else
        {
            // The impulse pushes up while gravity pulls down, so only the distance counts, not its
            // direction.
            EXPECT_GT(std::abs(p.y), 10.0f);
        }
        const float angle = ball.GetLocalEulerAngles().z;
        if (freezeRotation)
        {
            EXPECT_EQ(angle, 0.0f);
            EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
        }
        else
        {
            // A small clockwise turn reads as an angle just below 360: 355 gives min(355, 5) = 5
            // degrees.
            EXPECT_GT(std::min(angle, 360.0f - angle), 1.0f);
        }
    }
}

TEST_F(Rigidbody2DTest, UnfreezingLetsAFrozenBodyFallAgain)
{
    Node &ball = Ball("Sphere", {0.0f, 0.0f});
    auto &body = *ball.GetComponent<Rigidbody2D>();
    body.SetConstraints(RigidbodyConstraints2D::FreezeAll);
    FixedSteps(60); // long enough for Box2D to put it to sleep
    EXPECT_EQ(ball.GetPosition().y, 0.0f);
    // This value drops both position flags and keeps only the rotation one. Ten steps at 2 world
    // units per second then carry the ball about 40 units along x, beyond the 30 asked for.
    body.SetConstraints(RigidbodyConstraints2D::FreezeRotation);
    body.SetVelocity({2.0f, 0.0f});
    FixedSteps(10);
    EXPECT_LT(ball.GetPosition().y, -5.0f);
    EXPECT_GT(ball.GetPosition().x, 30.0f);
}

// Box2D works out a body's mass from the density and area of its shapes, so the mass set here has
// to be put back after whatever makes Box2D compute it again. The same b2Body pointer is read
// throughout, so resizing the collider and changing constraints must also keep the body itself.
TEST_F(Rigidbody2DTest, MassIsTheBodysWhateverTheColliderSize)
{
    Node &ball = Ball("Sphere", {0.0f, 0.0f}, 60.0f);
    auto &body = *ball.GetComponent<Rigidbody2D>();
    body.SetMass(40.0f);
    b2Body *b2 = PhysicsWorld::BodyOf(ball);
    ASSERT_NE(b2, nullptr);
    EXPECT_FLOAT_EQ(b2->GetMass(), 40.0f);
    ball.GetComponent<CircleCollider2D>()->SetRadius(80.0f);
    EXPECT_FLOAT_EQ(b2->GetMass(), 40.0f);
    body.SetConstraints(RigidbodyConstraints2D::FreezeRotation); // Box2D recomputes mass here
    EXPECT_FLOAT_EQ(b2->GetMass(), 40.0f);
    body.SetMass(10000.0f);
    EXPECT_FLOAT_EQ(b2->GetMass(), 10000.0f);
}

// Takes one body through its types in turn. The order matters, as each stage starts from the place
// and velocity the last one left.
TEST_F(Rigidbody2DTest, BodyTypesKinematicStaticAndNotSimulated)
{
    Wall("Floor", {0.0f, -200.0f}, {2000.0f, 40.0f}, "Base");
    Node &ball = Ball("Sphere", {0.0f, 0.0f});
    auto &body = *ball.GetComponent<Rigidbody2D>();
    auto &probe = ball.AddComponent<ContactProbe>();

    body.SetKinematic(true);
    EXPECT_TRUE(body.IsKinematic());
    FixedSteps(25);
    EXPECT_EQ(ball.GetPosition().y, 0.0f) << "kinematic bodies ignore gravity";
    body.SetVelocity({1.0f, 0.0f});
    FixedSteps(25);
    // 25 steps are half a second, so 1 world unit per second gives 50 UI units.
    EXPECT_NEAR(ball.GetPosition().x, 50.0f, 0.05f);

    body.SetBodyType(RigidbodyType2D::Static);
    FixedSteps(25);
    EXPECT_NEAR(ball.GetPosition().x, 50.0f, 0.05f);
    EXPECT_EQ(ball.GetPosition().y, 0.0f);

    body.SetBodyType(RigidbodyType2D::Dynamic);
    // Simulation goes off before any step runs as a dynamic body, so gravity has had no chance to
    // move it.
    body.SetSimulated(false);
    FixedSteps(50);
    EXPECT_EQ(ball.GetPosition().y, 0.0f) << "a body that does not simulate stays put";
    // With no events so far, the single contact counted at the end can only be the landing.
    EXPECT_TRUE(probe.events.empty());

    body.SetSimulated(true);
    FixedSteps(50);
    // The floor's top is at -200 + 20 = -180, and the ball's radius of 60 puts its resting centre
    // at -120.
    EXPECT_NEAR(ball.GetPosition().y, -120.0f, 2.0f) << "rests on the floor";
    EXPECT_EQ(probe.Count(true, "Base"), 1);
}

TEST_F(Rigidbody2DTest, MovePositionGetsThereInOneStepAndKeepsTheVelocity)
{
    Node &ball = Ball("Sphere", {0.0f, 0.0f});
    auto &body = *ball.GetComponent<Rigidbody2D>();
    body.SetKinematic(true);
    body.MovePosition({150.0f, -40.0f});
    FixedSteps(1);
    EXPECT_NEAR(ball.GetPosition().x, 150.0f, 0.01f);
    EXPECT_NEAR(ball.GetPosition().y, -40.0f, 0.01f);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
    // Further steps show that the move happens once and leaves no speed behind to carry the body
    // on.
    FixedSteps(5);
    EXPECT_NEAR(ball.GetPosition().x, 150.0f, 0.01f);
}

TEST_F(Rigidbody2DTest, SettingsMadeBeforeTheBodyExistsApplyWhenItAppears)
{
    Node &inactive = Node::Create("Parked");
    // The node is inactive before its components are added, so no Box2D body exists yet and the
    // component itself must hold the settings.
    inactive.SetActive(false);
    auto &body = inactive.AddComponent<Rigidbody2D>();
    inactive.AddComponent<CircleCollider2D>().SetRadius(60.0f);
    body.SetGravityScale(0.0f);
    body.SetVelocity({2.0f, 0.0f});
    body.SetMass(80.0f);
    body.SetConstraints(RigidbodyConstraints2D::FreezeRotation);
    EXPECT_EQ(PhysicsWorld::BodyOf(inactive), nullptr);
    FixedSteps(5);
    EXPECT_EQ(inactive.GetPosition().x, 0.0f);

    inactive.SetActive(true);
    b2Body *b2 = PhysicsWorld::BodyOf(inactive);
    ASSERT_NE(b2, nullptr);
    EXPECT_FLOAT_EQ(b2->GetMass(), 80.0f);
    EXPECT_TRUE(b2->IsFixedRotation());
    // One second at the stored 2 world units per second gives x 200, and y stays at 0 only if the
    // stored gravity scale of 0 was applied too.
    FixedSteps(50);
    EXPECT_NEAR(inactive.GetPosition().x, 200.0f, 0.05f);
    EXPECT_NEAR(inactive.GetPosition().y, 0.0f, 1e-4f);
}

TEST_F(Rigidbody2DTest, RemovingTheRigidbodyLeavesAStaticCollider)
{
    Node &ball = Ball("Sphere", {0.0f, 0.0f});
    FixedSteps(5);
    const float y = ball.GetPosition().y;
    EXPECT_LT(y, 0.0f);
    Destroy(*ball.GetComponent<Rigidbody2D>());
    // The component is looked up again only after a step, which gives the removal time to take
    // effect.
    FixedSteps(1);
    ASSERT_EQ(ball.GetComponent<Rigidbody2D>(), nullptr);
    b2Body *b2 = PhysicsWorld::BodyOf(ball);
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b2->GetType(), b2_staticBody);
    const float rest = ball.GetPosition().y;
    FixedSteps(20);
    EXPECT_EQ(ball.GetPosition().y, rest);
    // The collider still needs a body, but only one: the former dynamic body must not stay in the
    // world beside it.
    EXPECT_EQ(World().BodyCount(), 1u);
}

} // namespace

namespace
{

TEST_F(Rigidbody2DTest, AFlyingSphereFrozenAndUnfrozenResumesItsLaunchVelocity)
{
    // The board freezes while a dialog shows and gives a flying sphere its launch velocity back.
    const Vec2 launch{-5.0f, 8.660254f};
    Node &ball = Ball("Sphere", {0.0f, 0.0f});
    auto &body = *ball.GetComponent<Rigidbody2D>();
    body.SetGravityScale(0.0f);
    body.SetConstraints(RigidbodyConstraints2D::FreezeRotation);
    body.SetVelocity(launch);
    FixedSteps(5);
    const Vec3 frozenAt = ball.GetPosition();

    body.SetConstraints(RigidbodyConstraints2D::FreezeAll);
    // The velocity is set while everything is frozen and must have no effect: over these 100 steps
    // it would otherwise move the ball 1000 units left.
    body.SetVelocity(launch);
    FixedSteps(100);
    EXPECT_NEAR(ball.GetPosition().x, frozenAt.x, 1e-3f);
    EXPECT_NEAR(ball.GetPosition().y, frozenAt.y, 1e-3f);

    body.SetConstraints(RigidbodyConstraints2D::FreezeRotation);
    body.SetVelocity(launch);
    FixedSteps(10);
    // Ten steps are 0.2 s, so each world unit per second is worth 20 UI units: x changes by -100
    // and y by about 173.
    EXPECT_NEAR(ball.GetPosition().x, frozenAt.x + launch.x * 20.0f, 0.05f);
    EXPECT_NEAR(ball.GetPosition().y, frozenAt.y + launch.y * 20.0f, 0.05f);
    EXPECT_NEAR(body.GetVelocity().x, launch.x, 1e-4f);
    EXPECT_NEAR(body.GetVelocity().y, launch.y, 1e-4f);
}

} // namespace
