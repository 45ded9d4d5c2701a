/*
 * Turns a radius in UI units into one circle in world units, or no shape when the scaled radius is
 * not above zero.
 */
#include "engine/physics/CircleCollider2D.h"

#include "engine/TemplateReader.h"

#include <algorithm>
#include <cmath>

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
    // Read fills the field directly, past the clamp in SetRadius.
    m_radius = std::max(m_radius, 0.0f);
}

std::vector<Collider2D::Shape> CircleCollider2D::Shapes(ShapeScale scale) const
{
    // Radius 50 at scale (0.01, -0.02) gives 1.
    const float radius = m_radius * std::max(std::abs(scale.x), std::abs(scale.y));
    if (!(radius > 0.0f))
    {
        return {}; // a point touches nothing
    }
    Shape shape;
    shape.kind = Shape::Kind::Circle;
    shape.radius = radius;
    shape.center = {GetOffset().x * scale.x, GetOffset().y * scale.y};
    return {shape};
}

} // namespace engine
