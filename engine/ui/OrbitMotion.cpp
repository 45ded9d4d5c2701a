#include "engine/ui/OrbitMotion.h"

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/TemplateReader.h"
#include "engine/Time.h"

#include <cmath>

namespace engine
{

void OrbitMotion::Awake()
{
    // Starting at (300, 50) with radius 100 and angle 0 puts the centre at (200, 50).
    const Vec3 start = GetNode().GetLocalPosition();
    // The node starts on the circle at the start angle, the centre lies a radius away from it.
    m_centerX = start.x - m_radius * std::cos(m_angle * kDegToRad);
    m_centerY = start.y - m_radius * std::sin(m_angle * kDegToRad);
}

void OrbitMotion::Update()
{
    m_angle = NormalizeDegrees(m_angle + m_speed * Time::DeltaTime());
    Place();
}

void OrbitMotion::Place()
{
    // Re-read for z alone, so depth changes made elsewhere survive.
    const Vec3 local = GetNode().GetLocalPosition();
    GetNode().SetLocalPosition({m_centerX + m_radius * std::cos(m_angle * kDegToRad),
                                m_centerY + m_radius * std::sin(m_angle * kDegToRad), local.z});
}

void OrbitMotion::Deserialize(TemplateReader &reader)
{
    reader.Read("radius", m_radius);
    reader.Read("speed", m_speed);
    reader.Read("startAngle", m_angle);
}

} // namespace engine
