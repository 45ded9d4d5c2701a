#pragma once

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/ContactHandler.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/EngineTest.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support
{

/// Records the contacts its node receives, with the other node's tag and the frame they came in.
class ContactProbe : public engine::Component, public engine::ContactHandler
{
  public:
    struct Event
    {
        bool begin;
        std::string otherTag;
        std::uint64_t frame;
    };

    std::vector<Event> events;
    std::function<void(engine::Node &other)> onBegin;
    std::function<void(engine::Node &other)> onStay;

    int Count(bool begin, const std::string &tag) const
    {
        int n = 0;
        for (const Event &e : events)
        {
            n += e.begin == begin && e.otherTag == tag ? 1 : 0;
        }
        return n;
    }

    void OnContactBegin(engine::Node &other) override
    {
        events.push_back({true, other.GetTag(), engine::Time::FrameCount()});
        if (onBegin)
        {
            onBegin(other);
        }
    }
    void OnContactStay(engine::Node &other) override
    {
        events.push_back({false, other.GetTag(), engine::Time::FrameCount()});
        if (onStay)
        {
            onStay(other);
        }
    }
};

/// A scenario test with helpers to lay out balls and walls; one frame is one fixed step.
class PhysicsTest : public EngineTest
{
  protected:
    static constexpr double kStep = engine::Time::kFixedDeltaTime;

    void FixedSteps(int steps)
    {
        Step(steps, kStep);
    }
    engine::PhysicsWorld &World()
    {
        return Eng().GetService<engine::PhysicsWorld>();
    }

    /// Every Box2D body belongs to a live node, is enabled exactly while its node is active (for
    /// simulated bodies), and the world counts them all.
    void ExpectWorldConsistent()
    {
        engine::PhysicsWorld *world = engine::PhysicsWorld::Find();
        if (world == nullptr)
        {
            return;
        }
        std::size_t count = 0;
        for (b2Body *body = world->GetB2World().GetBodyList(); body != nullptr; body = body->GetNext())
        {
            ++count;
            engine::Node *node = engine::PhysicsWorld::NodeOf(*body).Get();
            ASSERT_NE(node, nullptr) << "a body outlived its node";
            EXPECT_EQ(engine::PhysicsWorld::BodyOf(*node), body);
            auto *rigidbody = node->GetComponent<engine::Rigidbody2D>();
            if (rigidbody == nullptr || rigidbody->IsSimulated())
            {
                EXPECT_EQ(body->IsEnabled(), node->ActiveInHierarchy()) << node->GetName();
            }
        }
        EXPECT_EQ(count, world->BodyCount());
    }

    /// A dynamic ball; `position` and `radius` in UI units.
    engine::Node &Ball(const std::string &name, engine::Vec2 position, float radius = 60.0f,
                       const std::string &tag = "m_Sphere", engine::Node *parent = nullptr)
    {
        engine::Node &node = engine::Node::Create(name, parent);
        node.SetTag(tag);
        node.SetPosition(engine::Vec3(position));
        node.AddComponent<engine::Rigidbody2D>();
        node.AddComponent<engine::CircleCollider2D>().SetRadius(radius);
        return node;
    }
    /// A static box; `position` and `size` in UI units.
    engine::Node &Wall(const std::string &name, engine::Vec2 position, engine::Vec2 size,
                       const std::string &tag = "Border")
    {
        engine::Node &node = engine::Node::Create(name);
        node.SetTag(tag);
        node.SetPosition(engine::Vec3(position));
        node.AddComponent<engine::BoxCollider2D>().SetSize(size);
        return node;
    }
    /// A closed box of four walls, open to nothing, centred on `centre`, inner size `size`.
    void Box(engine::Vec2 centre, engine::Vec2 size, float thickness = 40.0f)
    {
        const float hx = size.x / 2 + thickness / 2;
        const float hy = size.y / 2 + thickness / 2;
        Wall("Floor", centre + engine::Vec2{0, -hy}, {size.x + 2 * thickness, thickness}, "Base");
        Wall("Ceiling", centre + engine::Vec2{0, hy}, {size.x + 2 * thickness, thickness});
        Wall("Left", centre + engine::Vec2{-hx, 0}, {thickness, size.y});
        Wall("Right", centre + engine::Vec2{hx, 0}, {thickness, size.y});
    }
};

} // namespace testing_support
