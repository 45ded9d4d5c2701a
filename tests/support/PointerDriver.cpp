/*
 * Turns gestures into input events, with one engine frame after each. Every single-event method
 * injects into the engine's EventSystem and then calls Frame(). Click and Drag are built from
 * those methods, so a click takes two frames and a drag takes `steps` + 2. The pointer id goes
 * with pointer events only, not with text or keys.
 */
#include "support/PointerDriver.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/Screen.h"

namespace testing_support
{

PointerDriver::PointerDriver(engine::Engine &engine, int pointerId, double frameSeconds)
    : m_engine(engine), m_pointerId(pointerId), m_frameSeconds(frameSeconds)
{
    m_engine.GetService<engine::EventSystem>();
}

void PointerDriver::Frame()
{
    m_engine.StepFrames(1, m_frameSeconds);
}

void PointerDriver::Down(engine::Vec2 point, engine::PointerButton button)
{
    m_engine.GetService<engine::EventSystem>().InjectPointerDown(point, button, m_pointerId);
    Frame();
}

void PointerDriver::Move(engine::Vec2 point)
{
    m_engine.GetService<engine::EventSystem>().InjectPointerMove(point, m_pointerId);
    Frame();
}

void PointerDriver::Up(engine::Vec2 point, engine::PointerButton button)
{
    m_engine.GetService<engine::EventSystem>().InjectPointerUp(point, button, m_pointerId);
    Frame();
}

void PointerDriver::Click(engine::Vec2 point, engine::PointerButton button)
{
    Down(point, button);
    Up(point, button);
}

void PointerDriver::Drag(engine::Vec2 from, engine::Vec2 to, int steps)
{
    Down(from);
    // Counts from 1 because Down already stands at `from`. With 5 steps t runs 0.2, 0.4 up to 1.0,
    // so the last move lands on `to` before the release.
    for (int i = 1; i <= steps; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        Move(from + (to - from) * t);
    }
    Up(to);
}

void PointerDriver::Type(const std::string &text)
{
    m_engine.GetService<engine::EventSystem>().InjectText(text);
    Frame();
}

void PointerDriver::Key(engine::InputKey key)
{
    m_engine.GetService<engine::EventSystem>().InjectKey(key);
    Frame();
}

engine::Vec2 PointerDriver::ScreenPointOf(const engine::Node &node)
{
    const engine::Vec2 min = node.GetRectMin();
    const engine::Vec2 size = node.GetRectSize();
    // The rectangle is in the node's own space, so its centre passes through the node's transform
    // before the change to pixels.
    return engine::Screen::CanvasToScreen(node.LocalToWorld(min + size * 0.5f));
}

} // namespace testing_support
