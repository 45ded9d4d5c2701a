#include "engine/physics/CircleCollider2D.h"

#include "engine/ComponentRegistry.h"
#include "engine/TemplateReader.h"

#include <algorithm>
#include <cmath>

ENGINE_REGISTER_COMPONENT(engine::CircleCollider2D, "CircleCollider2D")

namespace engine
{

void CircleCollider2D::SetRadius(float radius)
{
    m_radius = std::max(radius, 0.0f);
    Rebuild();
}

void CircleCollider2D::Deserialize(TemplateReader &reader)
{
    Collider2D::Deserialize(reader);
    reader.Read("radius", m_radius);
    m_radius = std::max(m_radius, 0.0f);
}

float CircleCollider2D::ScaledRadius(ShapeScale scale) const
{
    return m_radius * std::max(std::abs(scale.x), std::abs(scale.y));
}

bool CircleCollider2D::UpdateFixtures(const std::vector<b2Fixture *> &fixtures, ShapeScale scale)
{
    const float radius = ScaledRadius(scale);
    if (fixtures.size() != 1 || !(radius > 0.0f))
    {
        return false;
    }
    auto &shape = static_cast<b2CircleShape &>(*fixtures[0]->GetShape());
    shape.m_radius = radius;
    shape.m_p = {GetOffset().x * scale.x, GetOffset().y * scale.y};
    return true;
}

void CircleCollider2D::CreateFixtures(b2Body &body, b2FixtureDef &def, ShapeScale scale)
{
    const float radius = ScaledRadius(scale);
    if (!(radius > 0.0f))
    {
        return; // a point touches nothing
    }
    b2CircleShape shape;
    shape.m_radius = radius;
    shape.m_p = {GetOffset().x * scale.x, GetOffset().y * scale.y};
    AddFixture(body, def, shape);
}

} // namespace engine
