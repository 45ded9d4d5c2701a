// The physics fixed step with a pile of resting circles: through the engine (placement sync,
// Box2D step, contact delivery) and bare Box2D stepping the same world; and the two side by side in
// one run, on the game's pile and on a pile of the game's mixed sphere sizes.

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/StaticReset.h"
#include "engine/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/ContactHandler.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace engine;

constexpr float kRadius = 60.0f;       // UI units: the game's smallest sphere
constexpr float kInnerWidth = 1080.0f; // nine spheres side by side
constexpr int kSettleSteps = 1000;     // twenty seconds, enough for the pile to rest

/// A counting component on every sphere, as the game's spheres listen to their contacts.
class ContactCounter final : public Component, public ContactHandler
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

/// A circle to drop: UI units, and its body's mass.
struct Circle
{
    Vec2 position;
    float radius;
    float mass;
};

/// An engine with `circles` dropped between two walls on a base (the field `width` wide and `height`
/// tall) under a board node, settled.
std::unique_ptr<Engine> MakeField(float width, float height, const std::vector<Circle> &circles, bool allowSleeping)
{
    EngineOptions options;
    options.assetRoot = MORVESSA_ASSET_DIR;
    options.logToFile = false;
    auto engine = std::make_unique<Engine>(options);
    AddWall({0.0f, -20.0f}, {width + 80.0f, 40.0f}, "Base");
    AddWall({-width / 2 - 20.0f, height / 2}, {40.0f, height}, "Border");
    AddWall({width / 2 + 20.0f, height / 2}, {40.0f, height}, "Border");
    Node &board = Node::CreateUi("SphereParent");
    for (const Circle &circle : circles)
    {
        Node &sphere = Node::CreateUi("Sphere", &board);
        sphere.SetTag("m_Sphere");
        sphere.SetAnchoredPosition(circle.position);
        auto &body = sphere.AddComponent<Rigidbody2D>();
        body.SetMass(circle.mass);
        body.SetConstraints(RigidbodyConstraints2D::FreezeRotation);
        sphere.AddComponent<CircleCollider2D>().SetRadius(circle.radius);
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

/// An engine with `count` of the game's smallest spheres dropped into a box, settled.
std::unique_ptr<Engine> MakePile(int count, bool allowSleeping)
{
    std::vector<Circle> circles;
    for (int i = 0; i < count; ++i)
    {
        const int column = i % 8;
        const int row = i / 8;
        circles.push_back({{-420.0f + 120.0f * static_cast<float>(column) + static_cast<float>(row % 2) * 30.0f,
                            kRadius + 5.0f + 125.0f * static_cast<float>(row)},
                           kRadius,
                           40.0f});
    }
    return MakeField(kInnerWidth, 4000.0f, circles, allowSleeping);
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

/// An engine with `count` circles of the game's sphere radii (60 to 105 UI units, drawn from a fixed
/// seed) dropped into a field wide and tall enough to hold them all, settled.
std::unique_ptr<Engine> MakeMixedPile(int count, bool allowSleeping)
{
    constexpr float kMaxRadius = 105.0f;
    const int columns = 7;
    const float width = static_cast<float>(columns) * 2.0f * kMaxRadius + 40.0f;
    const int rows = (count + columns - 1) / columns;
    std::mt19937 random(20261223);
    std::uniform_real_distribution<float> radii(60.0f, kMaxRadius);
    std::vector<Circle> circles;
    for (int i = 0; i < count; ++i)
    {
        const float radius = radii(random);
        const int column = i % columns;
        const int row = i / columns;
        circles.push_back({{-width / 2 + kMaxRadius + 20.0f + 2.0f * kMaxRadius * static_cast<float>(column) +
                                static_cast<float>(row % 2) * 15.0f,
                            kMaxRadius + 5.0f + 2.0f * kMaxRadius * static_cast<float>(row)},
                           radius,
                           40.0f + 40.0f * (radius - 60.0f) / 5.0f}); // the game's mass ladder
    }
    return MakeField(width, static_cast<float>(rows) * 2.0f * kMaxRadius + 1000.0f, circles, allowSleeping);
}

/// What a game built on Box2D alone needs from a step at the least: the new touches (a listener
/// that keeps them), the positions of the bodies that are awake, the touching pairs of those bodies
/// (each pair once), and each touch told to the game's objects on both sides. Its objects are the
/// engine's contact handlers, found from the fixtures' user data as a game would keep them there.
class BareGame final : public b2ContactListener
{
  public:
    explicit BareGame(b2World &world)
    {
        for (b2Body *body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        {
            for (b2Fixture *fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            {
                Node *node = PhysicsWorld::NodeOf(*fixture).Get();
                const std::size_t slot = Slot(fixture->GetUserData().pointer);
                if (m_objects.size() <= slot)
                {
                    m_objects.resize(slot + 1);
                }
                m_objects[slot] = {
                    node, node->GetContactListeners().empty() ? nullptr : node->GetContactListeners().front().handler};
            }
        }
    }

    void BeginContact(b2Contact *contact) override
    {
        m_begins.push_back(
            {contact->GetFixtureA()->GetUserData().pointer, contact->GetFixtureB()->GetUserData().pointer});
    }

    void Step(b2World &world)
    {
        m_begins.clear();
        world.Step(Time::kFixedDeltaTime, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
        m_positions.clear();
        m_stays.clear();
        for (const b2Body *body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        {
            if (!body->IsAwake())
            {
                continue;
            }
            m_positions.push_back(body->GetPosition());
            for (const b2ContactEdge *edge = body->GetContactList(); edge != nullptr; edge = edge->next)
            {
                b2Contact *contact = edge->contact;
                if (contact->IsTouching() && (!edge->other->IsAwake() || edge->other < body))
                {
                    m_stays.push_back(
                        {contact->GetFixtureA()->GetUserData().pointer, contact->GetFixtureB()->GetUserData().pointer});
                }
            }
        }
        Tell(m_begins, true);
        Tell(m_stays, false);
        benchmark::DoNotOptimize(m_positions.data());
    }

  private:
    using Pair = std::pair<std::uintptr_t, std::uintptr_t>;
    struct Object
    {
        Node *node = nullptr;
        ContactHandler *handler = nullptr;
    };

    static std::size_t Slot(std::uintptr_t userData)
    {
        return static_cast<std::size_t>(userData & 0xffffffffu); // the node handle's index
    }

    void Tell(const std::vector<Pair> &pairs, bool begin)
    {
        for (const auto &[a, b] : pairs)
        {
            const Object &first = m_objects[Slot(a)];
            const Object &second = m_objects[Slot(b)];
            for (const auto &[self, other] : {std::pair{&first, &second}, std::pair{&second, &first}})
            {
                if (self->handler != nullptr)
                {
                    begin ? self->handler->OnContactBegin(*other->node) : self->handler->OnContactStay(*other->node);
                }
            }
        }
    }

    std::vector<Object> m_objects; // by the index of the node handle in a fixture's user data
    std::vector<Pair> m_begins;
    std::vector<Pair> m_stays;
    std::vector<b2Vec2> m_positions;
};

double LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0.0;
    file >> load;
    return load;
}

/// The engine's step and bare Box2D's step of the very same world, taking turns step by step in one
/// run (each goes first every other time), so both see the same pile. The time is the engine's.
/// "bare_us" is Box2D's step plus what a game needs of it at the least (BareGame: positions read
/// back, touches found and told to the same handlers) and "ratio" the engine's time over that; "step_us" and
/// "ratio_step" are the same for Box2D's step alone. "load" is the machine's load average as the repetition ends (other
/// work shares the cores). Arguments: circles, sleeping allowed, mixed radii.
void BM_PhysicsStepSideBySide(benchmark::State &state)
{
    {
        const int count = static_cast<int>(state.range(0));
        const bool sleep = state.range(1) != 0;
        auto engine = state.range(2) != 0 ? MakeMixedPile(count, sleep) : MakePile(count, sleep);
        PhysicsWorld &world = engine->GetService<PhysicsWorld>();
        b2World &box2d = world.GetB2World();
        BareGame bare(box2d);
        b2ContactListener none;
        using Clock = std::chrono::steady_clock;
        Clock::duration engineTime{};
        Clock::duration bareTime{};
        Clock::duration stepTime{};
        int turn = 0;
        for (auto _ : state)
        {
            // Three turns in a rotating order, so that none always follows the same one.
            Clock::duration engineStep{};
            for (int i = 0; i < 3; ++i)
            {
                const int who = (turn + i) % 3;
                b2ContactListener *engineListener = box2d.GetContactManager().m_contactListener;
                if (who != 0)
                {
                    box2d.SetContactListener(who == 1 ? static_cast<b2ContactListener *>(&bare) : &none);
                }
                const auto start = Clock::now();
                if (who == 0)
                {
                    world.Step(Time::kFixedDeltaTime);
                }
                else if (who == 1)
                {
                    bare.Step(box2d);
                }
                else
                {
                    box2d.Step(Time::kFixedDeltaTime, PhysicsWorld::kVelocityIterations,
                               PhysicsWorld::kPositionIterations);
                }
                const auto took = Clock::now() - start;
                (who == 0 ? engineStep : who == 1 ? bareTime : stepTime) += took;
                box2d.SetContactListener(engineListener);
            }
            turn = (turn + 1) % 3;
            engineTime += engineStep;
            state.SetIterationTime(std::chrono::duration<double>(engineStep).count());
        }
        const auto micros = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
        const double iterations = static_cast<double>(state.iterations());
        state.counters["bare_us"] = micros(bareTime) / iterations;
        state.counters["step_us"] = micros(stepTime) / iterations;
        state.counters["ratio"] = micros(engineTime) / std::max(micros(bareTime), 1e-9);
        state.counters["ratio_step"] = micros(engineTime) / std::max(micros(stepTime), 1e-9);
        state.counters["awake"] = AwakeBodies(box2d);
        state.counters["contacts"] = box2d.GetContactCount();
        state.counters["load"] = LoadAverage();
    }
    StaticReset::ResetAll();
}

double Smallest(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}
double Largest(const std::vector<double> &values)
{
    return *std::max_element(values.begin(), values.end());
}

// Repeated within one run: the median ratio and its spread (min, max) are what to read.
BENCHMARK(BM_PhysicsStepSideBySide)
    ->ArgNames({"circles", "sleep", "mixed"})
    ->ArgsProduct({{60, 200}, {1, 0}, {0, 1}})
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Smallest)
    ->ComputeStatistics("max", Largest)
    ->Unit(benchmark::kMicrosecond);

} // namespace
