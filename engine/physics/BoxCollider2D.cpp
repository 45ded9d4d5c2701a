/*
 * Turns a width and height in UI units into one box shape in world units, or none when the scaled
 * box is too thin.
 */
#include "engine/physics/BoxCollider2D.h"

#include "engine/Log.h"
#include "engine/TemplateReader.h"

#include <cmath>

namespace engine
{

void BoxCollider2D::SetSize(Vec2 size)
{
    m_size = size;
    Rebuild();
}

void BoxCollider2D::Deserialize(TemplateReader &reader)
{
    Collider2D::Deserialize(reader);
    reader.Read("size", m_size);
}

std::vector<Collider2D::Shape> BoxCollider2D::Shapes(ShapeScale scale) const
{
    // A mirrored node has a negative scale, so the extents drop the sign while the centre keeps
    // it. Width 0.9 at scale 0.01 gives 0.0045, under the 0.005 limit.
    const float halfWidth = std::abs(m_size.x * scale.x) * 0.5f;
    const float halfHeight = std::abs(m_size.y * scale.y) * 0.5f;
    // The physics asserts on polygons without area.
    if (halfWidth < kLinearSlop || halfHeight < kLinearSlop)
    {
        Log::Warning("BoxCollider2D on \"" + GetName() + "\" is too thin to collide; it has no shape");
        return {};
    }
    Shape shape;
    shape.kind = Shape::Kind::Box;
    shape.halfSize = {halfWidth, halfHeight};
    shape.center = {GetOffset().x * scale.x, GetOffset().y * scale.y};
    return {shape};
}

} // namespace engine
