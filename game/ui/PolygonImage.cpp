/*
 * Gives an image a polygonal clickable area. The collider reads its points from a template, Awake
 * attaches it to the image's node, and each hit test runs those points through ContainsPoint.
 */
#include "ui/PolygonImage.h"

#include "core/ComponentEx.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/TemplateReader.h"

#include <vector>

// A missing or non-list field leaves the existing points alone. In a valid list, an entry that is
// not exactly two numbers is skipped without a warning.
void PolygonCollider::Deserialize(engine::TemplateReader &reader)
{
    if (!reader.Has("points"))
    {
        return;
    }
    const auto &list = reader.Json()["points"];
    if (!list.is_array())
    {
        engine::Log::Warning("template " + reader.TemplatePath() + ": \"points\" should be a list of [x, y]");
        return;
    }
    points.clear();
    for (const auto &point : list)
    {
        if (point.is_array() && point.size() == 2 && point[0].is_number() && point[1].is_number())
        {
            points.push_back({point[0].get<float>(), point[1].get<float>()});
        }
    }
}

void PolygonImage::Awake()
{
    engine::Image::Awake();
    mCollider = &ComponentEx::GetOrAddComponent<PolygonCollider>(GetNode());
}

bool PolygonImage::IsRaycastLocationValid(engine::Vec2 worldPoint) const
{
    // Without a live collider the image cannot be clicked.
    const PolygonCollider *collider = mCollider.Get();
    return collider != nullptr && ContainsPoint(collider->points, worldPoint);
}

bool PolygonImage::ContainsPoint(std::span<const engine::Vec2> polyPoints, engine::Vec2 p) const
{
    if (polyPoints.empty())
    {
        return false;
    }
    const engine::Vec2 offset = GetNode().GetPosition().XY();
    std::vector<engine::Vec2> poly;
    poly.reserve(polyPoints.size());
    for (const engine::Vec2 &v : polyPoints)
    {
        poly.push_back(v + offset);
    }
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    {
        const engine::Vec2 a = poly[i];
        const engine::Vec2 b = poly[j];
        // One end is inclusive and the other exclusive, so a vertex shared by two edges is not
        // counted twice. Horizontal edges never span, which also keeps the division below from
        // dividing by zero.
        const bool spans = (a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y);
        // Counts edges to the right of p. For the square (0,0), (2,0), (2,2), (0,2) and p = (1,1),
        // only the edge at x = 2 qualifies, so inside flips once to true.
        if (spans && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
        {
            inside = !inside;
        }
    }
    return inside;
}
