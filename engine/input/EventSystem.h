#pragma once

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SdlEvents.h"
#include "engine/input/EventHandlers.h"
#include "engine/input/PointerEventData.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine
{

class Node;

/// Turns mouse and touch into pointer events on the UI.
///
/// Raw events (from SDL or injected by tests) are queued as they arrive and handled in the Input stage
/// of the next frame. Each press, move and release is raycast to the topmost target (UiRaycaster) and
/// sent to the nearest node above the hit whose components implement the matching handler interface:
/// enter/exit, down, up, click (button, click count), begin drag / drag / end drag, select/deselect.
/// Typed text goes to the selected node's ITextInputHandler components.
class EventSystem : public EngineService
{
  public:
    static constexpr int kMousePointerId = -1;
    /// Screen pixels a press must move before it becomes a drag.
    static constexpr float kDragThreshold = 10.0f;
    /// Real seconds within which a press on the same target counts as the next click of a multi-click.
    static constexpr double kMultiClickTime = 0.3;

    explicit EventSystem(Engine &engine);
    EventSystem(const EventSystem &) = delete;
    EventSystem &operator=(const EventSystem &) = delete;
    ~EventSystem() override;

    /// The running engine's event system, created on first use.
    static EventSystem &Get();

    // Raw input, by screen point (pixels from the top-left). The mouse is kMousePointerId; a finger
    // (id 0 and up) enters its target on press and leaves it on release.
    void InjectPointerDown(Vec2 screenPoint, PointerButton button = PointerButton::Left,
                           int pointerId = kMousePointerId);
    void InjectPointerMove(Vec2 screenPoint, int pointerId = kMousePointerId);
    void InjectPointerUp(Vec2 screenPoint, PointerButton button = PointerButton::Left, int pointerId = kMousePointerId);
    void InjectText(std::string text);
    void InjectKey(InputKey key);

    /// The node of the topmost raycast target at a screen point, or null.
    Node *Raycast(Vec2 screenPoint) const;

    Node *GetSelectedNode() const
    {
        return m_selected.Get();
    }
    /// Moves the selection: the old node's IDeselectHandler components, then the new node's
    /// ISelectHandler components hear of it. Null clears it.
    void SetSelectedNode(Node *node);

    /// True while a press of `pointerId` is being dragged.
    bool IsDragging(int pointerId = kMousePointerId) const;
    /// Raw events waiting for the next Input stage.
    std::size_t PendingCount() const
    {
        return m_queue.size();
    }

  private:
    enum class RawType
    {
        Down,
        Move,
        Up,
        Text,
        Key,
    };
    struct RawEvent
    {
        RawType type = RawType::Move;
        Vec2 point;
        PointerButton button = PointerButton::Left;
        int pointerId = kMousePointerId;
        InputKey key = InputKey::Backspace;
        std::string text;
    };
    struct Pointer
    {
        PointerEventData data;
        bool pressed = false;
        std::vector<Ref<Node>> hovered; // the entered node and its ancestors, innermost first
    };

    void OnSdlEvent(const SDL_Event &event);
    void Enqueue(RawEvent event);
    void Process();
    void ProcessDown(const RawEvent &event);
    void ProcessMove(const RawEvent &event);
    void ProcessUp(const RawEvent &event);
    void ProcessText(const RawEvent &event);
    Pointer &PointerFor(int pointerId);
    /// Moves the pointer to `point`, raycasts and returns the hit.
    Node *Locate(Pointer &pointer, Vec2 point);
    void UpdateHover(Pointer &pointer, Node *target);
    void ExitAll(Pointer &pointer);

    Engine &m_engine;
    SdlEvents::ListenerId m_sdlListener = 0;
    Engine::StageId m_stage = 0;
    std::vector<RawEvent> m_queue;
    std::map<int, Pointer> m_pointers;
    std::map<std::int64_t, int> m_fingers; // SDL finger id → pointer id
    Ref<Node> m_selected;
    bool m_selecting = false;
};

} // namespace engine
