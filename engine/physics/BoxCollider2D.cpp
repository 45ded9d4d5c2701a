#include "engine/physics/BoxCollider2D.h"

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/TemplateReader.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(engine::BoxCollider2D, "BoxCollider2D")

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

void BoxCollider2D::CreateFixtures(b2Body &body, b2FixtureDef &def, ShapeScale scale)
{
    const float halfWidth = std::abs(m_size.x * scale.x) * 0.5f;
    const float halfHeight = std::abs(m_size.y * scale.y) * 0.5f;
    // Box2D asserts on polygons without area.
    if (halfWidth < b2_linearSlop || halfHeight < b2_linearSlop)
    {
        Log::Warning("BoxCollider2D on \"" + GetName() + "\" is too thin to collide; it has no shape");
        return;
    }
    b2PolygonShape shape;
    shape.SetAsBox(halfWidth, halfHeight, {GetOffset().x * scale.x, GetOffset().y * scale.y}, 0.0f);
    AddFixture(body, def, shape);
}

} // namespace engine
