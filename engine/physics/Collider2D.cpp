/*
 * Keeps a node's Box2D fixtures in step with the collider's settings. Awake joins the body shared
 * by the node, enabling creates the fixtures from the subclass's Shapes, disabling destroys them,
 * and OnDestroy leaves the body. Trigger, friction and bounciness are written straight to live
 * fixtures, while geometry changes go through Rebuild. Whenever fixtures come, go or are resized,
 * the world's RefreshMass must follow, because Box2D derives mass from them.
 */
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

Collider2D::Collider2D() : m_fixtures(std::make_unique<ColliderFixtures>())
{
    // Ties the header's constant to Box2D's own, so the header needs no Box2D include.
    static_assert(kLinearSlop == b2_linearSlop);
}

// Defined here because the unique_ptr needs the complete ColliderFixtures to delete it.
Collider2D::~Collider2D() = default;

void Collider2D::SetOffset(Vec2 offset)
{
    m_offset = offset;
    Rebuild();
}

void Collider2D::SetTrigger(bool trigger)
{
    m_isTrigger = trigger;
    for (b2Fixture *fixture : m_fixtures->list)
    {
        fixture->SetSensor(trigger);
    }
}

void Collider2D::SetFriction(float friction)
{
    m_friction = std::max(friction, 0.0f);
    for (b2Fixture *fixture : m_fixtures->list)
    {
        fixture->SetFriction(m_friction);
    }
}

void Collider2D::SetBounciness(float bounciness)
{
    m_bounciness = std::clamp(bounciness, 0.0f, 1.0f);
    for (b2Fixture *fixture : m_fixtures->list)
    {
        fixture->SetRestitution(m_bounciness);
    }
}

Rigidbody2D *Collider2D::GetAttachedRigidbody() const
{
    // Before Awake and after OnDestroy there is no body to ask, so the node's components are
    // searched instead.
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
    if (m_body != nullptr && !m_fixtures->list.empty() && UpdateInPlace(Shapes(CurrentScale())))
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
    // The order matters: CreateAll does nothing while the fixture list still has entries.
    DestroyAll();
    CreateAll();
}

Collider2D::ShapeScale Collider2D::CurrentScale() const
{
    const Vec3 lossy = GetNode().GetLossyScale();
    return {lossy.x / PhysicsWorld::kUiUnitsPerWorldUnit, lossy.y / PhysicsWorld::kUiUnitsPerWorldUnit};
}

bool Collider2D::UpdateInPlace(const std::vector<Shape> &shapes)
{
    const std::vector<b2Fixture *> &fixtures = m_fixtures->list;
    if (shapes.size() != fixtures.size())
    {
        return false;
    }
    // Everything is checked before anything is written, so a false return leaves the fixtures as
    // they were for Rebuild to replace.
    for (std::size_t i = 0; i < shapes.size(); ++i)
    {
        if (shapes[i].kind != Shape::Kind::Circle || fixtures[i]->GetType() != b2Shape::e_circle)
        {
            return false;
        }
    }
    for (std::size_t i = 0; i < shapes.size(); ++i)
    {
        auto &circle = static_cast<b2CircleShape &>(*fixtures[i]->GetShape());
        circle.m_radius = shapes[i].radius;
        circle.m_p = ToB2(shapes[i].center);
    }
    return true;
}

void Collider2D::CreateAll()
{
    // Setters may call this through Rebuild on a collider that is disabled or not yet awake.
    // Nothing is made then; OnEnable later builds from the stored settings.
    if (m_body == nullptr || !IsActiveAndEnabled() || IsDestroyRequested() || !m_fixtures->list.empty())
    {
        return;
    }
    b2FixtureDef def;
    def.friction = m_friction;
    def.restitution = m_bounciness;
    def.isSensor = m_isTrigger;
    // Density only shapes the inertia: a Rigidbody2D sets the mass itself.
    def.density = 1.0f;
    def.userData.pointer = m_body->fixtureUserData;
    b2Body &body = *m_body->body;
    for (const Shape &shape : Shapes(CurrentScale()))
    {
        // Locals are enough here, since CreateFixture clones the shape it is given.
        b2CircleShape circle;
        b2PolygonShape box;
        b2EdgeShape edge;
        // Set again for each shape because an edge leaves the shared definition at zero.
        def.density = 1.0f;
        switch (shape.kind)
        {
        case Shape::Kind::Circle:
            circle.m_radius = shape.radius;
            circle.m_p = ToB2(shape.center);
            def.shape = &circle;
            break;
        case Shape::Kind::Box:
            box.SetAsBox(shape.halfSize.x, shape.halfSize.y, ToB2(shape.center), 0.0f);
            def.shape = &box;
            break;
        case Shape::Kind::Edge:
            edge.SetTwoSided(ToB2(shape.from), ToB2(shape.to));
            def.shape = &edge;
            def.density = 0.0f; // no area, so no mass
            break;
        }
        m_fixtures->list.push_back(body.CreateFixture(&def));
    }
    PhysicsWorld::Find()->RefreshMass(*m_body);
}

void Collider2D::DestroyAll()
{
    if (m_body == nullptr || m_fixtures->list.empty())
    {
        return;
    }
    for (b2Fixture *fixture : m_fixtures->list)
    {
        m_body->body->DestroyFixture(fixture);
    }
    m_fixtures->list.clear();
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
    // Fixtures go while m_body is still set, as DestroyAll needs it. The collider then leaves the
    // body's list before ReleaseIfUnused, which keeps a body that still has colliders. That call
    // may free `body`, so nothing may use it afterwards.
    DestroyAll();
    PhysicsBody &body = *m_body;
    m_body = nullptr;
    std::erase(body.colliders, this);
    PhysicsWorld::Find()->ReleaseIfUnused(body);
}

} // namespace engine
