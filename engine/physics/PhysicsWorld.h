#pragma once

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Object.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine
{

class Collider2D;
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

  private:
    struct ContactPair
    {
        ObjectId a;
        ObjectId b;
    };

    class Listener final : public b2ContactListener
    {
      public:
        void BeginContact(b2Contact *contact) override;

        std::vector<const b2Contact *> begun;
        std::vector<ContactPair> begins;
    };

    static PhysicsBody *FindEntry(const Node &node);
    /// Returns whether the body is awake as the step begins.
    bool SyncIn(PhysicsBody &body, float dt, bool checkMoves);
    void TeleportIfMoved(PhysicsBody &body, Node &node);
    void SyncOut(PhysicsBody &body, bool awakeBeforeStep);
    void CollectStays();
    void Deliver(const std::vector<ContactPair> &pairs, bool begin);
    void DeliverTo(ObjectId self, ObjectId other, bool begin);

    Engine &m_engine;
    b2World m_world;
    Listener m_listener;
    std::vector<std::unique_ptr<PhysicsBody>> m_bodies;
    /// Per body, in m_bodies' order: what the step's loops look at first, packed together so that a
    /// resting pile costs a glance per body.
    struct HotBody
    {
        b2Body *body;
        bool awakeBeforeStep; // a body asleep before and after the step has not moved
    };
    std::vector<HotBody> m_hot;
    /// Node::LatestPlacementStamp() after the last step, when that step wrote no placement (else 0):
    /// unchanged at the next step means no node moved in between, so no body needs to follow its node.
    std::uint64_t m_stampAfterStep = 0;
    std::vector<PhysicsBody *> m_awake; // after the step, until its stays are collected
    std::vector<ContactPair> m_stays;
    std::vector<ContactPair> m_delivering;
    Engine::StageId m_stage = 0;
    bool m_stepping = false;
};

} // namespace engine
