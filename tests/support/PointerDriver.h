#pragma once

#include "engine/Math.h"
#include "engine/input/EventSystem.h"

#include <string>

namespace engine
{
class Engine;
class Node;
} // namespace engine

namespace testing_support
{

/// Drives the event system as a finger or the mouse would, one frame between events, so that each
/// event is handled in the Input stage of its own frame. Points are screen pixels (headless: 1080 × 1920).
class PointerDriver
{
  public:
    explicit PointerDriver(engine::Engine &engine, int pointerId = engine::EventSystem::kMousePointerId,
                           double frameSeconds = 1.0 / 60.0);

    void Down(engine::Vec2 point, engine::PointerButton button = engine::PointerButton::Left);
    void Move(engine::Vec2 point);
    void Up(engine::Vec2 point, engine::PointerButton button = engine::PointerButton::Left);
    /// Down and up at the same point.
    void Click(engine::Vec2 point, engine::PointerButton button = engine::PointerButton::Left);
    /// Down at `from`, `steps` moves to `to` along a line, up at `to`.
    void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 5);
    /// Types text into the selected object.
    void Type(const std::string &text);
    void Key(engine::InputKey key);

    /// The screen point at the centre of a UI node's rectangle.
    static engine::Vec2 ScreenPointOf(const engine::Node &node);

  private:
    void Frame();

    engine::Engine &m_engine;
    int m_pointerId;
    double m_frameSeconds;
};

} // namespace testing_support
