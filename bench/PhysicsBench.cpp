// The physics fixed step with a pile of resting circles: through the engine (placement sync,
// Box2D step, contact delivery) and bare Box2D stepping the same world.

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/StaticReset.h"
#include "engine/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <string>

namespace
{

using namespace engine;

constexpr float kRadius = 60.0f;       // UI units: the game's smallest sphere
constexpr float kInnerWidth = 1080.0f; // nine spheres side by side
constexpr int kSettleSteps = 1000;     // twenty seconds, enough for the pile to rest

/// A counting component on every sphere, as the game's spheres listen to their contacts.
class ContactCounter final : public Component
{
  public:
    void OnContactBegin(Node & /*other*/) override
    {
        ++contacts;
    }
    void OnContactStay(Node & /*other*/) override
    {
        ++contacts;
    }
    std::uint64_t contacts = 0;
};

void AddWall(Vec2 position, Vec2 size, const char *tag)
{
    Node &wall = Node::Create("Wall");
    wall.SetTag(tag);
    wall.SetPosition(Vec3(position));
    wall.AddComponent<BoxCollider2D>().SetSize(size);
}

/// An engine with `count` circles dropped into a box under a board node, settled.
std::unique_ptr<Engine> MakePile(int count, bool allowSleeping)
{
    EngineOptions options;
    options.assetRoot = MORVESSA_ASSET_DIR;
    options.logToFile = false;
    auto engine = std::make_unique<Engine>(options);
    const float height = 4000.0f;
    AddWall({0.0f, -20.0f}, {kInnerWidth + 80.0f, 40.0f}, "Base");
    AddWall({-kInnerWidth / 2 - 20.0f, height / 2}, {40.0f, height}, "Border");
    AddWall({kInnerWidth / 2 + 20.0f, height / 2}, {40.0f, height}, "Border");
    Node &board = Node::CreateUi("SphereParent");
    for (int i = 0; i < count; ++i)
    {
        const int column = i % 8;
        const int row = i / 8;
        Node &sphere = Node::CreateUi("Sphere_2", &board);
        sphere.SetTag("m_Sphere");
        sphere.SetAnchoredPosition({-420.0f + 120.0f * static_cast<float>(column) + static_cast<float>(row % 2) * 30.0f,
                                    kRadius + 5.0f + 125.0f * static_cast<float>(row)});
        auto &body = sphere.AddComponent<Rigidbody2D>();
        body.SetMass(40.0f);
        body.SetConstraints(RigidbodyConstraints2D::FreezeRotation);
        sphere.AddComponent<CircleCollider2D>().SetRadius(kRadius);
        sphere.AddComponent<ContactCounter>();
    }
    PhysicsWorld &world = engine->GetService<PhysicsWorld>();
    world.GetB2World().SetAllowSleeping(allowSleeping);
    for (int i = 0; i < kSettleSteps; ++i)
    {
        world.Step(Time::kFixedDeltaTime);
    }
    return engine;
}

int AwakeBodies(b2World &world)
{
    int awake = 0;
    for (b2Body *body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        awake += body->IsAwake() ? 1 : 0;
    }
    return awake;
}

void BM_PhysicsEngineStep(benchmark::State &state)
{
    {
        auto engine = MakePile(static_cast<int>(state.range(0)), state.range(1) != 0);
        PhysicsWorld &world = engine->GetService<PhysicsWorld>();
        for (auto _ : state)
        {
            world.Step(Time::kFixedDeltaTime);
        }
        state.counters["awake"] = AwakeBodies(world.GetB2World());
        state.counters["contacts"] = world.GetB2World().GetContactCount();
    }
    StaticReset::ResetAll();
}

void BM_PhysicsBareBox2DStep(benchmark::State &state)
{
    {
        auto engine = MakePile(static_cast<int>(state.range(0)), state.range(1) != 0);
        // The very same bodies and contacts, stepped by Box2D alone: no sync, no delivery.
        b2World &world = engine->GetService<PhysicsWorld>().GetB2World();
        b2ContactListener none;
        world.SetContactListener(&none);
        for (auto _ : state)
        {
            world.Step(Time::kFixedDeltaTime, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
        }
        state.counters["awake"] = AwakeBodies(world);
        state.counters["contacts"] = world.GetContactCount();
    }
    StaticReset::ResetAll();
}

// Arguments: circles, sleeping allowed (1: the resting pile sleeps, as in the game; 0: all awake).
void PileArguments(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"circles", "sleep"});
    for (int sleep : {1, 0})
    {
        for (int circles : {60, 200})
        {
            b->Args({circles, sleep});
        }
    }
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_PhysicsEngineStep)->Apply(PileArguments);
BENCHMARK(BM_PhysicsBareBox2DStep)->Apply(PileArguments);

} // namespace
