/*
 * Keeps a node's rigid body settings in fields and passes them on to a Box2D body shared with the
 * node's colliders. Until Awake acquires that body, setters only store values and getters answer
 * from the fields or the node. Awake then applies what was stored, and later setters write both
 * field and body. OnDestroy gives the body up, which returns the component to the field-only
 * state. Positions cross between UI units and Box2D world units, while velocities and forces go
 * through unscaled.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/TemplateReader.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine
{

namespace
{

// Floor for both SetMass and Deserialize, so a mass of 0 or below is stored as 0.0001 and stays
// positive.
constexpr float kMinimumMass = 1e-4f;

// Folds "no entry" into a null body, so callers need one test for a component that is not awake
// yet, already destroyed, or ignored as a duplicate.
b2Body *B2Body(const PhysicsBody *entry)
{
    return entry != nullptr ? entry->body : nullptr;
}

constexpr std::array<std::pair<std::string_view, RigidbodyConstraints2D>, 6> kConstraintNames{{
    {"None", RigidbodyConstraints2D::None},
    {"FreezePositionX", RigidbodyConstraints2D::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints2D::FreezePositionY},
    {"FreezeRotation", RigidbodyConstraints2D::FreezeRotation},
    {"FreezePosition", RigidbodyConstraints2D::FreezePosition},
    {"FreezeAll", RigidbodyConstraints2D::FreezeAll},
}};

// Called only where m_body is set, and m_body comes from the world that Awake obtained.
PhysicsWorld *World()
{
    return PhysicsWorld::Find();
}

} // namespace

// Matches the exact, case-sensitive name. "None" yields a filled optional holding None, so callers
// must test the optional and not the value to detect an unknown name.
std::optional<RigidbodyConstraints2D> ParseRigidbodyConstraints2D(std::string_view name)
{
    for (const auto &[text, value] : kConstraintNames)
    {
        if (text == name)
        {
            return value;
        }
    }
    return std::nullopt;
}

void Rigidbody2D::SetMass(float mass)
{
    m_mass = std::max(mass, kMinimumMass);
    if (m_body != nullptr)
    {
        World()->RefreshMass(*m_body);
    }
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_gravityScale = scale;
    if (b2Body *body = B2Body(m_body))
    {
        body->SetGravityScale(scale);
        // A resting body given gravity again must fall without waiting for a push.
        body->SetAwake(true);
    }
}

void Rigidbody2D::SetLinearDrag(float drag)
{
    // Negative drag becomes 0; negative damping would make Box2D add speed each step.
    m_linearDrag = std::max(drag, 0.0f);
    if (b2Body *body = B2Body(m_body))
    {
        body->SetLinearDamping(m_linearDrag);
    }
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_angularDrag = std::max(drag, 0.0f);
    if (b2Body *body = B2Body(m_body))
    {
        body->SetAngularDamping(m_angularDrag);
    }
}

Vec2 Rigidbody2D::GetVelocity() const
{
    // The live body is asked first because forces and collisions change its velocity without
    // updating m_velocity.
    if (const b2Body *body = B2Body(m_body))
    {
        const b2Vec2 v = body->GetLinearVelocity();
        return {v.x, v.y};
    }
    return m_velocity;
}

void Rigidbody2D::SetVelocity(Vec2 velocity)
{
    m_velocity = velocity;
    if (b2Body *body = B2Body(m_body))
    {
        body->SetLinearVelocity({velocity.x, velocity.y});
    }
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (const b2Body *body = B2Body(m_body))
    {
        return body->GetAngularVelocity() * kRadToDeg;
    }
    return m_angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    // The field stays in degrees and only the body gets radians: 180 is stored as 180 and set as
    // about 3.14.
    m_angularVelocity = degreesPerSecond;
    if (b2Body *body = B2Body(m_body))
    {
        body->SetAngularVelocity(degreesPerSecond * kDegToRad);
    }
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints)
{
    // Bits outside FreezeAll are dropped.
    m_constraints = constraints & RigidbodyConstraints2D::FreezeAll;
    // The lock is retaken on each call, so a newly frozen axis holds where the body is now, not
    // where an earlier freeze left it.
    CaptureLock();
    if (b2Body *body = B2Body(m_body))
    {
        World()->RefreshBody(*m_body);
        const bool freezeX = HasConstraints(m_constraints, RigidbodyConstraints2D::FreezePositionX);
        const bool freezeY = HasConstraints(m_constraints, RigidbodyConstraints2D::FreezePositionY);
        const b2Vec2 v = body->GetLinearVelocity();
        // Motion along a frozen axis stops at once and the other axis keeps its speed: (3, -5)
        // with only FreezePositionX becomes (0, -5).
        body->SetLinearVelocity({freezeX ? 0.0f : v.x, freezeY ? 0.0f : v.y});
        // Unfreezing must let gravity act at once on a body that slept while frozen.
        if (body->GetType() != b2_staticBody)
        {
            body->SetAwake(true);
        }
    }
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type)
{
    if (m_bodyType == type)
    {
        return;
    }
    m_bodyType = type;
    if (m_body != nullptr)
    {
        World()->RefreshBody(*m_body);
    }
}

void Rigidbody2D::SetKinematic(bool kinematic)
{
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::SetSimulated(bool simulated)
{
    m_simulated = simulated;
    if (m_body != nullptr)
    {
        World()->RefreshEnabled(*m_body);
    }
}

// Ignored unless the body is dynamic and enabled; nothing is queued for later. An impulse changes
// velocity at once by force / mass (10 on mass 2 adds 5), while a force accumulates and acts over
// the next step.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode)
{
    b2Body *body = B2Body(m_body);
    if (body == nullptr || body->GetType() != b2_dynamicBody || !body->IsEnabled())
    {
        return;
    }
    if (mode == ForceMode2D::Impulse)
    {
        body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    }
    else
    {
        body->ApplyForceToCenter({force.x, force.y}, true);
    }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode)
{
    b2Body *body = B2Body(m_body);
    if (body == nullptr || body->GetType() != b2_dynamicBody || !body->IsEnabled())
    {
        return;
    }
    if (mode == ForceMode2D::Impulse)
    {
        body->ApplyAngularImpulse(torque, true);
    }
    else
    {
        body->ApplyTorque(torque, true);
    }
}

// Takes UI units. Without a body the node moves immediately and keeps its z; with one, the move
// waits for the next step, so GetPosition still reports the old place until then.
void Rigidbody2D::MovePosition(Vec2 position)
{
    b2Body *body = B2Body(m_body);
    if (body == nullptr)
    {
        GetNode().SetPosition({position.x, position.y, GetNode().GetPosition().z});
        return;
    }
    // Stored in world units: (250, 100) becomes (2.5, 1).
    m_moveTarget = FromB2(PhysicsWorld::ToWorld(position));
    // The step loop reads a mirrored flag rather than this component, so the world must be told of
    // the new target.
    World()->RefreshMoveTarget(*m_body);
    if (body->GetType() != b2_staticBody)
    {
        body->SetAwake(true);
    }
}

Vec2 Rigidbody2D::GetPosition() const
{
    if (const b2Body *body = B2Body(m_body))
    {
        return PhysicsWorld::ToUi(body->GetPosition());
    }
    return GetNode().GetPosition().XY();
}

bool Rigidbody2D::IsAwake() const
{
    const b2Body *body = B2Body(m_body);
    return body != nullptr && body->IsAwake();
}

void Rigidbody2D::WakeUp()
{
    if (b2Body *body = B2Body(m_body); body != nullptr && body->GetType() != b2_staticBody)
    {
        body->SetAwake(true);
    }
}

// Records the current position in world units, from the body if there is one, else from the node.
void Rigidbody2D::CaptureLock()
{
    if (const b2Body *body = B2Body(m_body))
    {
        m_lockedPosition = FromB2(body->GetPosition());
    }
    else
    {
        m_lockedPosition = FromB2(PhysicsWorld::ToWorld(GetNode().GetPosition().XY()));
    }
}

void Rigidbody2D::Deserialize(TemplateReader &reader)
{
    reader.Read("mass", m_mass);
    m_mass = std::max(m_mass, kMinimumMass);
    reader.Read("gravityScale", m_gravityScale);
    reader.Read("linearDrag", m_linearDrag);
    reader.Read("angularDrag", m_angularDrag);
    reader.Read("velocity", m_velocity);
    reader.Read("angularVelocity", m_angularVelocity);
    reader.Read("simulated", m_simulated);
    bool kinematic = false;
    if (reader.Has("isKinematic"))
    {
        reader.Read("isKinematic", kinematic);
        m_bodyType = kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic;
    }
    // Read after "isKinematic", so it wins when both are present: isKinematic true with bodyType
    // "Static" gives Static. An unknown name keeps the type set so far.
    if (reader.Has("bodyType"))
    {
        std::string type;
        reader.Read("bodyType", type);
        if (type == "Dynamic")
        {
            m_bodyType = RigidbodyType2D::Dynamic;
        }
        else if (type == "Kinematic")
        {
            m_bodyType = RigidbodyType2D::Kinematic;
        }
        else if (type == "Static")
        {
            m_bodyType = RigidbodyType2D::Static;
        }
        else
        {
            Log::Warning(reader.TemplatePath() + ": Rigidbody2D \"bodyType\" \"" + type +
                         "\" is not Dynamic, Kinematic or Static");
        }
    }
    if (reader.Has("constraints"))
    {
        const nlohmann::json &list = reader.Json()["constraints"];
        if (!list.is_array())
        {
            Log::Warning(reader.TemplatePath() + ": Rigidbody2D \"constraints\" should be a list of names");
            return;
        }
        RigidbodyConstraints2D constraints = RigidbodyConstraints2D::None;
        for (const auto &item : list)
        {
            const std::optional<RigidbodyConstraints2D> flag =
                item.is_string() ? ParseRigidbodyConstraints2D(item.get<std::string>()) : std::nullopt;
            if (!flag)
            {
                Log::Warning(reader.TemplatePath() + ": Rigidbody2D constraint " + item.dump() + " is unknown");
                // One bad entry is skipped and the valid names around it still combine.
                continue;
            }
            constraints = constraints | *flag;
        }
        m_constraints = constraints;
    }
}

void Rigidbody2D::Awake()
{
    PhysicsWorld &world = Engine::Get().GetService<PhysicsWorld>();
    PhysicsBody &shared = world.Acquire(GetNode());
    if (shared.rigidbody != nullptr)
    {
        Log::Warning("node \"" + GetName() + "\" has a second Rigidbody2D; it is ignored");
        // m_body stays null, so the duplicate acts as a component without a body and its OnDestroy
        // leaves the first one's body alone.
        return;
    }
    m_body = &shared;
    m_body->rigidbody = this;
    // Must precede the velocities: Acquire creates a static body, and Box2D ignores velocities set
    // on static bodies.
    world.RefreshBody(*m_body);
    b2Body &body = *m_body->body;
    body.SetLinearVelocity({m_velocity.x, m_velocity.y});
    body.SetAngularVelocity(m_angularVelocity * kDegToRad);
    CaptureLock();
}

void Rigidbody2D::OnEnable()
{
    // The same call serves enabling and disabling, since the world works out the state from the
    // node and the simulated flag.
    if (m_body != nullptr)
    {
        World()->RefreshEnabled(*m_body);
    }
}

void Rigidbody2D::OnDisable()
{
    if (m_body != nullptr)
    {
        World()->RefreshEnabled(*m_body);
    }
}

void Rigidbody2D::OnDestroy()
{
    if (m_body == nullptr)
    {
        return;
    }
    PhysicsWorld *world = World();
    const b2Vec2 v = m_body->body->GetLinearVelocity();
    // Saved before RefreshBody makes the body static, which zeroes its velocity.
    m_velocity = {v.x, v.y};
    PhysicsBody &body = *m_body;
    m_body = nullptr;
    // Cleared before the refresh, which would otherwise still apply this component's settings.
    body.rigidbody = nullptr;
    // Colliders left on the node keep a static body, as walls do.
    world->RefreshBody(body);
    // Comes last because it may free the entry when no collider uses it.
    world->ReleaseIfUnused(body);
}

} // namespace engine
