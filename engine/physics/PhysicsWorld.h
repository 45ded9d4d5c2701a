#pragma once

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ParentPlacement.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine
{

class Collider2D;
class ContactHandler;
class Node;
struct PhysicsBody;

/// The 2D physics of the scene (an engine-internal header: game code reaches physics through
/// Rigidbody2D and the colliders, which hide Box2D): one Box2D world, stepped once per fixed step after the fixed
/// updates. Created by the first Rigidbody2D or collider through Engine::GetService.
///
/// Each step: nodes that game code moved since the last step teleport their bodies; Box2D steps;
/// moving bodies write their placement back to their nodes; then contacts reach the components of
/// both nodes (OnContactBegin once per new touch, OnContactStay on each later step while touching
/// and not asleep). Handlers run outside the Box2D step, so they may change the world freely.
///
/// Node positions are UI units; Box2D works in world units, kUiUnitsPerWorldUnit to one.
class PhysicsWorld final : public EngineService
{
  public:
    static constexpr float kUiUnitsPerWorldUnit = 100.0f;
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;
    /// A dynamic body that moves more than this share of its smallest shape extent in one step is
    /// a bullet (continuous against other moving bodies). Bullets in a resting pile cost dearly, so
    /// slow bodies are not.
    static constexpr float kBulletTravel = 0.25f;

    explicit PhysicsWorld(Engine &engine);
    PhysicsWorld(const PhysicsWorld &) = delete;
    PhysicsWorld &operator=(const PhysicsWorld &) = delete;
    ~PhysicsWorld() override;

    /// The engine's physics world if one was created, else null.
    static PhysicsWorld *Find();

    /// One full step of `dt` seconds: sync in, Box2D step, sync out, contact delivery.
    void Step(float dt);

    /// How many bodies exist (one per node with a Rigidbody2D or a collider).
    std::size_t BodyCount() const
    {
        return m_bodies.size();
    }
    b2World &GetB2World()
    {
        return m_world;
    }
    /// The Box2D body of `node`, or null when it has none (no physics component awoken).
    static b2Body *BodyOf(const Node &node);
    /// The fixtures that Box2D holds for `collider` now (none while disabled).
    static const std::vector<b2Fixture *> &FixturesOf(const Collider2D &collider);

    static b2Vec2 ToWorld(Vec2 ui)
    {
        return {ui.x / kUiUnitsPerWorldUnit, ui.y / kUiUnitsPerWorldUnit};
    }
    static Vec2 ToUi(b2Vec2 world)
    {
        return {world.x * kUiUnitsPerWorldUnit, world.y * kUiUnitsPerWorldUnit};
    }
    /// The handle that a body's or fixture's user data holds.
    static Ref<Node> NodeOf(b2Body &body);
    static Ref<Node> NodeOf(b2Fixture &fixture);

    // Used by Rigidbody2D and the colliders.

    /// The body of `node`, created (static, at the node's placement) if it has none yet.
    PhysicsBody &Acquire(Node &node);
    /// Drops the body once neither a Rigidbody2D nor a collider uses it.
    void ReleaseIfUnused(PhysicsBody &body);
    /// Applies the body's type, flags and mass from its Rigidbody2D (static when it has none).
    void RefreshBody(PhysicsBody &body);
    /// Enables the Box2D body while its node is active and its Rigidbody2D (if any) simulates.
    void RefreshEnabled(PhysicsBody &body);
    /// Box2D takes mass from shape density; a Rigidbody2D's mass replaces it, keeping the shapes' centre.
    void RefreshMass(PhysicsBody &body);

    /// A Rigidbody2D was given a position to move to at the next step (or lost it).
    void RefreshMoveTarget(PhysicsBody &body);

  private:
    /// A touching pair, by the handles of the two nodes (fixture A's first) and, for the step that
    /// found it, the two bodies' places in m_steps.
    struct ContactPair
    {
        ObjectId a;
        ObjectId b;
        std::uint32_t bodyA;
        std::uint32_t bodyB;
    };

    /// A list of pairs that keeps its storage from step to step and appends without a call.
    class PairList
    {
      public:
        void Clear()
        {
            m_count = 0;
        }
        void Add(const ContactPair &pair)
        {
            if (m_count == m_slots.size())
            {
                m_slots.resize(m_slots.size() * 2 + 64);
            }
            m_slots[m_count++] = pair;
        }
        const ContactPair *begin() const
        {
            return m_slots.data();
        }
        const ContactPair *end() const
        {
            return m_slots.data() + m_count;
        }
        void swap(PairList &other) noexcept
        {
            m_slots.swap(other.m_slots);
            std::swap(m_count, other.m_count);
        }

      private:
        std::vector<ContactPair> m_slots;
        std::size_t m_count = 0;
    };

    class Listener final : public b2ContactListener
    {
      public:
        void BeginContact(b2Contact *contact) override;

        std::vector<const b2Contact *> begun;
        PairList begins;
    };

    /// Who hears a body's contacts, as last looked up.
    enum class Hearer : std::uint8_t
    {
        Nobody, // the node is inactive, or none of its handlers may be called
        One,    // the node's only handler
        Many,   // several handlers: each is looked at as it is called
    };

    /// Per body, in the order of m_bodies: who hears its contacts, as looked up at
    /// Object::LatestStateStamp() == stamp. Apart from the rest, so that delivery reads little.
    struct Route
    {
        std::uint64_t stamp = 0;
        ContactHandler *handler = nullptr; // for Hearer::One
        Node *node = nullptr;              // the body's node, as in StepBody
        Hearer hearer = Hearer::Nobody;
        bool active = false; // the node is active in the hierarchy
    };

    /// Per body, in the order of m_bodies: what the per-step loops read, packed together.
    struct StepBody
    {
        b2Body *body = nullptr;
        // Valid while this entry exists: the entry goes in the OnDestroy of the node's last physics
        // component, which the engine calls before freeing the node.
        Node *node = nullptr;
        ObjectId nodeId;
        PhysicsBody *entry = nullptr;

        // The node's world placement as last seen by the physics; a difference means game code moved it.
        Vec2 syncedPosition;
        float syncedAngle = 0.0f;
        float syncedZ = 0.0f;
        bool synced = false;
        // Node::LatestPlacementStamp() when the node's placement was last compared or written.
        std::uint64_t placementSeen = 0;
        // The body's transform when it last wrote the node; unchanged means nothing to write.
        b2Vec2 writtenPosition{0.0f, 0.0f};
        float writtenAngle = 0.0f;
        // The smallest shape extent (circle radius, half box side) in world units; a body moving
        // more than a share of it in one step goes continuous.
        float smallestExtent = 0.0f;

        // Of the Rigidbody2D, mirrored here so that a step reads it only when it has work for it.
        bool hasRigidbody = false;
        bool freezeX = false;
        bool freezeY = false;
        bool moveTarget = false;

        bool awakeBeforeStep = false; // a body asleep before and after the step has not moved
    };

    static PhysicsBody *FindEntry(const Node &node);
    /// Returns whether the body is awake as the step begins.
    bool SyncIn(StepBody &step, float dt, bool checkMoves);
    /// Whether the node or an ancestor moved since `step` last looked; notes a body above it.
    bool MayHaveMoved(const StepBody &step);
    void TeleportIfMoved(StepBody &step);
    void SyncOut(std::uint32_t index);
    void CollectStays();
    void Deliver(const PairList &pairs, bool begin);
    /// Calls the handlers of `self` from the `first` on, looking everything up again for each.
    void DeliverTo(ObjectId self, ObjectId other, bool begin, std::size_t first);
    void LookUpRoute(Route &route);
    /// The next step compares every body with its node.
    void CheckAllAtNextStep()
    {
        m_stampAfterStep = 0;
    }

    Engine &m_engine;
    b2World m_world;
    Listener m_listener;
    std::vector<std::unique_ptr<PhysicsBody>> m_bodies;
    std::vector<StepBody> m_steps; // beside m_bodies, index for index
    std::vector<Route> m_routes;   // the same
    /// Node::LatestPlacementStamp() after the last step when no node moved since can have moved a
    /// body's node (else 0): unchanged at the next step means no body needs to follow its node.
    std::uint64_t m_stampAfterStep = 0;
    /// Some body's node lies below another body's node: writing one may move the other.
    bool m_nestedBodies = false;
    /// Moves whenever a body comes or goes, so that places in m_steps taken before are known stale.
    std::uint64_t m_bodiesVersion = 0;
    std::uint64_t m_pairsVersion = 0;   // m_bodiesVersion when this step's pairs were found
    ParentPlacement m_parent;           // of the nodes being written, within one write-back
    std::vector<std::uint32_t> m_awake; // after the step, until its stays are collected
    std::vector<const b2Contact *> m_begunSorted;
    PairList m_stays;
    PairList m_delivering;
    Engine::StageId m_stage = 0;
    bool m_stepping = false;
};

} // namespace engine
