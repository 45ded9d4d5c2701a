/*
 * Runs the physics world in fixed steps and checks how colliders behave when they are removed,
 * disabled, made triggers, scaled, emptied or resized. A typical test lets a ball fall towards a
 * floor, then judges the result by its height, the contacts a ContactProbe counted and the Box2D
 * fixtures behind the collider. Changes to a component are followed by at least one fixed step
 * before contacts or motion are checked. Positions are in scene units, 100 to a Box2D metre.
 */
#include "engine/physics/Collider2D.h"

#include "engine/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsTestScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::ContactProbe;

namespace
{

class Collider2DTest : public testing_support::PhysicsTest
{
};

TEST_F(Collider2DTest, RemovingTheColliderComponentEndsItsContactsAndBody)
{
    Node &floor = Wall("Floor", {0.0f, -200.0f}, {2000.0f, 40.0f}, "Base");
    auto &floorProbe = floor.AddComponent<ContactProbe>();
    Node &ball = Ball("Sphere", {0.0f, -110.0f});
    FixedSteps(10);
    ASSERT_EQ(floorProbe.Count(true, "m_Sphere"), 1);

    Destroy(*ball.GetComponent<CircleCollider2D>());
    FixedSteps(1);
    // Taken one step after the removal; from here on the count must not grow, even while the ball
    // passes through the floor.
    const std::size_t events = floorProbe.events.size();
    FixedSteps(30);
    EXPECT_EQ(floorProbe.events.size(), events);
    EXPECT_LT(ball.GetPosition().y, -300.0f) << "falls through the floor";
    // The ball keeps the body of its Rigidbody2D without any shape, and the floor has the other.
    EXPECT_EQ(World().BodyCount(), 2u);

    // The checkpoint display's way: body and collider both go, the node stays.
    Destroy(*ball.GetComponent<Rigidbody2D>());
    Destroy(*floor.GetComponent<BoxCollider2D>());
    FixedSteps(1);
    EXPECT_EQ(World().BodyCount(), 0u);
    EXPECT_EQ(World().GetB2World().GetBodyCount(), 0);
    ExpectWorldConsistent();
}

// The floor is ignored while the circle is off and stops the ball once it is on again.
TEST_F(Collider2DTest, ADisabledColliderTouchesNothingUntilEnabled)
{
    Wall("Floor", {0.0f, -200.0f}, {2000.0f, 40.0f}, "Base");
    Node &ball = Ball("Sphere", {0.0f, 0.0f});
    auto *circlePtr = ball.GetComponent<CircleCollider2D>();
    ASSERT_NE(circlePtr, nullptr);
    auto &circle = *circlePtr;
    auto &body = *ball.GetComponent<Rigidbody2D>();
    circle.SetEnabled(false);
    // Without gravity the ball moves at the velocity set below, so both halves of the test
    // approach the floor at the same speed.
    body.SetGravityScale(0.0f);
    body.SetVelocity({0.0f, -10.0f});
    FixedSteps(15);
    EXPECT_TRUE(PhysicsWorld::FixturesOf(circle).empty());
    EXPECT_LT(ball.GetPosition().y, -250.0f) << "passed the floor";

    ball.SetPosition({0.0f, 0.0f, 0.0f});
    circle.SetEnabled(true);
    FixedSteps(10);
    // The first run covered over 250 units in 15 steps, so ten free steps would take the ball
    // below -160. The floor's top is at -180, which holds a ball of radius 60 at about -120.
    EXPECT_GT(ball.GetPosition().y, -125.0f) << "stopped by the floor";
}

// A trigger reports the first touch once and goes on reporting after it, but the ball falls on
// past the floor's lower edge at -220.
TEST_F(Collider2DTest, TriggersReportContactsButPushNothing)
{
    Node &line = Wall("Borde", {0.0f, -200.0f}, {2000.0f, 40.0f}, "Death");
    line.GetComponent<BoxCollider2D>()->SetTrigger(true);
    Node &ball = Ball("Sphere", {0.0f, 0.0f});
    auto &probe = ball.AddComponent<ContactProbe>();
    FixedSteps(50);
    EXPECT_EQ(probe.Count(true, "Death"), 1);
    EXPECT_GE(probe.Count(false, "Death"), 1);
    EXPECT_LT(ball.GetPosition().y, -300.0f);
}

TEST_F(Collider2DTest, ShapesFollowTheirSettingsOffsetsAndNodeScale)
{
    // A ball comes to rest on each kind of ground at the height its shapes give.
    struct Ground
    {
        const char *name;
        std::function<void(Node &)> make;
        // Height of the ball's centre at rest: the top of the ground plus the ball's radius of 60.
        float restY;
    };
    const Ground grounds[] = {
        {"box with offset",
         [](Node &n)
         {
             auto &box = n.AddComponent<BoxCollider2D>();
             box.SetSize({2000.0f, 40.0f});
             box.SetOffset({0.0f, -50.0f});
         },
         -50.0f + 20.0f + 60.0f},
        {"edge",
         [](Node &n) {
             n.AddComponent<EdgeCollider2D>().SetPoints({{-1000.0f, 0.0f}, {1000.0f, 0.0f}});
         },
         60.0f},
        {"turned box",
         [](Node &n)
         {
             // The box is tall and narrow until the quarter turn lays it flat, which leaves a half
             // height of 20.
             n.SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
             n.AddComponent<BoxCollider2D>().SetSize({40.0f, 2000.0f});
         },
         20.0f + 60.0f},
        {"scaled box",
         [](Node &n)
         {
             // Doubling y turns the half height of 20 into 40, so the ball rests at 100.
             n.SetLocalScale({1.0f, 2.0f, 1.0f});
             n.AddComponent<BoxCollider2D>().SetSize({2000.0f, 40.0f});
         },
         40.0f + 60.0f},
    };
    for (const Ground &g : grounds)
    {
        SCOPED_TRACE(g.name);
        RestartEngine();
        Node &ground = Node::Create("Ground");
        g.make(ground);
        Node &ball = Ball("Sphere", {0.0f, 300.0f});
        FixedSteps(100);
        EXPECT_NEAR(ball.GetPosition().y, g.restY, 1.5f);
    }

    RestartEngine();
    Node &ball = Ball("Sphere", {0.0f, 0.0f}, 30.0f);
    ball.SetLocalScale({2.0f, 0.5f, 1.0f});
    auto &circle = *ball.GetComponent<CircleCollider2D>();
    circle.SetRadius(40.0f); // shapes are rebuilt with the scale taken then
    ASSERT_EQ(PhysicsWorld::FixturesOf(circle).size(), 1u);
    // A circle cannot stretch unevenly, so the larger scale counts: 40 times 2 is 80 units, or 0.8
    // metres.
    EXPECT_FLOAT_EQ(PhysicsWorld::FixturesOf(circle)[0]->GetShape()->m_radius, 0.8f);
    EXPECT_EQ(circle.GetAttachedRigidbody(), ball.GetComponent<Rigidbody2D>());
}

// A box without height, an edge whose points coincide and a circle of radius zero must each yield
// no fixture while the world keeps stepping.
TEST_F(Collider2DTest, DegenerateShapesAreLeftOutInsteadOfAsserting)
{
    auto &thin = Node::Create("Thin").AddComponent<BoxCollider2D>();
    thin.SetSize({100.0f, 0.0f});
    auto &dot = Node::Create("Dot").AddComponent<EdgeCollider2D>();
    dot.SetPoints({{5.0f, 5.0f}, {5.0f, 5.0f}});
    Node &point = Ball("Point", {0.0f, 0.0f}, 0.0f);
    auto *circle = point.GetComponent<CircleCollider2D>();
    ASSERT_NE(circle, nullptr);
    FixedSteps(5);
    EXPECT_TRUE(PhysicsWorld::FixturesOf(thin).empty());
    EXPECT_TRUE(PhysicsWorld::FixturesOf(dot).empty());
    EXPECT_TRUE(PhysicsWorld::FixturesOf(*circle).empty());
    EXPECT_LT(point.GetPosition().y, 0.0f) << "a body without shapes still falls";
}

} // namespace

namespace
{

// Changing the radius rebuilds the shape under a ball that is already touching, and this must not
// look like a new touch to the probe.
TEST_F(Collider2DTest, ResizingATouchingCircleKeepsItsContacts)
{
    Wall("Floor", {0.0f, -200.0f}, {2000.0f, 40.0f}, "Base");
    // With a radius of 60 the ball's lowest point is at -179, one unit above the floor's top, so
    // it touches almost at once.
    Node &ball = Ball("Sphere", {0.0f, -119.0f});
    auto &probe = ball.AddComponent<ContactProbe>();
    FixedSteps(5);
    ASSERT_EQ(probe.Count(true, "Base"), 1);
    auto *circle = ball.GetComponent<CircleCollider2D>();
    ASSERT_NE(circle, nullptr);

    circle->SetRadius(65.0f); // a merge makes the sphere bigger while it rests
    circle->SetOffset({0.0f, 0.0f});
    FixedSteps(5);
    EXPECT_EQ(probe.Count(true, "Base"), 1) << "the same touch goes on";
    // Ten steps in all give one first touch and nine further reports, so no step was missed across
    // the resize.
    EXPECT_EQ(probe.Count(false, "Base"), 9);
    // The floor's top at -180 plus the new radius of 65 gives -115, five units above the old
    // resting height.
    EXPECT_NEAR(ball.GetPosition().y, -115.0f, 1.5f) << "the bigger circle rests higher";
    EXPECT_FLOAT_EQ(PhysicsWorld::FixturesOf(*circle)[0]->GetShape()->m_radius, 0.65f);
}

} // namespace
