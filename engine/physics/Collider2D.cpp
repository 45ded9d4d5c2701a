#include "engine/physics/Collider2D.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/TemplateReader.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

namespace engine
{

void Collider2D::SetOffset(Vec2 offset)
{
    m_offset = offset;
    Rebuild();
}

void Collider2D::SetTrigger(bool trigger)
{
    m_isTrigger = trigger;
    for (b2Fixture *fixture : m_fixtures)
    {
        fixture->SetSensor(trigger);
    }
}

void Collider2D::SetFriction(float friction)
{
    m_friction = std::max(friction, 0.0f);
    for (b2Fixture *fixture : m_fixtures)
    {
        fixture->SetFriction(m_friction);
    }
}

void Collider2D::SetBounciness(float bounciness)
{
    m_bounciness = std::clamp(bounciness, 0.0f, 1.0f);
    for (b2Fixture *fixture : m_fixtures)
    {
        fixture->SetRestitution(m_bounciness);
    }
}

Rigidbody2D *Collider2D::GetAttachedRigidbody() const
{
    if (m_body != nullptr)
    {
        return m_body->rigidbody;
    }
    return GetNode().GetComponent<Rigidbody2D>();
}

void Collider2D::Deserialize(TemplateReader &reader)
{
    reader.Read("offset", m_offset);
    reader.Read("isTrigger", m_isTrigger);
    reader.Read("friction", m_friction);
    reader.Read("bounciness", m_bounciness);
}

void Collider2D::Rebuild()
{
    if (m_body != nullptr && !m_fixtures.empty() && UpdateFixtures(m_fixtures, CurrentScale()))
    {
        b2Body &body = *m_body->body;
        PhysicsWorld::Find()->RefreshMass(*m_body);
        // Re-synchronise the broad-phase boxes with the new shapes, and let the body feel them.
        body.SetTransform(body.GetPosition(), body.GetAngle());
        if (body.GetType() != b2_staticBody)
        {
            body.SetAwake(true);
        }
        return;
    }
    DestroyAll();
    CreateAll();
}

Collider2D::ShapeScale Collider2D::CurrentScale() const
{
    const Vec3 lossy = GetNode().GetLossyScale();
    return {lossy.x / PhysicsWorld::kUiUnitsPerWorldUnit, lossy.y / PhysicsWorld::kUiUnitsPerWorldUnit};
}

void Collider2D::AddFixture(b2Body &body, b2FixtureDef &def, const b2Shape &shape)
{
    def.shape = &shape;
    m_fixtures.push_back(body.CreateFixture(&def));
}

void Collider2D::CreateAll()
{
    if (m_body == nullptr || !IsActiveAndEnabled() || IsDestroyRequested() || !m_fixtures.empty())
    {
        return;
    }
    b2FixtureDef def;
    def.friction = m_friction;
    def.restitution = m_bounciness;
    def.isSensor = m_isTrigger;
    // Density only shapes the inertia: a Rigidbody2D sets the mass itself.
    def.density = 1.0f;
    def.userData.pointer = m_body->body->GetUserData().pointer;
    CreateFixtures(*m_body->body, def, CurrentScale());
    PhysicsWorld::Find()->RefreshMass(*m_body);
}

void Collider2D::DestroyAll()
{
    if (m_body == nullptr || m_fixtures.empty())
    {
        return;
    }
    for (b2Fixture *fixture : m_fixtures)
    {
        m_body->body->DestroyFixture(fixture);
    }
    m_fixtures.clear();
    PhysicsWorld::Find()->RefreshMass(*m_body);
}

void Collider2D::Awake()
{
    PhysicsWorld &world = Engine::Get().GetService<PhysicsWorld>();
    m_body = &world.Acquire(GetNode());
    m_body->colliders.push_back(this);
}

void Collider2D::OnEnable()
{
    CreateAll();
}

void Collider2D::OnDisable()
{
    DestroyAll();
}

void Collider2D::OnDestroy()
{
    if (m_body == nullptr)
    {
        return;
    }
    DestroyAll();
    PhysicsBody &body = *m_body;
    m_body = nullptr;
    std::erase(body.colliders, this);
    PhysicsWorld::Find()->ReleaseIfUnused(body);
}

} // namespace engine
