#include "engine/physics/PhysicsWorld.h"

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ContactHandler.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/Rigidbody2D.h"

#include <algorithm>
#include <cassert>
#include <functional>

namespace engine
{

namespace
{

// Box2D's user data is one uintptr_t; it carries the node's handle (index and generation), so a
// contact whose node died answers absent instead of reaching freed memory.
static_assert(sizeof(std::uintptr_t) >= 2 * sizeof(std::uint32_t), "a node handle must fit Box2D's user data");

std::uintptr_t PackId(ObjectId id)
{
    return (static_cast<std::uintptr_t>(id.generation) << 32) | id.index;
}

ObjectId UnpackId(std::uintptr_t packed)
{
    return {static_cast<std::uint32_t>(packed & 0xffffffffu), static_cast<std::uint32_t>(packed >> 32)};
}

// User data only ever holds node ids, and a live id always names the object it was made for.
Node *ResolveNode(ObjectId id)
{
    return static_cast<Node *>(ObjectRegistry::Resolve(id));
}

b2BodyType ToBox2D(RigidbodyType2D type)
{
    switch (type)
    {
    case RigidbodyType2D::Kinematic:
        return b2_kinematicBody;
    case RigidbodyType2D::Static:
        return b2_staticBody;
    case RigidbodyType2D::Dynamic:
        break;
    }
    return b2_dynamicBody;
}

// Only a stamp above `seen` on the node or an ancestor can mean that its world placement changed.
bool MayHaveMoved(const Node &node, std::uint64_t seen)
{
    for (const Node *n = &node; n != nullptr; n = n->GetParent())
    {
        if (n->GetPlacementStamp() > seen)
        {
            return true;
        }
    }
    return false;
}

float ParentWorldAngle(const Node &node)
{
    return node.GetParent() != nullptr ? node.GetParent()->GetWorldAngle() : 0.0f;
}

} // namespace

PhysicsWorld::PhysicsWorld(Engine &engine) : m_engine(engine), m_world(b2Vec2(0.0f, 0.0f))
{
    const Vec2 gravity = engine.GetScene().GetGravity();
    m_world.SetGravity({gravity.x, gravity.y});
    m_world.SetContactListener(&m_listener);
    m_stage = engine.AddStage(Stage::Physics, [this] { Step(Time::kFixedDeltaTime); });
}

PhysicsWorld::~PhysicsWorld()
{
    m_engine.RemoveStage(m_stage);
    m_world.SetContactListener(nullptr);
}

PhysicsWorld *PhysicsWorld::Find()
{
    return Engine::Exists() ? Engine::Get().FindService<PhysicsWorld>() : nullptr;
}

Ref<Node> PhysicsWorld::NodeOf(b2Body &body)
{
    return Ref<Node>(ResolveNode(UnpackId(body.GetUserData().pointer)));
}

Ref<Node> PhysicsWorld::NodeOf(b2Fixture &fixture)
{
    return Ref<Node>(ResolveNode(UnpackId(fixture.GetUserData().pointer)));
}

void PhysicsWorld::Listener::BeginContact(b2Contact *contact)
{
    // Only gathered here: Box2D is mid-step and keeps its asserts, so nothing may change it now.
    begun.push_back(contact);
    begins.push_back({UnpackId(contact->GetFixtureA()->GetUserData().pointer),
                      UnpackId(contact->GetFixtureB()->GetUserData().pointer)});
}

void PhysicsWorld::Step(float dt)
{
    if (m_stepping)
    {
        Log::Error("PhysicsWorld::Step called from inside a physics step or its contact handlers");
        return;
    }
    m_stepping = true;
    const Vec2 gravity = m_engine.GetScene().GetGravity();
    if (const b2Vec2 current = m_world.GetGravity(); current.x != gravity.x || current.y != gravity.y)
    {
        m_world.SetGravity({gravity.x, gravity.y});
        // Box2D leaves sleeping bodies asleep; a new gravity must move them.
        for (const auto &body : m_bodies)
        {
            if (body->body->GetType() != b2_staticBody)
            {
                body->body->SetAwake(true);
            }
        }
    }
    // Nothing moved since the last step wrote its placements: an asleep body stays as it is.
    const bool checkMoves = Node::LatestPlacementStamp() != m_stampAfterStep;
    for (std::size_t i = 0; i < m_hot.size(); ++i)
    {
        HotBody &hot = m_hot[i];
        hot.awakeBeforeStep = (checkMoves || hot.body->IsAwake()) && SyncIn(*m_bodies[i], dt, checkMoves);
    }

    m_listener.begun.clear();
    m_listener.begins.clear();
    m_world.Step(dt, kVelocityIterations, kPositionIterations);
    m_awake.clear();

    const std::uint64_t beforeWrites = Node::LatestPlacementStamp();
    for (std::size_t i = 0; i < m_hot.size(); ++i)
    {
        const HotBody &hot = m_hot[i];
        if (hot.awakeBeforeStep || hot.body->IsAwake())
        {
            SyncOut(*m_bodies[i], hot.awakeBeforeStep);
        }
    }
    // A written node may carry other bodies' nodes below it: only a step that wrote nothing lets the
    // next one skip the move checks (0: check).
    m_stampAfterStep = Node::LatestPlacementStamp() == beforeWrites ? beforeWrites : 0;
    CollectStays();

    // Handlers may add or remove bodies and contacts: deliver from copies, by handle.
    m_delivering.swap(m_listener.begins);
    m_listener.begun.clear();
    Deliver(m_delivering, true);
    m_delivering.swap(m_stays);
    Deliver(m_delivering, false);
    m_delivering.clear();
    m_stepping = false;
}

bool PhysicsWorld::SyncIn(PhysicsBody &entry, float dt, bool checkMoves)
{
    b2Body &body = *entry.body;
    if (!body.IsEnabled())
    {
        return false;
    }
    Node &node = *entry.nodeAddress;
    if (!entry.synced || (checkMoves && MayHaveMoved(node, entry.placementSeen)))
    {
        TeleportIfMoved(entry, node);
    }
    // Asleep (MovePosition wakes the body): nothing below applies until something wakes it.
    const bool awake = body.IsAwake();
    Rigidbody2D *rigidbody = entry.rigidbody;
    if (!awake || rigidbody == nullptr)
    {
        return awake;
    }

    const RigidbodyConstraints2D constraints = rigidbody->m_constraints;
    const bool freezeX = HasConstraints(constraints, RigidbodyConstraints2D::FreezePositionX);
    const bool freezeY = HasConstraints(constraints, RigidbodyConstraints2D::FreezePositionY);
    if (freezeX || freezeY)
    {
        b2Vec2 velocity = body.GetLinearVelocity();
        if ((freezeX && velocity.x != 0.0f) || (freezeY && velocity.y != 0.0f))
        {
            velocity.x = freezeX ? 0.0f : velocity.x;
            velocity.y = freezeY ? 0.0f : velocity.y;
            body.SetLinearVelocity(velocity);
        }
        if (body.GetType() == b2_dynamicBody && body.IsAwake())
        {
            // Cancel gravity along the frozen axes so that a frozen body rests and can sleep.
            const b2Vec2 g = body.GetGravityScale() * m_world.GetGravity();
            const b2Vec2 counter{freezeX ? -g.x * body.GetMass() : 0.0f, freezeY ? -g.y * body.GetMass() : 0.0f};
            if (counter.x != 0.0f || counter.y != 0.0f)
            {
                body.ApplyForceToCenter(counter, false);
            }
        }
    }
    if (body.GetType() == b2_dynamicBody && body.IsAwake())
    {
        const float reach = kBulletTravel * entry.smallestExtent / dt;
        const b2Vec2 v = body.GetLinearVelocity();
        const bool fast = entry.smallestExtent <= 0.0f || b2Dot(v, v) > reach * reach;
        if (body.IsBullet() != fast)
        {
            body.SetBullet(fast);
        }
    }
    if (rigidbody->m_moveTarget)
    {
        rigidbody->m_velocityBeforeMove = FromB2(body.GetLinearVelocity());
        const b2Vec2 delta = ToB2(*rigidbody->m_moveTarget) - body.GetPosition();
        body.SetLinearVelocity((1.0f / dt) * delta);
        body.SetAwake(true);
    }
    return true;
}

void PhysicsWorld::TeleportIfMoved(PhysicsBody &entry, Node &node)
{
    b2Body &body = *entry.body;
    const Vec3 position = node.GetPosition();
    const float angle = node.GetWorldAngle();
    entry.syncedZ = position.z;
    entry.placementSeen = Node::LatestPlacementStamp();
    if (entry.synced && position.XY() == entry.syncedPosition && angle == entry.syncedAngle)
    {
        return;
    }
    // Game code moved the node (or an ancestor): the body follows at once.
    body.SetTransform(ToWorld(position.XY()), angle * kDegToRad);
    if (body.GetType() != b2_staticBody)
    {
        body.SetAwake(true);
    }
    entry.syncedPosition = position.XY();
    entry.syncedAngle = angle;
    entry.synced = true;
    entry.writtenPosition = body.GetPosition();
    entry.writtenAngle = body.GetAngle();
    if (entry.rigidbody != nullptr)
    {
        entry.rigidbody->CaptureLock();
    }
}

void PhysicsWorld::SyncOut(PhysicsBody &entry, bool awakeBeforeStep)
{
    b2Body &body = *entry.body;
    if ((!awakeBeforeStep && !body.IsAwake()) || !body.IsEnabled())
    {
        return; // static, disabled or asleep throughout: it has not moved
    }
    if (body.IsAwake())
    {
        m_awake.push_back(&entry);
    }
    if (Rigidbody2D *rigidbody = entry.rigidbody)
    {
        if (rigidbody->m_moveTarget)
        {
            body.SetLinearVelocity(ToB2(rigidbody->m_velocityBeforeMove));
            rigidbody->m_moveTarget.reset();
        }
        const RigidbodyConstraints2D constraints = rigidbody->m_constraints;
        const bool freezeX = HasConstraints(constraints, RigidbodyConstraints2D::FreezePositionX);
        const bool freezeY = HasConstraints(constraints, RigidbodyConstraints2D::FreezePositionY);
        if (freezeX || freezeY)
        {
            // Box2D has no per-axis lock: contacts may have pushed the body, so put it back.
            const b2Vec2 position = body.GetPosition();
            const b2Vec2 locked{freezeX ? rigidbody->m_lockedPosition.x : position.x,
                                freezeY ? rigidbody->m_lockedPosition.y : position.y};
            if (locked.x != position.x || locked.y != position.y)
            {
                body.SetTransform(locked, body.GetAngle());
            }
            b2Vec2 velocity = body.GetLinearVelocity();
            if ((freezeX && velocity.x != 0.0f) || (freezeY && velocity.y != 0.0f))
            {
                body.SetLinearVelocity({freezeX ? 0.0f : velocity.x, freezeY ? 0.0f : velocity.y});
            }
        }
    }
    const b2Vec2 position = body.GetPosition();
    const float angle = body.GetAngle();
    if (position.x == entry.writtenPosition.x && position.y == entry.writtenPosition.y && angle == entry.writtenAngle)
    {
        return; // resting or asleep: the node is where the body is
    }
    Node *node = entry.nodeAddress;
    const Vec2 ui = ToUi(position);
    node->SetPosition({ui.x, ui.y, entry.syncedZ});
    if (angle != entry.writtenAngle)
    {
        Vec3 euler = node->GetLocalEulerAngles();
        euler.z = NormalizeDegrees(angle * kRadToDeg - ParentWorldAngle(*node));
        node->SetLocalEulerAngles(euler);
        entry.syncedAngle = node->GetWorldAngle();
    }
    // Remember what the node answers now, so that only game code's moves count as moves.
    entry.syncedPosition = node->GetPosition().XY();
    entry.writtenPosition = position;
    entry.writtenAngle = angle;
    entry.placementSeen = Node::LatestPlacementStamp();
}

void PhysicsWorld::CollectStays()
{
    m_stays.clear();
    const auto &begun = m_listener.begun;
    // Resting pairs that fell asleep report nothing until something wakes them.
    for (const PhysicsBody *entry : m_awake)
    {
        const b2Body &body = *entry->body;
        for (const b2ContactEdge *edge = body.GetContactList(); edge != nullptr; edge = edge->next)
        {
            b2Contact *contact = edge->contact;
            if (!contact->IsTouching())
            {
                continue;
            }
            if (edge->other->IsAwake() && std::less<const b2Body *>{}(edge->other, &body))
            {
                continue; // reported from the other body's side
            }
            if (std::find(begun.begin(), begun.end(), contact) != begun.end())
            {
                continue; // began this step: the begin event stands for it
            }
            m_stays.push_back({UnpackId(contact->GetFixtureA()->GetUserData().pointer),
                               UnpackId(contact->GetFixtureB()->GetUserData().pointer)});
        }
    }
}

void PhysicsWorld::Deliver(const std::vector<ContactPair> &pairs, bool begin)
{
    for (const ContactPair &pair : pairs)
    {
        DeliverTo(pair.a, pair.b, begin);
        DeliverTo(pair.b, pair.a, begin);
    }
}

void PhysicsWorld::DeliverTo(ObjectId self, ObjectId other, bool begin)
{
    Node *node = ResolveNode(self);
    if (node == nullptr || node->GetContactListeners().empty())
    {
        return; // walls and other nodes nobody listens on
    }
    Node *otherNode = ResolveNode(other);
    for (std::size_t i = 0;; ++i)
    {
        if (node == nullptr || otherNode == nullptr || !node->ActiveInHierarchy() || !otherNode->ActiveInHierarchy())
        {
            return;
        }
        const auto &listeners = node->GetContactListeners();
        if (i >= listeners.size())
        {
            return;
        }
        const Node::ContactListener listener = listeners[i];
        if (listener.component->IsDestroyRequested() || !listener.component->IsEnabled())
        {
            continue;
        }
        if (begin)
        {
            listener.handler->OnContactBegin(*otherNode);
        }
        else
        {
            listener.handler->OnContactStay(*otherNode);
        }
        // Looked up again: a handler may deactivate either node or unload the whole scene.
        node = ResolveNode(self);
        otherNode = ResolveNode(other);
    }
}

PhysicsBody *PhysicsWorld::FindEntry(const Node &node)
{
    for (Rigidbody2D *rigidbody : node.GetComponents<Rigidbody2D>())
    {
        if (rigidbody->m_body != nullptr)
        {
            return rigidbody->m_body;
        }
    }
    for (Collider2D *collider : node.GetComponents<Collider2D>())
    {
        if (collider->m_body != nullptr)
        {
            return collider->m_body;
        }
    }
    return nullptr;
}

b2Body *PhysicsWorld::BodyOf(const Node &node)
{
    PhysicsBody *entry = FindEntry(node);
    return entry != nullptr ? entry->body : nullptr;
}

const std::vector<b2Fixture *> &PhysicsWorld::FixturesOf(const Collider2D &collider)
{
    return collider.m_fixtures->list;
}

PhysicsBody &PhysicsWorld::Acquire(Node &node)
{
    if (PhysicsBody *existing = FindEntry(node))
    {
        return *existing;
    }
    assert(!m_world.IsLocked() && "bodies are never created inside the Box2D step");
    const Vec3 position = node.GetPosition();
    const float angle = node.GetWorldAngle();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToWorld(position.XY());
    def.angle = angle * kDegToRad;
    def.enabled = node.ActiveInHierarchy();
    def.userData.pointer = PackId(node.Id());

    auto entry = std::make_unique<PhysicsBody>();
    entry->node = Ref<Node>(node);
    entry->nodeAddress = &node;
    entry->body = m_world.CreateBody(&def);
    entry->syncedPosition = position.XY();
    entry->syncedAngle = angle;
    entry->syncedZ = position.z;
    entry->synced = true;
    entry->placementSeen = Node::LatestPlacementStamp();
    entry->writtenPosition = entry->body->GetPosition();
    entry->writtenAngle = entry->body->GetAngle();
    entry->index = m_bodies.size();
    PhysicsBody &ref = *entry;
    m_hot.push_back({entry->body, false});
    m_bodies.push_back(std::move(entry));
    return ref;
}

void PhysicsWorld::ReleaseIfUnused(PhysicsBody &entry)
{
    if (entry.rigidbody != nullptr || !entry.colliders.empty())
    {
        return;
    }
    assert(!m_world.IsLocked() && "bodies are never destroyed inside the Box2D step");
    m_world.DestroyBody(entry.body);
    const std::size_t index = entry.index;
    if (index + 1 != m_bodies.size())
    {
        m_bodies[index] = std::move(m_bodies.back());
        m_bodies[index]->index = index;
        m_hot[index] = m_hot.back();
    }
    m_bodies.pop_back(); // frees `entry`
    m_hot.pop_back();
}

void PhysicsWorld::RefreshBody(PhysicsBody &entry)
{
    b2Body &body = *entry.body;
    const Rigidbody2D *rigidbody = entry.rigidbody;
    const b2BodyType type = rigidbody != nullptr ? ToBox2D(rigidbody->m_bodyType) : b2_staticBody;
    if (body.GetType() != type)
    {
        body.SetType(type);
    }
    if (rigidbody != nullptr)
    {
        if (type != b2_dynamicBody)
        {
            body.SetBullet(false);
        }
        const bool fixedRotation = HasConstraints(rigidbody->m_constraints, RigidbodyConstraints2D::FreezeRotation);
        if (body.IsFixedRotation() != fixedRotation)
        {
            body.SetFixedRotation(fixedRotation);
        }
        body.SetGravityScale(rigidbody->m_gravityScale);
        body.SetLinearDamping(rigidbody->m_linearDrag);
        body.SetAngularDamping(rigidbody->m_angularDrag);
    }
    RefreshMass(entry);
    RefreshEnabled(entry);
}

void PhysicsWorld::RefreshEnabled(PhysicsBody &entry)
{
    const Node *node = entry.node.Get();
    const Rigidbody2D *rigidbody = entry.rigidbody;
    const bool enabled = node != nullptr && node->ActiveInHierarchy() &&
                         (rigidbody == nullptr || (rigidbody->IsEnabled() && rigidbody->m_simulated));
    if (entry.body->IsEnabled() != enabled)
    {
        assert(!m_world.IsLocked() && "bodies are never enabled or disabled inside the Box2D step");
        entry.body->SetEnabled(enabled);
    }
}

void PhysicsWorld::RefreshMass(PhysicsBody &entry)
{
    b2Body &body = *entry.body;
    entry.smallestExtent = 0.0f;
    for (const b2Fixture *fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        b2AABB box;
        fixture->GetShape()->ComputeAABB(&box, b2Transform(b2Vec2_zero, b2Rot(0.0f)), 0);
        const b2Vec2 half = box.GetExtents();
        const float extent = std::max(std::min(half.x, half.y), b2_linearSlop);
        entry.smallestExtent = entry.smallestExtent > 0.0f ? std::min(entry.smallestExtent, extent) : extent;
    }
    if (entry.rigidbody == nullptr || body.GetType() != b2_dynamicBody)
    {
        return;
    }
    body.ResetMassData();
    b2MassData data;
    body.GetMassData(&data);
    const float mass = entry.rigidbody->m_mass;
    if (data.mass > 0.0f)
    {
        const float centreSq = b2Dot(data.center, data.center);
        const float inertiaAtCentre = data.I - data.mass * centreSq;
        data.I = inertiaAtCentre * (mass / data.mass) + mass * centreSq;
    }
    else
    {
        data.center.SetZero();
        data.I = 0.0f;
    }
    data.mass = mass;
    body.SetMassData(&data);
}

} // namespace engine
