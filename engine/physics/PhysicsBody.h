#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"

#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine
{

class Collider2D;
class Node;
class Rigidbody2D;

inline b2Vec2 ToB2(Vec2 v)
{
    return {v.x, v.y};
}
inline Vec2 FromB2(b2Vec2 v)
{
    return {v.x, v.y};
}

/// The Box2D fixtures made of one collider's shapes (none while it is disabled).
struct ColliderFixtures
{
    std::vector<b2Fixture *> list;
};

/// The Box2D body of one node, shared by the node's Rigidbody2D and colliders. Owned by the
/// PhysicsWorld from the first physics component's Awake until the last one is destroyed.
struct PhysicsBody
{
    Ref<Node> node;
    // The same node for the per-step loops. Valid while this entry exists: the entry goes in the
    // OnDestroy of the node's last physics component, which the engine calls before freeing the node.
    Node *nodeAddress = nullptr;
    b2Body *body = nullptr;
    Rigidbody2D *rigidbody = nullptr;
    std::vector<Collider2D *> colliders;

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

    // The smallest shape extent (circle radius, half box side) in world units; a body moving more
    // than a share of it in one step goes continuous.
    float smallestExtent = 0.0f;

    std::size_t index = 0; // in PhysicsWorld's list
};

} // namespace engine
