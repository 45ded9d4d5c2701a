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
/// PhysicsWorld from the first physics component's Awake until the last one is destroyed. What the
/// per-step loops read lives beside the other bodies' in the world, at `index`.
struct PhysicsBody
{
    Ref<Node> node;
    b2Body *body = nullptr;
    Rigidbody2D *rigidbody = nullptr;
    std::vector<Collider2D *> colliders;
    /// What the user data of the node's fixtures holds: the node's handle.
    std::uintptr_t fixtureUserData = 0;

    std::size_t index = 0; // in PhysicsWorld's lists
};

} // namespace engine
