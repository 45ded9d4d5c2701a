/*
 * Turns a list of points in UI units into separate edge shapes in world units, one for each pair
 * of neighbouring points. The list comes from SetPoints, which rebuilds at once, or from a
 * template, which replaces it only when every entry is valid.
 */
#include "engine/physics/EdgeCollider2D.h"

#include "engine/Log.h"
#include "engine/TemplateReader.h"

#include <cmath>

namespace engine
{

void EdgeCollider2D::SetPoints(std::vector<Vec2> points)
{
    m_points = std::move(points);
    Rebuild();
}

void EdgeCollider2D::Deserialize(TemplateReader &reader)
{
    Collider2D::Deserialize(reader);
    if (!reader.Has("points"))
    {
        return;
    }
    const nlohmann::json &list = reader.Json()["points"];
    // Gathered aside so that one bad entry leaves the current points untouched.
    std::vector<Vec2> points;
    bool wellFormed = list.is_array();
    for (std::size_t i = 0; wellFormed && i < list.size(); ++i)
    {
        const nlohmann::json &point = list[i];
        wellFormed = point.is_array() && point.size() == 2 && point[0].is_number() && point[1].is_number();
        if (wellFormed)
        {
            points.push_back({point[0].get<float>(), point[1].get<float>()});
        }
    }
    if (!wellFormed)
    {
        Log::Warning(reader.TemplatePath() + ": EdgeCollider2D \"points\" should be a list of [x, y]");
        return;
    }
    m_points = std::move(points);
}

std::vector<Collider2D::Shape> EdgeCollider2D::Shapes(ShapeScale scale) const
{
    // One two-sided edge per segment (Box2D's chains are one-sided).
    std::vector<Shape> shapes;
    const Vec2 offset = GetOffset();
    // Starting at 1 pairs each point with the one before it, so an empty list or a single point
    // gives no edges.
    for (std::size_t i = 1; i < m_points.size(); ++i)
    {
        Shape shape;
        shape.kind = Shape::Kind::Edge;
        shape.from = {(m_points[i - 1].x + offset.x) * scale.x, (m_points[i - 1].y + offset.y) * scale.y};
        shape.to = {(m_points[i].x + offset.x) * scale.x, (m_points[i].y + offset.y) * scale.y};
        const float dx = shape.to.x - shape.from.x;
        const float dy = shape.to.y - shape.from.y;
        // Measured after scaling: points 0.3 apart at scale 0.01 give 0.003, below 0.005, and are
        // skipped. The next segment still starts at this one's end point.
        if (std::sqrt(dx * dx + dy * dy) < kLinearSlop)
        {
            continue;
        }
        shapes.push_back(shape);
    }
    return shapes;
}

} // namespace engine
