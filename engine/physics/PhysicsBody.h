#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"

#include <box2d/box2d.h>

#include <cstddef>
#include <vector>

namespace engine
{

class Collider2D;
class Node;
class Rigidbody2D;

/// The Box2D body of one node, shared by the node's Rigidbody2D and colliders. Owned by the
/// PhysicsWorld from the first physics component's Awake until the last one is destroyed.
struct PhysicsBody
{
    Ref<Node> node;
    b2Body *body = nullptr;
    Rigidbody2D *rigidbody = nullptr;
    std::vector<Collider2D *> colliders;

    // The node's world placement as last seen by the physics; a difference means game code moved it.
    Vec2 syncedPosition;
    float syncedAngle = 0.0f;
    float syncedZ = 0.0f;
    bool synced = false;
    // The body's transform when it last wrote the node; unchanged means nothing to write.
    b2Vec2 writtenPosition{0.0f, 0.0f};
    float writtenAngle = 0.0f;

    std::size_t index = 0; // in PhysicsWorld's list
};

} // namespace engine
