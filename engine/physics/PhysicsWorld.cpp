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

float ParentWorldAngle(const Node &node)
{
    return node.GetParent() != nullptr ? node.GetParent()->GetWorldAngle() : 0.0f;
}

// Below this many contacts began in a step, looking through them beats sorting them.
constexpr std::size_t kBegunScanLimit = 16;

// How many pairs (or bodies) ahead of the one at hand the next ones' data is fetched.
constexpr std::ptrdiff_t kFetchAhead = 4;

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
    // A body's user data is its place in the world's lists.
    const PhysicsWorld *world = Find();
    const std::uintptr_t index = body.GetUserData().pointer;
    if (world == nullptr || index >= world->m_steps.size() || world->m_steps[index].body != &body)
    {
        return {};
    }
    return world->m_bodies[index]->node;
}

Ref<Node> PhysicsWorld::NodeOf(b2Fixture &fixture)
{
    return Ref<Node>(ResolveNode(UnpackId(fixture.GetUserData().pointer)));
}

void PhysicsWorld::Listener::BeginContact(b2Contact *contact)
{
    // Only gathered here: Box2D is mid-step and keeps its asserts, so nothing may change it now.
    begun.push_back(contact);
    b2Fixture *a = contact->GetFixtureA();
    b2Fixture *b = contact->GetFixtureB();
    begins.Add({UnpackId(a->GetUserData().pointer), UnpackId(b->GetUserData().pointer),
                static_cast<std::uint32_t>(a->GetBody()->GetUserData().pointer),
                static_cast<std::uint32_t>(b->GetBody()->GetUserData().pointer)});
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
    // No node moved since the last step wrote its placements: an asleep body stays as it is, and
    // an awake one needs no comparing with its node.
    const bool checkMoves = Node::LatestPlacementStamp() != m_stampAfterStep;
    if (checkMoves)
    {
        m_nestedBodies = false; // found again below
    }
    std::size_t awakeBefore = 0;
    for (StepBody &step : m_steps)
    {
        step.awakeBeforeStep = (checkMoves || step.body->IsAwake()) && SyncIn(step, dt, checkMoves);
        awakeBefore += step.awakeBeforeStep ? 1 : 0;
    }

    m_listener.begun.clear();
    m_listener.begins.Clear();
    m_world.Step(dt, kVelocityIterations, kPositionIterations);
    m_awake.clear();
    m_pairsVersion = m_bodiesVersion;

    const std::uint64_t beforeWrites = Node::LatestPlacementStamp();
    // A step with every body asleep wakes none and moves none (Box2D only starts islands from
    // awake bodies), so there is nothing to write back then.
    if (awakeBefore != 0)
    {
        m_parent.Clear();
        for (std::size_t i = 0; i < m_steps.size(); ++i)
        {
            // The nodes a few bodies ahead are fetched meanwhile: writing one touches its placement.
            if (const std::size_t ahead = i + static_cast<std::size_t>(kFetchAhead); ahead < m_steps.size())
            {
                const Node *node = m_steps[ahead].node;
                __builtin_prefetch(&node->m_parent);
                __builtin_prefetch(&node->m_rect);
            }
            const StepBody &step = m_steps[i];
            if (step.awakeBeforeStep || step.body->IsAwake())
            {
                SyncOut(static_cast<std::uint32_t>(i));
            }
        }
    }
    // A written node may carry other bodies' nodes below it: then only a step that wrote nothing
    // lets the next one skip the move checks (0: check).
    const std::uint64_t afterWrites = Node::LatestPlacementStamp();
    m_stampAfterStep = afterWrites == beforeWrites || !m_nestedBodies ? afterWrites : 0;
    CollectStays();

    // Handlers may add or remove bodies and contacts: deliver from copies, by handle.
    m_delivering.swap(m_listener.begins);
    m_listener.begun.clear();
    Deliver(m_delivering, true);
    m_delivering.swap(m_stays);
    Deliver(m_delivering, false);
    m_delivering.Clear();
    m_stepping = false;
}

bool PhysicsWorld::MayHaveMoved(const StepBody &step)
{
    // Only a stamp above the one seen, on the node or an ancestor, can mean that its world
    // placement changed. The whole chain is walked to find bodies below other bodies.
    bool moved = step.node->GetPlacementStamp() > step.placementSeen;
    for (const Node *n = step.node->GetParent(); n != nullptr; n = n->GetParent())
    {
        moved = moved || n->GetPlacementStamp() > step.placementSeen;
        m_nestedBodies = m_nestedBodies || n->m_physicsBody != nullptr;
    }
    return moved;
}

bool PhysicsWorld::SyncIn(StepBody &step, float dt, bool checkMoves)
{
    b2Body &body = *step.body;
    if (!body.IsEnabled())
    {
        return false;
    }
    // Both sides run: the walk also finds nested bodies.
    if ((checkMoves && MayHaveMoved(step)) || !step.synced)
    {
        TeleportIfMoved(step);
    }
    // Asleep (MovePosition wakes the body): nothing below applies until something wakes it.
    const bool awake = body.IsAwake();
    if (!awake || !step.hasRigidbody)
    {
        return awake;
    }

    const bool freezeX = step.freezeX;
    const bool freezeY = step.freezeY;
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
        const float reach = kBulletTravel * step.smallestExtent / dt;
        const b2Vec2 v = body.GetLinearVelocity();
        const bool fast = step.smallestExtent <= 0.0f || b2Dot(v, v) > reach * reach;
        if (body.IsBullet() != fast)
        {
            body.SetBullet(fast);
        }
    }
    if (step.moveTarget)
    {
        Rigidbody2D *rigidbody = step.entry->rigidbody;
        rigidbody->m_velocityBeforeMove = FromB2(body.GetLinearVelocity());
        const b2Vec2 delta = ToB2(*rigidbody->m_moveTarget) - body.GetPosition();
        body.SetLinearVelocity((1.0f / dt) * delta);
        body.SetAwake(true);
    }
    return true;
}

void PhysicsWorld::TeleportIfMoved(StepBody &step)
{
    b2Body &body = *step.body;
    Node &node = *step.node;
    const Vec3 position = node.GetPosition();
    const float angle = node.GetWorldAngle();
    step.syncedZ = position.z;
    step.placementSeen = Node::LatestPlacementStamp();
    if (step.synced && position.XY() == step.syncedPosition && angle == step.syncedAngle)
    {
        return;
    }
    // Game code moved the node (or an ancestor): the body follows at once.
    body.SetTransform(ToWorld(position.XY()), angle * kDegToRad);
    if (body.GetType() != b2_staticBody)
    {
        body.SetAwake(true);
    }
    step.syncedPosition = position.XY();
    step.syncedAngle = angle;
    step.synced = true;
    step.writtenPosition = body.GetPosition();
    step.writtenAngle = body.GetAngle();
    if (step.entry->rigidbody != nullptr)
    {
        step.entry->rigidbody->CaptureLock();
    }
}

void PhysicsWorld::SyncOut(std::uint32_t index)
{
    StepBody &step = m_steps[index];
    b2Body &body = *step.body;
    if ((!step.awakeBeforeStep && !body.IsAwake()) || !body.IsEnabled())
    {
        return; // static, disabled or asleep throughout: it has not moved
    }
    if (body.IsAwake())
    {
        m_awake.push_back(index);
    }
    if (step.hasRigidbody && (step.moveTarget || step.freezeX || step.freezeY))
    {
        Rigidbody2D *rigidbody = step.entry->rigidbody;
        if (step.moveTarget)
        {
            body.SetLinearVelocity(ToB2(rigidbody->m_velocityBeforeMove));
            rigidbody->m_moveTarget.reset();
            step.moveTarget = false;
        }
        const bool freezeX = step.freezeX;
        const bool freezeY = step.freezeY;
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
    if (position.x == step.writtenPosition.x && position.y == step.writtenPosition.y && angle == step.writtenAngle)
    {
        return; // resting or asleep: the node is where the body is
    }
    Node &node = *step.node;
    const Vec2 ui = ToUi(position);
    // With no body below another, writing a body's node moves no other body's parent, so one
    // parent's placement taken apart serves all its children in this write-back.
    const bool placeInParent = !m_nestedBodies;
    if (placeInParent && !m_parent.IsOf(node.GetParent()))
    {
        m_parent.Take(node.GetParent());
    }
    if (placeInParent)
    {
        node.SetPosition({ui.x, ui.y, step.syncedZ}, m_parent);
    }
    else
    {
        node.SetPosition({ui.x, ui.y, step.syncedZ});
    }
    if (angle != step.writtenAngle)
    {
        Vec3 euler = node.GetLocalEulerAngles();
        euler.z = NormalizeDegrees(angle * kRadToDeg - ParentWorldAngle(node));
        node.SetLocalEulerAngles(euler);
        step.syncedAngle = node.GetWorldAngle();
    }
    // Remember what the node answers now, so that only game code's moves count as moves.
    step.syncedPosition = (placeInParent ? node.GetPosition(m_parent) : node.GetPosition()).XY();
    step.writtenPosition = position;
    step.writtenAngle = angle;
    step.placementSeen = Node::LatestPlacementStamp();
}

void PhysicsWorld::CollectStays()
{
    m_stays.Clear();
    const auto &begun = m_listener.begun;
    if (begun.size() > kBegunScanLimit)
    {
        m_begunSorted.assign(begun.begin(), begun.end());
        std::sort(m_begunSorted.begin(), m_begunSorted.end(), std::less<const b2Contact *>{});
    }
    const auto begunThisStep = [&](const b2Contact *contact)
    {
        if (begun.size() > kBegunScanLimit)
        {
            return std::binary_search(m_begunSorted.begin(), m_begunSorted.end(), contact,
                                      std::less<const b2Contact *>{});
        }
        return std::find(begun.begin(), begun.end(), contact) != begun.end();
    };
    // Resting pairs that fell asleep report nothing until something wakes them.
    for (const std::uint32_t index : m_awake)
    {
        const b2Body &body = *m_steps[index].body;
        // A body of one fixture is fixture A of a contact exactly when that fixture is.
        const b2Fixture *sole = body.GetFixtureList();
        sole = sole != nullptr && sole->GetNext() == nullptr ? sole : nullptr;
        for (const b2ContactEdge *edge = body.GetContactList(); edge != nullptr; edge = edge->next)
        {
            b2Contact *contact = edge->contact;
            if (!contact->IsTouching())
            {
                continue;
            }
            if (std::less<const b2Body *>{}(edge->other, &body) && edge->other->IsAwake())
            {
                continue; // reported from the other body's side
            }
            if (begunThisStep(contact))
            {
                continue; // began this step: the begin event stands for it
            }
            const auto other = static_cast<std::uint32_t>(edge->other->GetUserData().pointer);
            const b2Fixture *fixtureA = contact->GetFixtureA();
            if (sole != nullptr ? fixtureA == sole : fixtureA->GetBody() == &body)
            {
                m_stays.Add({m_steps[index].nodeId, m_steps[other].nodeId, index, other});
            }
            else
            {
                m_stays.Add({m_steps[other].nodeId, m_steps[index].nodeId, other, index});
            }
        }
    }
}

void PhysicsWorld::Deliver(const PairList &pairs, bool begin)
{
    // While no body came or went since the pairs were found, their places hold, and what was
    // looked up there holds while the state stamp stands still.
    bool byPlace = m_bodiesVersion == m_pairsVersion;
    std::uint64_t stamp = Object::LatestStateStamp();
    const ContactPair *const end = pairs.end();
    for (const ContactPair *it = pairs.begin(); it != end; ++it)
    {
        const ContactPair &pair = *it;
        // Each call touches its handler's component: fetch those a few pairs ahead meanwhile.
        if (const ContactPair *ahead = it + kFetchAhead; byPlace && ahead < end)
        {
            __builtin_prefetch(m_routes[ahead->bodyA].handler);
            __builtin_prefetch(m_routes[ahead->bodyB].handler);
        }
        for (int side = 0; side < 2; ++side)
        {
            const ObjectId selfId = side == 0 ? pair.a : pair.b;
            const ObjectId otherId = side == 0 ? pair.b : pair.a;
            if (!byPlace)
            {
                DeliverTo(selfId, otherId, begin, 0);
                continue;
            }
            Route &to = m_routes[side == 0 ? pair.bodyA : pair.bodyB];
            if (to.stamp != stamp)
            {
                LookUpRoute(to);
            }
            if (to.hearer != Hearer::One)
            {
                if (to.hearer == Hearer::Many)
                {
                    DeliverTo(selfId, otherId, begin, 0);
                    byPlace = m_bodiesVersion == m_pairsVersion;
                    stamp = Object::LatestStateStamp();
                }
                continue;
            }
            Route &from = m_routes[side == 0 ? pair.bodyB : pair.bodyA];
            if (from.stamp != stamp)
            {
                LookUpRoute(from);
            }
            if (!from.active)
            {
                continue;
            }
            if (begin)
            {
                to.handler->OnContactBegin(*from.node);
            }
            else
            {
                to.handler->OnContactStay(*from.node);
            }
            if (Object::LatestStateStamp() != stamp || m_bodiesVersion != m_pairsVersion)
            {
                DeliverTo(selfId, otherId, begin, 1); // the handler changed who hears: go on by handle
                byPlace = m_bodiesVersion == m_pairsVersion;
                stamp = Object::LatestStateStamp();
            }
        }
    }
}

void PhysicsWorld::LookUpRoute(Route &route)
{
    route.stamp = Object::LatestStateStamp();
    route.active = route.node->ActiveInHierarchy();
    const auto &listeners = route.node->GetContactListeners();
    route.hearer = Hearer::Nobody;
    route.handler = nullptr;
    if (!route.active || listeners.empty())
    {
        return;
    }
    if (listeners.size() > 1)
    {
        route.hearer = Hearer::Many;
        return;
    }
    const Node::ContactListener &only = listeners.front();
    if (!only.component->IsDestroyRequested() && only.component->IsEnabled())
    {
        route.hearer = Hearer::One;
        route.handler = only.handler;
    }
}

void PhysicsWorld::DeliverTo(ObjectId self, ObjectId other, bool begin, std::size_t first)
{
    Node *node = ResolveNode(self);
    if (node == nullptr || node->GetContactListeners().empty())
    {
        return; // walls and other nodes nobody listens on
    }
    Node *otherNode = ResolveNode(other);
    for (std::size_t i = first;; ++i)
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
    return node.m_physicsBody;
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
    def.userData.pointer = m_bodies.size();

    auto entry = std::make_unique<PhysicsBody>();
    entry->node = Ref<Node>(node);
    entry->body = m_world.CreateBody(&def);
    entry->fixtureUserData = PackId(node.Id());
    entry->index = m_bodies.size();
    StepBody step;
    step.body = entry->body;
    step.node = &node;
    step.nodeId = node.Id();
    step.entry = entry.get();
    step.syncedPosition = position.XY();
    step.syncedAngle = angle;
    step.syncedZ = position.z;
    step.synced = true;
    step.placementSeen = Node::LatestPlacementStamp();
    step.writtenPosition = entry->body->GetPosition();
    step.writtenAngle = entry->body->GetAngle();
    PhysicsBody &ref = *entry;
    node.m_physicsBody = &ref;
    m_steps.push_back(step);
    Route route;
    route.node = &node;
    m_routes.push_back(route);
    m_bodies.push_back(std::move(entry));
    ++m_bodiesVersion;
    CheckAllAtNextStep();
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
    if (Node *node = m_steps[entry.index].node; node->m_physicsBody == &entry)
    {
        node->m_physicsBody = nullptr;
    }
    const std::size_t index = entry.index;
    if (index + 1 != m_bodies.size())
    {
        m_bodies[index] = std::move(m_bodies.back());
        m_bodies[index]->index = index;
        m_steps[index] = m_steps.back();
        m_routes[index] = m_routes.back();
        m_steps[index].body->GetUserData().pointer = index;
    }
    m_bodies.pop_back(); // frees `entry`
    m_steps.pop_back();
    m_routes.pop_back();
    ++m_bodiesVersion;
    CheckAllAtNextStep();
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
    StepBody &step = m_steps[entry.index];
    step.hasRigidbody = rigidbody != nullptr;
    step.freezeX =
        rigidbody != nullptr && HasConstraints(rigidbody->m_constraints, RigidbodyConstraints2D::FreezePositionX);
    step.freezeY =
        rigidbody != nullptr && HasConstraints(rigidbody->m_constraints, RigidbodyConstraints2D::FreezePositionY);
    RefreshMoveTarget(entry);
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
        CheckAllAtNextStep(); // a body disabled meanwhile was not compared with its node
    }
}

void PhysicsWorld::RefreshMoveTarget(PhysicsBody &entry)
{
    m_steps[entry.index].moveTarget = entry.rigidbody != nullptr && entry.rigidbody->m_moveTarget.has_value();
}

void PhysicsWorld::RefreshMass(PhysicsBody &entry)
{
    b2Body &body = *entry.body;
    float &smallestExtent = m_steps[entry.index].smallestExtent;
    smallestExtent = 0.0f;
    for (const b2Fixture *fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        b2AABB box;
        fixture->GetShape()->ComputeAABB(&box, b2Transform(b2Vec2_zero, b2Rot(0.0f)), 0);
        const b2Vec2 half = box.GetExtents();
        const float extent = std::max(std::min(half.x, half.y), b2_linearSlop);
        smallestExtent = smallestExtent > 0.0f ? std::min(smallestExtent, extent) : extent;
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
