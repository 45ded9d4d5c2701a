/*
 * Runs small scenes of balls, walls and carried nodes through the physics world and compares the
 * node side (positions, contact events) with the Box2D side (bodies, fixtures, enabled flags).
 * Node positions and collider sizes are in UI units; body positions and velocities are in world
 * units, 100 UI units to one. A test lays out its scene, advances it with FixedSteps at 0.02 s a
 * step, and reads the outcome between steps. Within a step, nodes moved by game code first place
 * their bodies, then the simulation runs and moved bodies are written back to their nodes. Tests
 * that loop over cases restart the engine at the top of each pass, so body counts and events start
 * afresh.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/Engine.h"
#include "engine/NodeTemplate.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsTestScene.h"
#include "engine/physics/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace engine;
using testing_support::ContactProbe;

namespace
{

class PhysicsWorldTest : public testing_support::PhysicsTest
{
};

TEST_F(PhysicsWorldTest, TheFirstBodyCreatesTheWorldAndItsStage)
{
    // Find() can report that there is no world yet, which is why the check uses it and leaves
    // World() until a body exists.
    EXPECT_EQ(PhysicsWorld::Find(), nullptr);
    Node &ball = Ball("Sphere", {0.0f, 0.0f});
    ASSERT_NE(PhysicsWorld::Find(), nullptr);
    EXPECT_EQ(World().BodyCount(), 1u);
    FixedSteps(10);
    EXPECT_LT(ball.GetPosition().y, 0.0f) << "the physics stage runs each fixed step";
    Destroy(ball);
    // Destruction takes effect with the frame, so one more step has to run before either count can
    // drop to zero.
    FixedSteps(1);
    EXPECT_EQ(World().BodyCount(), 0u);
    EXPECT_EQ(World().GetB2World().GetBodyCount(), 0);
}

TEST_F(PhysicsWorldTest, ContactBeginsOncePerTouchAndStaysEachStepOnBothNodes)
{
    Node &floor = Wall("Floor", {0.0f, -200.0f}, {2000.0f, 40.0f}, "Base");
    auto &floorProbe = floor.AddComponent<ContactProbe>();
    // The ball's underside starts at -100 - 60 = -160 and the floor's top is at -200 + 20 = -180,
    // so there is a gap of 20 units and the touch comes some steps into the fall.
    Node &ball = Ball("Sphere", {0.0f, -100.0f});
    auto &ballProbe = ball.AddComponent<ContactProbe>();

    int steps = 0;
    // Steps one at a time so that the loop stops in the very step of the first touch. The limit of
    // 50 keeps a missing contact from hanging the test; the size check below then fails instead.
    while (ballProbe.events.empty() && steps++ < 50)
    {
        FixedSteps(1);
    }
    // Exactly one event here also shows that the step which delivers the begin does not deliver a
    // stay for the same touch.
    ASSERT_EQ(ballProbe.events.size(), 1u);
    const std::uint64_t touched = ballProbe.events[0].frame;
    FixedSteps(10);

    for (const ContactProbe *probe : {&ballProbe, &floorProbe})
    {
        const std::string other = probe == &ballProbe ? "Base" : "m_Sphere";
        // One begin plus ten stays from the ten further steps. Both probes must agree, since the
        // pair is reported to each side with the opposite node as the other.
        ASSERT_EQ(probe->events.size(), 11u);
        EXPECT_TRUE(probe->events[0].begin);
        EXPECT_EQ(probe->events[0].frame, touched);
        EXPECT_EQ(probe->Count(true, other), 1);
        for (std::size_t i = 1; i < probe->events.size(); ++i)
        {
            EXPECT_FALSE(probe->events[i].begin);
            EXPECT_EQ(probe->events[i].otherTag, other);
            EXPECT_EQ(probe->events[i].frame, touched + i) << "one stay per fixed step";
        }
    }

    // Lifted off by game code and dropped again: a new touch, a new begin.
    ball.SetPosition({0.0f, 0.0f, 0.0f});
    // The ball's underside is now at -60, 120 units above the floor's top, so the old touch has
    // ended. The count is 2 in total: the first landing and this one.
    FixedSteps(40);
    EXPECT_EQ(ballProbe.Count(true, "Base"), 2);
    EXPECT_EQ(floorProbe.Count(true, "m_Sphere"), 2);
}

TEST_F(PhysicsWorldTest, RestingContactsGoQuietAsleepAndSpeakAgainWhenWoken)
{
    Wall("Floor", {0.0f, -200.0f}, {2000.0f, 40.0f}, "Base");
    // Starts one unit above the floor (underside at -179, floor top at -180), so the ball settles
    // almost at once and the 150 steps, three seconds, are mostly rest.
    Node &ball = Ball("Sphere", {0.0f, -119.0f});
    auto &probe = ball.AddComponent<ContactProbe>();
    FixedSteps(150);
    auto &body = *ball.GetComponent<Rigidbody2D>();
    ASSERT_FALSE(body.IsAwake());
    const std::size_t before = probe.events.size();
    FixedSteps(20);
    EXPECT_EQ(probe.events.size(), before);
    body.WakeUp();
    FixedSteps(1);
    // Before waking, the events were one begin and before - 1 stays. One more stay makes the stay
    // count equal to before; a second begin in its place would leave it one short.
    EXPECT_EQ(probe.Count(false, "Base"), static_cast<int>(before)) << "one stay more, the same touch";
}

TEST_F(PhysicsWorldTest, AnAsleepBodyFollowsItsNodeWhenGameCodeMovesItAndWritesBackWhenWoken)
{
    Wall("Floor", {0.0f, -200.0f}, {2000.0f, 40.0f}, "Base");
    Node &ball = Ball("Sphere", {0.0f, -119.0f});
    Node &other = Ball("Other", {400.0f, -119.0f});
    FixedSteps(150);
    auto &body = *ball.GetComponent<Rigidbody2D>();
    ASSERT_FALSE(body.IsAwake());
    ASSERT_FALSE(other.GetComponent<Rigidbody2D>()->IsAwake());
    FixedSteps(5); // quiet steps: nothing moves anywhere

    ball.SetPosition({-300.0f, 200.0f, 0.0f});
    FixedSteps(1);
    // Only x is compared, as gravity has already acted on y within this step. -300 UI units become
    // -3.0 world units.
    EXPECT_NEAR(PhysicsWorld::BodyOf(ball)->GetPosition().x, -3.0f, 1e-5f);
    FixedSteps(60);
    EXPECT_NEAR(ball.GetPosition().x, -300.0f, 1e-3f);
    // The centre comes to rest near -200 + 20 + 60 = -120. The floor spans x from -1000 to 1000,
    // so it is still below the ball at x = -300.
    EXPECT_LT(ball.GetPosition().y, 0.0f) << "it fell back onto the floor";

    FixedSteps(150);
    ASSERT_FALSE(other.GetComponent<Rigidbody2D>()->IsAwake());
    // The node is not touched here, so the new position can reach it only if the step notices that
    // the body is awake again. Ten steps at 1 unit/s would cover 20 UI units without friction, to
    // 420; the bound of 410 leaves room for losses.
    other.GetComponent<Rigidbody2D>()->SetVelocity({1.0f, 0.0f}); // woken through its body only
    FixedSteps(10);
    EXPECT_GT(other.GetPosition().x, 410.0f);
}

TEST_F(PhysicsWorldTest, ContactsReachEachEnabledHandlerOfTheNodeInOrder)
{
    Wall("Floor", {0.0f, -200.0f}, {2000.0f, 40.0f}, "Base");
    Node &ball = Ball("Sphere", {0.0f, -100.0f});
    auto &first = ball.AddComponent<ContactProbe>();
    auto &off = ball.AddComponent<ContactProbe>();
    auto &gone = ball.AddComponent<ContactProbe>();
    auto &last = ball.AddComponent<ContactProbe>();
    off.SetEnabled(false);
    // Counted in a local variable because the probe itself is freed during the run, so its own
    // event list cannot be read afterwards.
    int heardByGone = 0;
    gone.onBegin = [&](Node &) { ++heardByGone; };
    gone.onStay = [&](Node &) { ++heardByGone; };
    engine::Destroy(gone); // freed at the end of the frame
    std::vector<const ContactProbe *> order;
    first.onBegin = [&](Node &) { order.push_back(&first); };
    last.onBegin = [&](Node &) { order.push_back(&last); };
    FixedSteps(30);
    // Two entries mean one begin for each live handler, in the order the components were added,
    // with the disabled and the destroyed one between them skipped.
    EXPECT_EQ(order, (std::vector<const ContactProbe *>{&first, &last}));
    EXPECT_GT(first.Count(false, "Base"), 0);
    EXPECT_EQ(first.events.size(), last.events.size());
    EXPECT_TRUE(off.events.empty());
    EXPECT_EQ(heardByGone, 0);
}

TEST_F(PhysicsWorldTest, WhatAHandlerChangesCountsFromTheVeryNextDelivery)
{
    // Two spheres touching: the first of them to hear the other acts at once; the change must
    // hold for the rest of that step's deliveries already, the other side of the same pair included.
    enum class Act
    {
        DeactivateOther,
        DisableOthersHandler,
        DestroyOthersHandler,
        AddAHandlerToItself,
    };
    const std::pair<const char *, Act> cases[] = {
        {"deactivate the other", Act::DeactivateOther},
        {"disable the other's handler", Act::DisableOthersHandler},
        {"destroy the other's handler", Act::DestroyOthersHandler},
        {"add a handler to itself", Act::AddAHandlerToItself},
    };
    for (const auto &[name, what] : cases)
    {
        SCOPED_TRACE(name);
        const Act act = what; // clang 14 cannot capture a structured binding in a lambda
        RestartEngine();
        Wall("Floor", {0.0f, -200.0f}, {2000.0f, 40.0f}, "Base");
        Node &left = Ball("Left", {0.0f, -100.0f});
        // The centres are 110 apart and the radii add up to 120, so the balls overlap from the
        // start and the pair is in contact without waiting for a fall.
        Node &right = Ball("Right", {110.0f, -100.0f});
        ContactProbe *probes[2] = {&left.AddComponent<ContactProbe>(), &right.AddComponent<ContactProbe>()};
        Node *nodes[2] = {&left, &right};
        // Both balls and the added handler write to one shared list, so its order is the order of
        // delivery across nodes, which separate probe lists could not show.
        struct Heard
        {
            std::string who;
            std::uint64_t frame;
        };
        std::vector<Heard> heard;
        int actor = -1;
        std::uint64_t actFrame = 0;
        for (int i = 0; i < 2; ++i)
        {
            // The index is captured by value because the loop variable changes and ends before the
            // handlers run; the rest is shared by reference between both handlers.
            auto hear = [&, i](Node &other)
            {
                // Contacts with the floor carry the tag "Base" and are dropped, which leaves the
                // ball pair alone in the list.
                if (!other.CompareTag("m_Sphere"))
                {
                    return;
                }
                // Recorded before the change is made, so the actor's own entry marks the point in
                // the list after which the other must stay silent.
                heard.push_back({nodes[i]->GetName(), Time::FrameCount()});
                // Nothing is changed before frame 3, and once an actor is set no later delivery
                // acts again. Without that second condition the other ball could answer with a
                // change of its own.
                if (actor >= 0 || Time::FrameCount() < 3)
                {
                    return;
                }
                actor = i;
                actFrame = Time::FrameCount();
                Node &otherNode = *nodes[1 - i];
                switch (act)
                {
                case Act::DeactivateOther:
                    otherNode.SetActive(false);
                    break;
                case Act::DisableOthersHandler:
                    probes[1 - i]->SetEnabled(false);
                    break;
                case Act::DestroyOthersHandler:
                    Destroy(*probes[1 - i]);
                    break;
                case Act::AddAHandlerToItself:
                {
                    auto &added = nodes[i]->AddComponent<ContactProbe>();
                    // Captures nothing but the list, so the new handler does not act itself; it
                    // merely records. The same function serves begin and stay, since either would
                    // show that it was reached.
                    added.onStay = [&heard](Node &) { heard.push_back({"added", Time::FrameCount()}); };
                    added.onBegin = added.onStay;
                    break;
                }
                }
            };
            probes[i]->onBegin = hear;
            probes[i]->onStay = hear;
        }
        FixedSteps(6);
        ASSERT_GE(actor, 0);
        // The other node can still be asked for its name in each case: the changes deactivate it
        // or remove its handler, but do not destroy the node.
        const std::string otherName = nodes[1 - actor]->GetName();
        int otherAfter = 0;
        int addedInActFrame = 0;
        for (const Heard &h : heard)
        {
            // Counts what the other heard in the frame of the change and later, including an entry
            // that came before the change in that frame. The loop further down works out how many
            // of those are allowed.
            otherAfter += h.who == otherName && h.frame >= actFrame && h.frame > 0 ? 1 : 0;
            addedInActFrame += h.who == "added" && h.frame == actFrame ? 1 : 0;
        }
        if (act == Act::AddAHandlerToItself)
        {
            EXPECT_EQ(addedInActFrame, 1) << "a handler added by a handler hears the contact being delivered";
            EXPECT_GT(otherAfter, 0);
        }
        else
        {
            // The other may have heard the pair before the actor in that frame, never after it.
            int otherInActFrameBefore = 0;
            for (const Heard &h : heard)
            {
                if (h.frame == actFrame && h.who != "added")
                {
                    // Reaching the actor's entry ends the count, leaving just what the other heard
                    // earlier in that frame. If the other was told first, both totals are 1; if
                    // the actor was first, both are 0. A delivery after the change would raise
                    // otherAfter alone.
                    if (h.who != otherName)
                    {
                        break;
                    }
                    ++otherInActFrameBefore;
                }
            }
            EXPECT_EQ(otherAfter, otherInActFrameBefore);
        }
        ExpectWorldConsistent();
    }
}

TEST_F(PhysicsWorldTest, ABodyCarriedByAnotherBodysNodeFollowsIt)
{
    // A static collider on a node below a falling ball: the physics writes the ball's node, and the
    // collider's body must follow the node it rides on.
    Node &carrier = Ball("Carrier", {0.0f, 300.0f});
    Node &rider = Node::Create("Rider", &carrier);
    // Puts the rider's box 90 to 110 units above the carrier's centre, clear of the ball's radius
    // of 60, so the two do not collide and the rider moves purely through its parent.
    rider.SetLocalPosition({0.0f, 100.0f, 0.0f});
    rider.AddComponent<BoxCollider2D>().SetSize({20.0f, 20.0f});
    b2Body *riderBody = PhysicsWorld::BodyOf(rider);
    ASSERT_NE(riderBody, nullptr);
    const float startY = rider.GetPosition().y;
    for (int i = 0; i < 20; ++i)
    {
        // A step starts by moving bodies to where their nodes were put since the last one.
        const b2Vec2 expected = PhysicsWorld::ToWorld(rider.GetPosition().XY());
        // The expected place is taken before this step: the step first moves the rider's body to
        // its node, and then the fall moves the carrier's node on. The body thus trails the node
        // by one step, and a value read afterwards would be off by that step's fall.
        FixedSteps(1);
        ASSERT_NEAR(riderBody->GetPosition().x, expected.x, 1e-5f) << "step " << i;
        ASSERT_NEAR(riderBody->GetPosition().y, expected.y, 1e-5f) << "step " << i;
    }
    EXPECT_LT(rider.GetPosition().y, startY - 50.0f) << "the carrier fell";
}

TEST_F(PhysicsWorldTest, GravityIsReadFromTheSceneEachStep)
{
    Node &ball = Ball("Sphere", {0.0f, 0.0f});
    auto &body = *ball.GetComponent<Rigidbody2D>();
    Eng().GetScene().SetGravity({0.0f, 0.0f});
    FixedSteps(25);
    // Exact equality is meant: with no gravity and no velocity the ball must not drift at all.
    EXPECT_EQ(ball.GetPosition().y, 0.0f);
    Eng().GetScene().SetGravity({2.0f, 0.0f});
    FixedSteps(50);
    // Fifty steps of 0.02 s are one second, so 2 units/s² give 2 units/s. Each step adds 0.04, far
    // above the tolerance, so the new gravity has to count from the first step after the change.
    EXPECT_NEAR(body.GetVelocity().x, 2.0f, 1e-3f);
    EXPECT_EQ(body.GetVelocity().y, 0.0f);
}

TEST_F(PhysicsWorldTest, NodesMovedByGameCodeTeleportTheirBodies)
{
    Eng().GetScene().SetGravity({0.0f, 0.0f});
    Node &board = Node::Create("Board");
    // The ball hangs under the board so that it can be moved both directly and through its parent;
    // the wall covers a body that the simulation does not move.
    Node &ball = Ball("Sphere", {0.0f, 0.0f}, 60.0f, "m_Sphere", &board);
    Node &wall = Wall("Wall", {0.0f, -500.0f}, {400.0f, 40.0f});
    FixedSteps(1);
    b2Body *body = PhysicsWorld::BodyOf(ball);
    b2Body *wallBody = PhysicsWorld::BodyOf(wall);

    ball.SetLocalPosition({300.0f, 40.0f, 0.0f});
    FixedSteps(1);
    EXPECT_NEAR(body->GetPosition().x, 3.0f, 1e-5f);
    EXPECT_NEAR(body->GetPosition().y, 0.4f, 1e-5f);
    EXPECT_EQ(ball.GetLocalPosition().x, 300.0f) << "the node stays where game code put it";

    board.SetPosition({-100.0f, 0.0f, 0.0f}); // moving the parent moves the child's body
    board.SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
    FixedSteps(1);
    // The ball's local (300, 40) turned by 90 degrees is (-40, 300); adding the board's (-100, 0)
    // gives (-140, 300), or (-1.4, 3.0) in world units. The ball's own local values have not
    // changed, so the body must follow the world placement.
    EXPECT_NEAR(body->GetPosition().x, -1.4f, 1e-4f);
    EXPECT_NEAR(body->GetPosition().y, 3.0f, 1e-4f);
    EXPECT_NEAR(body->GetAngle(), 90.0f * kDegToRad, 1e-4f);

    wall.SetPosition({700.0f, 0.0f, 0.0f}); // static bodies follow too
    FixedSteps(1);
    EXPECT_NEAR(wallBody->GetPosition().x, 7.0f, 1e-5f);
    EXPECT_NEAR(wallBody->GetPosition().y, 0.0f, 1e-5f);
}

TEST_F(PhysicsWorldTest, BodiesWriteTheirPlacementAndRotationBack)
{
    Eng().GetScene().SetGravity({0.0f, 0.0f});
    Node &board = Node::Create("Board");
    board.SetPosition({50.0f, 50.0f, 3.0f});
    board.SetLocalEulerAngles({0.0f, 0.0f, 30.0f});
    Node &ball = Ball("Sphere", {50.0f, 50.0f}, 60.0f, "m_Sphere", &board);
    // A world depth different from the board's 3 shows whether writing back a 2D position leaves z
    // alone.
    ball.SetPosition({50.0f, 50.0f, 7.0f});
    auto &body = *ball.GetComponent<Rigidbody2D>();
    // With drag the spin would slow down, and one second at 45 degrees/s would no longer turn the
    // ball by 45 degrees.
    body.SetAngularDrag(0.0f);
    body.SetVelocity({1.0f, 0.0f});
    body.SetAngularVelocity(45.0f);
    FixedSteps(50);
    EXPECT_NEAR(ball.GetPosition().x, 150.0f, 0.05f);
    EXPECT_NEAR(ball.GetPosition().y, 50.0f, 0.05f);
    EXPECT_NEAR(ball.GetPosition().z, 7.0f, 1e-5f);
    EXPECT_NEAR(ball.GetWorldAngle(), 30.0f + 45.0f, 0.1f);
    // The world angle began at the board's 30 degrees and ended at 75, so the local angle must be
    // 75 - 30 = 45. Writing the body's angle straight into the local rotation would give 75 here.
    EXPECT_NEAR(ball.GetLocalEulerAngles().z, 45.0f, 0.1f);
}

TEST_F(PhysicsWorldTest, AReparentedBodyKeepsItsWorldPositionAndFlight)
{
    Eng().GetScene().SetGravity({0.0f, -9.81f});
    Node &slot = Node::CreateUi("LaunchSlot");
    slot.SetPosition({0.0f, -800.0f, 0.0f});
    // The tilted slot makes local and world axes differ, so a position or velocity carried over in
    // local terms would show up as a wrong place or direction.
    slot.SetLocalEulerAngles({0.0f, 0.0f, 20.0f});
    Node &board = Node::CreateUi("Board");
    board.SetPosition({100.0f, 200.0f, 0.0f});
    Node &ball = Node::CreateUi("Sphere", &slot);
    ball.SetAnchoredPosition({0.0f, -100.0f});
    auto &body = ball.AddComponent<Rigidbody2D>();
    ball.AddComponent<CircleCollider2D>().SetRadius(60.0f);
    // Keeps the flight at a steady 10 units/s although the scene has gravity, so the distance per
    // step can be checked exactly.
    body.SetGravityScale(0.0f);
    body.SetConstraints(RigidbodyConstraints2D::FreezeRotation);
    body.SetVelocity({0.0f, 10.0f});
    FixedSteps(5);
    b2Body *before = PhysicsWorld::BodyOf(ball);
    const Vec3 world = ball.GetPosition();

    ball.SetParent(&board, true);
    EXPECT_NEAR(ball.GetPosition().x, world.x, 1e-3f);
    EXPECT_NEAR(ball.GetPosition().y, world.y, 1e-3f);
    FixedSteps(1);
    // The same body must be kept across the change of parent. At 10 units/s for 0.02 s it then
    // moves 0.2 world units, the 20 UI units expected below.
    EXPECT_EQ(PhysicsWorld::BodyOf(ball), before);
    EXPECT_NEAR(ball.GetPosition().x, world.x, 1e-3f);
    EXPECT_NEAR(ball.GetPosition().y, world.y + 20.0f, 1e-3f) << "one step of flight at 10 units/s";
    EXPECT_NEAR(body.GetVelocity().y, 10.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, DeactivatingDisablesTheBodyAndReactivatingRestoresIt)
{
    Wall("Floor", {0.0f, -200.0f}, {2000.0f, 40.0f}, "Base");
    Node &holder = Node::Create("Holder");
    Node &ball = Ball("Sphere", {0.0f, -100.0f}, 60.0f, "m_Sphere", &holder);
    auto &probe = ball.AddComponent<ContactProbe>();
    FixedSteps(30);
    ASSERT_EQ(probe.Count(true, "Base"), 1);
    const Vec3 rest = ball.GetPosition();

    holder.SetActive(false);
    // Checked without a step in between: switching off a parent must disable the child's body at
    // once, and switching it on again below likewise.
    EXPECT_FALSE(PhysicsWorld::BodyOf(ball)->IsEnabled());
    ExpectWorldConsistent();
    const std::size_t events = probe.events.size();
    FixedSteps(20);
    EXPECT_EQ(probe.events.size(), events);
    EXPECT_EQ(ball.GetPosition(), rest);

    // Moved while away (as a pool does), then back: it starts from the new place.
    ball.SetPosition({500.0f, 0.0f, 0.0f});
    holder.SetActive(true);
    EXPECT_TRUE(PhysicsWorld::BodyOf(ball)->IsEnabled());
    FixedSteps(40);
    // The ball falls from its new place straight down: x stays at 500, still above the floor, and
    // the centre ends near -200 + 20 + 60 = -120. The landing counts as a second begin.
    EXPECT_NEAR(ball.GetPosition().x, 500.0f, 1.0f);
    EXPECT_NEAR(ball.GetPosition().y, -120.0f, 2.0f);
    EXPECT_EQ(probe.Count(true, "Base"), 2);
    ExpectWorldConsistent();
}

enum class Act
{
    DestroyOther,
    DestroySelf,
    DeactivateOther,
    ReparentOther,
    RemoveOtherCollider,
    RemoveOtherBodyAndCollider,
    GiveOtherGravity,
    SpawnBall,
    UnloadScene,
};

struct ChaosCase
{
    const char *name;
    Act act;
    // Chooses the callback that makes the change: true for a stay, false for the begin.
    bool inStay;
};

TEST_F(PhysicsWorldTest, ContactHandlersMayChangeTheWorldFreely)
{
    const ChaosCase cases[] = {
        {"destroy other", Act::DestroyOther, false},
        {"destroy self", Act::DestroySelf, false},
        {"deactivate other", Act::DeactivateOther, false},
        {"reparent other", Act::ReparentOther, false},
        {"remove other's collider", Act::RemoveOtherCollider, false},
        {"remove other's body and collider", Act::RemoveOtherBodyAndCollider, false},
        {"give other gravity", Act::GiveOtherGravity, false},
        {"spawn a ball", Act::SpawnBall, false},
        {"unload the scene", Act::UnloadScene, false},
        {"destroy other (stay)", Act::DestroyOther, true},
        {"deactivate other (stay)", Act::DeactivateOther, true},
        {"reparent other (stay)", Act::ReparentOther, true},
        {"remove other's collider (stay)", Act::RemoveOtherCollider, true},
        {"spawn a ball (stay)", Act::SpawnBall, true},
        {"unload the scene (stay)", Act::UnloadScene, true},
    };
    for (const ChaosCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        RestartEngine();
        Wall("Floor", {0.0f, -400.0f}, {2000.0f, 40.0f}, "Base");
        Node &newParent = Node::Create("Elsewhere");
        newParent.SetPosition({-300.0f, 100.0f, 0.0f});
        Node &resting = Ball("Resting", {0.0f, 0.0f});
        // Without gravity this ball hovers in place until the falling one hits it, so the contact
        // happens well above the floor.
        resting.GetComponent<Rigidbody2D>()->SetGravityScale(0.0f);
        auto &restingProbe = resting.AddComponent<ContactProbe>();
        // The centres are about 125.4 apart (10 across, 125 up) against radii adding up to 120, so
        // the balls start just clear and meet after a short fall.
        Node &falling = Ball("Falling", {10.0f, 125.0f});
        auto &probe = falling.AddComponent<ContactProbe>();
        // Becomes empty once the node is destroyed, so it can be tested after the run, when the
        // plain reference may no longer be used.
        Ref<Node> self(falling);
        bool acted = false;
        Vec3 otherWorld;
        Vec3 afterAct;
        b2Body *otherBody = PhysicsWorld::BodyOf(resting);
        auto act = [&](Node &other)
        {
            // Acts once, and only on the other ball. The spawned ball has the same tag, so without
            // the flag each new touch could spawn another one.
            if (acted || !other.CompareTag("m_Sphere"))
            {
                return;
            }
            acted = true;
            otherWorld = other.GetPosition();
            switch (c.act)
            {
            case Act::DestroyOther:
                Destroy(other);
                break;
            case Act::DestroySelf:
                Destroy(*self);
                break;
            case Act::DeactivateOther:
                other.SetActive(false);
                break;
            case Act::ReparentOther:
                other.SetParent(&newParent, true);
                // Read inside the handler, in the middle of delivery, to show that reparenting
                // keeps the world position immediately and not just after the next step.
                afterAct = other.GetPosition();
                break;
            case Act::RemoveOtherCollider:
                Destroy(*other.GetComponent<CircleCollider2D>());
                break;
            case Act::RemoveOtherBodyAndCollider:
                Destroy(*other.GetComponent<Rigidbody2D>());
                Destroy(*other.GetComponent<CircleCollider2D>());
                break;
            case Act::GiveOtherGravity:
                other.GetComponent<Rigidbody2D>()->SetGravityScale(1.0f);
                break;
            case Act::SpawnBall:
                Ball("Spawned", other.GetPosition().XY() + Vec2{30.0f, 0.0f});
                break;
            case Act::UnloadScene:
                Eng().UnloadScene();
                break;
            }
        };
        (c.inStay ? probe.onStay : probe.onBegin) = act;
        Ref<Node> restingRef(resting);

        FixedSteps(60);
        ASSERT_TRUE(acted);
        ExpectWorldConsistent();
        Node *other = restingRef.Get();
        const bool otherGone = c.act == Act::DestroyOther || c.act == Act::UnloadScene;
        // The resting node is gone in exactly these two cases. The branches below that use the
        // pointer belong to the others, where this check guarantees that it is not null.
        ASSERT_EQ(other == nullptr, otherGone);
        switch (c.act)
        {
        case Act::DestroyOther:
            // The scene had three bodies: the floor and two balls. Destroying one ball leaves 2,
            // spawning one gives 4, and unloading the scene leaves 0.
            EXPECT_EQ(World().BodyCount(), 2u);
            break;
        case Act::DestroySelf:
            EXPECT_FALSE(self);
            EXPECT_EQ(World().BodyCount(), 2u);
            break;
        case Act::DeactivateOther:
            EXPECT_FALSE(PhysicsWorld::BodyOf(*other)->IsEnabled());
            break;
        case Act::ReparentOther:
            EXPECT_EQ(other->GetParent(), &newParent);
            EXPECT_NEAR(afterAct.x, otherWorld.x, 1e-3f);
            EXPECT_NEAR(afterAct.y, otherWorld.y, 1e-3f);
            EXPECT_EQ(PhysicsWorld::BodyOf(*other), otherBody);
            // The resting ball has no gravity of its own, so it gets here by being pushed. The
            // floor's top is at -380, which puts a ball lying on it at -380 + 60 = -320.
            EXPECT_NEAR(other->GetPosition().y, -320.0f, 2.0f) << "pushed down onto the floor, not teleported";
            break;
        case Act::RemoveOtherCollider:
            // The body remains because the Rigidbody2D is still there; it has merely lost its
            // shape. In the next case both components go, and the body goes with them.
            EXPECT_TRUE(PhysicsWorld::BodyOf(*other)->GetFixtureList() == nullptr);
            ASSERT_TRUE(self);
            EXPECT_LT(self.Get()->GetPosition().y, -200.0f) << "falls through where the collider was";
            break;
        case Act::RemoveOtherBodyAndCollider:
            EXPECT_EQ(PhysicsWorld::BodyOf(*other), nullptr);
            EXPECT_EQ(World().BodyCount(), 2u);
            break;
        case Act::GiveOtherGravity:
            EXPECT_LT(other->GetPosition().y, -200.0f);
            break;
        case Act::SpawnBall:
            EXPECT_EQ(World().BodyCount(), 4u);
            break;
        case Act::UnloadScene:
            EXPECT_EQ(World().BodyCount(), 0u);
            break;
        }
        (void)restingProbe;
    }
}

TEST_F(PhysicsWorldTest, TwentyCirclesDroppedInABoxComeToRestWithoutOverlapping)
{
    constexpr float kRadius = 60.0f;
    Box({0.0f, 0.0f}, {600.0f, 1600.0f});
    std::vector<Node *> balls;
    for (int i = 0; i < 20; ++i)
    {
        // Columns are 120 apart, one diameter, and the small offsets break up the regular grid.
        // Some neighbours start overlapping: ball 2 at (74, -490) and ball 3 at (180, -485) are
        // about 106 apart, so the simulation must also push them free.
        const float x = -180.0f + 120.0f * static_cast<float>(i % 4) + static_cast<float>(i % 3) * 7.0f;
        const float y = -500.0f + 150.0f * static_cast<float>(i / 4) + static_cast<float>(i % 5) * 5.0f;
        balls.push_back(&Ball("Ball" + std::to_string(i), {x, y}, kRadius));
    }
    FixedSteps(500); // ten seconds
    for (std::size_t i = 0; i < balls.size(); ++i)
    {
        const Vec2 v = balls[i]->GetComponent<Rigidbody2D>()->GetVelocity();
        EXPECT_LT(v.Length(), 0.05f) << "ball " << i << " at rest";
        const Vec2 p = balls[i]->GetPosition().XY();
        // The inner faces are at x = -300 and 300 and y = -800. Two percent of the radius, 1.2
        // units, is allowed for the slight penetration that Box2D leaves in resting contacts, so
        // the lowest permitted x is -241.2.
        EXPECT_GE(p.x, -300.0f + kRadius * 0.98f);
        EXPECT_LE(p.x, 300.0f - kRadius * 0.98f);
        EXPECT_GE(p.y, -800.0f + kRadius * 0.98f);
        for (std::size_t j = i + 1; j < balls.size(); ++j)
        {
            const float distance = (balls[j]->GetPosition().XY() - p).Length();
            EXPECT_GE(distance, 2.0f * kRadius - 0.02f * kRadius) << "balls " << i << " and " << j;
        }
    }
}

struct TunnelCase
{
    const char *name;
    float speed;
    bool wall;
};

TEST_F(PhysicsWorldTest, FastCirclesDoNotPassThroughCirclesOrWalls)
{
    // At 0.02 s a step these speeds cover 20, 120 and 190 UI units per step. The fastest exceeds
    // the ball's diameter of 120, so checking for overlap at the end of steps alone could miss the
    // target.
    const TunnelCase cases[] = {
        {"10 u/s at a ball", 10.0f, false}, {"10 u/s at a line", 10.0f, true},  {"60 u/s at a ball", 60.0f, false},
        {"60 u/s at a line", 60.0f, true},  {"95 u/s at a ball", 95.0f, false}, {"95 u/s at a line", 95.0f, true},
    };
    for (const TunnelCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        RestartEngine();
        Eng().GetScene().SetGravity({0.0f, 0.0f});
        Node &shot = Ball("Shot", {0.0f, 0.0f});
        auto &body = *shot.GetComponent<Rigidbody2D>();
        body.SetVelocity({c.speed, 0.0f});
        Node *target = nullptr;
        if (c.wall)
        {
            target = &Node::Create("Line");
            target->SetPosition({1000.0f, 0.0f, 0.0f});
            target->AddComponent<EdgeCollider2D>().SetPoints({{0.0f, -500.0f}, {0.0f, 500.0f}});
        }
        else
        {
            target = &Ball("Target", {1000.0f, 0.0f});
            target->GetComponent<Rigidbody2D>()->SetGravityScale(0.0f);
        }
        auto &probe = shot.AddComponent<ContactProbe>();
        for (int i = 0; i < 100; ++i)
        {
            FixedSteps(1);
            // Signed and measured from the target's current position: a ball that is hit moves
            // away, and a shot that got past would make the gap negative.
            const float gap = target->GetPosition().x - shot.GetPosition().x;
            // The closest allowed distance is one radius from the line, which has no thickness,
            // and two radii from a ball, less 2 units of tolerance.
            ASSERT_GE(gap, (c.wall ? 60.0f : 120.0f) - 2.0f) << "step " << i;
        }
        // Guards against a shot that never arrives, which would pass the gap checks. At the
        // slowest speed the line is reached after about 47 of the 100 steps: 940 units at 20 a
        // step.
        EXPECT_GE(probe.events.size(), 1u);
    }
}

TEST_F(PhysicsWorldTest, TemplatesDeclareBodiesAndColliders)
{
    const nlohmann::json json = nlohmann::json::parse(R"({
        "name": "Board",
        "children": [
            {"name": "Sphere", "tag": "m_Sphere", "position": [0, 300, 0], "components": [
                {"type": "Rigidbody2D", "mass": 40, "gravityScale": 0, "velocity": [1, 0],
                 "constraints": ["FreezePositionY", "FreezeRotation"]},
                {"type": "CircleCollider2D", "radius": 60, "offset": [0, 5]}]},
            {"name": "Floor", "tag": "Base", "position": [0, -400, 0], "components": [
                {"type": "BoxCollider2D", "size": [1000, 40], "offset": [0, -20]}]},
            {"name": "Line", "components": [
                {"type": "EdgeCollider2D", "points": [[-500, -300], [0, -350], [500, -300]], "enabled": false}]},
            {"name": "Kinematic", "components": [{"type": "Rigidbody2D", "isKinematic": true}]}
        ]})");
    NodeTemplate board("Test/Board", json);
    Node &root = board.Instantiate();
    Node &sphere = *root.Find("Sphere");
    auto &body = *sphere.GetComponent<Rigidbody2D>();
    EXPECT_FLOAT_EQ(body.GetMass(), 40.0f);
    EXPECT_EQ(body.GetGravityScale(), 0.0f);
    EXPECT_EQ(body.GetConstraints(), RigidbodyConstraints2D::FreezePositionY | RigidbodyConstraints2D::FreezeRotation);
    auto &circle = *sphere.GetComponent<CircleCollider2D>();
    EXPECT_EQ(circle.GetRadius(), 60.0f);
    EXPECT_EQ(circle.GetOffset(), (Vec2{0.0f, 5.0f}));
    ASSERT_EQ(PhysicsWorld::FixturesOf(circle).size(), 1u);
    // The shape holds the radius in world units: 60 / 100 = 0.6, while the component keeps
    // reporting 60.
    EXPECT_FLOAT_EQ(PhysicsWorld::FixturesOf(circle)[0]->GetShape()->m_radius, 0.6f);
    const auto *floorBox = root.Find("Floor")->GetComponent<BoxCollider2D>();
    ASSERT_NE(floorBox, nullptr);
    EXPECT_EQ(floorBox->GetSize(), (Vec2{1000.0f, 40.0f}));
    auto *linePtr = root.Find("Line")->GetComponent<EdgeCollider2D>();
    ASSERT_NE(linePtr, nullptr);
    auto &line = *linePtr;
    EXPECT_FALSE(line.IsEnabled());
    EXPECT_EQ(line.GetPoints().size(), 3u);
    // The points are kept while the collider is disabled, but no fixtures exist for it. Enabling
    // it builds them at once: three points make two segments, one fixture each.
    EXPECT_TRUE(PhysicsWorld::FixturesOf(line).empty());
    line.SetEnabled(true);
    EXPECT_EQ(PhysicsWorld::FixturesOf(line).size(), 2u);
    EXPECT_TRUE(root.Find("Kinematic")->GetComponent<Rigidbody2D>()->IsKinematic());
    // Sphere, Floor, Line and Kinematic have one body each. The root has neither a rigidbody nor a
    // collider and adds none.
    EXPECT_EQ(World().BodyCount(), 4u);

    FixedSteps(50);
    // One second at 1 unit/s moves the sphere 100 UI units to the right, which shows that the
    // velocity from the template reached the body; the frozen y must stay at 300.
    EXPECT_NEAR(sphere.GetPosition().x, 100.0f, 0.05f);
    EXPECT_NEAR(sphere.GetPosition().y, 300.0f, 1e-3f);
}

} // namespace
