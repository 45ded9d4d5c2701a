#include "engine/ui/Trail.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/TemplateReader.h"
#include "engine/Time.h"

namespace engine
{

void Trail::Clear()
{
    m_points.clear();
}

void Trail::OnEnable()
{
    // Whatever was recorded before the node went away would draw a streak across the screen.
    m_points.clear();
    m_now = Time::GameTime();
    Record();
}

void Trail::LateUpdate()
{
    m_now = Time::GameTime();
    while (!m_points.empty() && m_now - m_points.front().time > m_time)
    {
        m_points.pop_front();
    }
    Record();
}

void Trail::Record()
{
    if (!m_emitting)
    {
        return;
    }
    const Vec2 here = GetNode().GetPosition().XY();
    // The renderer draws the last stretch up to the node itself, so close points add nothing.
    if (m_points.empty() || (here - m_points.back().position).Length() >= m_minVertexDistance)
    {
        m_points.push_back({here, m_now});
    }
}

void Trail::Deserialize(TemplateReader &reader)
{
    reader.ReadSprite("sprite", m_sprite);
    ReadSortingOrder(reader);
    reader.Read("startColor", m_startColor);
    reader.Read("endColor", m_endColor);
    float time = m_time;
    reader.Read("time", time);
    SetTime(time);
    reader.Read("startWidth", m_startWidth);
    reader.Read("endWidth", m_endWidth);
    reader.Read("minVertexDistance", m_minVertexDistance);
    reader.Read("emitting", m_emitting);
}

} // namespace engine
