/*
 * Queues raw pointer, text and key input, then turns it into handler calls once per Input stage.
 * Each pointer id keeps a Pointer record across frames, holding its press, drag, hover and
 * multi-click state; Locate refreshes its position and hit before the down, move and up steps
 * decide who hears what. Text and keys skip the raycast and go to the selected node. Handlers run
 * in the middle of these steps and may change the tree, so nodes kept across handler calls are
 * held as Ref and state is often updated before the call.
 */
#include "engine/input/EventSystem.h"

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/input/UiRaycaster.h"
#include "engine/ui/Screen.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

namespace engine
{

namespace
{

// The handlers on one node. Handlers may change the tree or destroy things, so the targets are
// gathered first and each is looked up again by handle before its call.
template <class Handler, class Call> void Execute(Node *node, Call &&call)
{
    // Callers pass the result of Ref::Get or FindHandler directly, so null is ordinary input and
    // means nobody to tell.
    if (node == nullptr)
    {
        return;
    }
    std::vector<Ref<Component>> targets;
    for (std::size_t i = 0; i < node->ComponentCount(); ++i)
    {
        Component *component = node->GetComponentAt(i);
        if (component->IsActiveAndEnabled() && dynamic_cast<Handler *>(component) != nullptr)
        {
            targets.emplace_back(component);
        }
    }
    for (const Ref<Component> &target : targets)
    {
        Component *component = target.Get();
        // An earlier handler in this loop may have destroyed or disabled this component after it
        // was gathered.
        if (component != nullptr && component->IsActiveAndEnabled())
        {
            call(*dynamic_cast<Handler *>(component));
        }
    }
}

template <class Handler> bool Handles(const Node &node)
{
    for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    {
        Component *component = node.GetComponentAt(i);
        // A disabled handler does not count, so FindHandler carries on to the parent as if it were
        // not there.
        if (component->IsActiveAndEnabled() && dynamic_cast<Handler *>(component) != nullptr)
        {
            return true;
        }
    }
    return false;
}

/// The node at or above `node` that handles `Handler`, as events bubble up.
template <class Handler> Node *FindHandler(Node *node)
{
    for (; node != nullptr; node = node->GetParent())
    {
        if (Handles<Handler>(*node))
        {
            return node;
        }
    }
    return nullptr;
}

bool Contains(const std::vector<Ref<Node>> &list, const Ref<Node> &node)
{
    return std::find(list.begin(), list.end(), node) != list.end();
}

} // namespace

EventSystem::EventSystem(Engine &engine) : m_engine(engine)
{
    // Both callbacks capture this, so the destructor has to withdraw both before the object goes
    // away.
    m_sdlListener = SdlEvents::Subscribe([this](const SDL_Event &event) { OnSdlEvent(event); });
    m_stage = m_engine.AddStage(Stage::Input, [this] { Process(); });
}

EventSystem::~EventSystem()
{
    SdlEvents::Unsubscribe(m_sdlListener);
    m_engine.RemoveStage(m_stage);
}

EventSystem &EventSystem::Get()
{
    return Engine::Get().GetService<EventSystem>();
}

void EventSystem::InjectPointerDown(Vec2 screenPoint, PointerButton button, int pointerId)
{
    // Fields that an event type does not use are filled with placeholders; here that is the key
    // and the text.
    Enqueue({RawType::Down, screenPoint, button, pointerId, InputKey::Backspace, {}});
}

void EventSystem::InjectPointerMove(Vec2 screenPoint, int pointerId)
{
    Enqueue({RawType::Move, screenPoint, PointerButton::Left, pointerId, InputKey::Backspace, {}});
}

void EventSystem::InjectPointerUp(Vec2 screenPoint, PointerButton button, int pointerId)
{
    Enqueue({RawType::Up, screenPoint, button, pointerId, InputKey::Backspace, {}});
}

void EventSystem::InjectText(std::string text)
{
    Enqueue({RawType::Text, {}, PointerButton::Left, kMousePointerId, InputKey::Backspace, std::move(text)});
}

void EventSystem::InjectKey(InputKey key)
{
    Enqueue({RawType::Key, {}, PointerButton::Left, kMousePointerId, key, {}});
}

Node *EventSystem::Raycast(Vec2 screenPoint) const
{
    return UiRaycaster::RaycastTopmost(m_engine.GetScene(), Screen::ScreenToCanvas(screenPoint));
}

bool EventSystem::IsDragging(int pointerId) const
{
    // Looks the pointer up with find, because PointerFor would create a record for an id never
    // seen.
    const auto it = m_pointers.find(pointerId);
    return it != m_pointers.end() && it->second.pressed && it->second.data.dragging;
}

void EventSystem::SetSelectedNode(Node *node)
{
    // Blocks re-entry: a handler called below that selects another node would otherwise start a
    // second change inside the first.
    if (m_selecting)
    {
        Log::Warning("a selection changed while the selection was changing; the second change is ignored");
        return;
    }
    const Ref<Node> target(node);
    if (target == m_selected)
    {
        return;
    }
    m_selecting = true;
    const Ref<Node> previous = m_selected;
    // Stored before the handlers run, so GetSelectedNode already returns the new node inside
    // OnDeselect.
    m_selected = target;
    const auto mouse = m_pointers.find(kMousePointerId);
    // A copy of the mouse's data, even when a finger caused the change, so what handlers write to
    // it does not reach the pointer's own record. Before any mouse event it is default data.
    PointerEventData data = mouse != m_pointers.end() ? mouse->second.data : PointerEventData{};
    Execute<IDeselectHandler>(previous.Get(), [&](IDeselectHandler &h) { h.OnDeselect(data); });
    // Read again through the handle: if a deselect handler destroyed the new node, nobody is
    // called.
    Execute<ISelectHandler>(m_selected.Get(), [&](ISelectHandler &h) { h.OnSelect(data); });
    m_selecting = false;
}

void EventSystem::OnSdlEvent(const SDL_Event &event)
{
    const auto mouseButton = [](Uint8 button, PointerButton &out)
    {
        switch (button)
        {
        case SDL_BUTTON_LEFT:
            out = PointerButton::Left;
            return true;
        case SDL_BUTTON_RIGHT:
            out = PointerButton::Right;
            return true;
        case SDL_BUTTON_MIDDLE:
            out = PointerButton::Middle;
            return true;
        default:
            // Other buttons, such as the side buttons of a mouse, are not turned into events.
            return false;
        }
    };
    // SDL gives finger positions as fractions of the window, so x = 0.5 on a width of 1280 becomes
    // 640 pixels.
    const auto fingerPoint = [](const SDL_TouchFingerEvent &finger) {
        return Vec2{finger.x * static_cast<float>(Screen::GetWidth()),
                    finger.y * static_cast<float>(Screen::GetHeight())};
    };

    PointerButton button = PointerButton::Left;
    switch (event.type)
    {
    // SDL also reports touches as a mouse (and may report the mouse as touches); each is taken once.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && mouseButton(event.button.button, button))
        {
            const Vec2 point{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            Enqueue({event.type == SDL_MOUSEBUTTONDOWN ? RawType::Down : RawType::Up,
                     point,
                     button,
                     kMousePointerId,
                     InputKey::Backspace,
                     {}});
        }
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID)
        {
            InjectPointerMove({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
        }
        break;
    case SDL_FINGERDOWN:
        if (event.tfinger.touchId != SDL_MOUSE_TOUCHID)
        {
            // Fingers get small ids, reused once lifted, so that a tap's multi-click history carries over.
            int id = 0;
            // Finds the smallest free id. With fingers 0 and 1 down, lifting 0 and touching again
            // yields 0, whose record in m_pointers still holds the last press and its time.
            while (std::any_of(m_fingers.begin(), m_fingers.end(), [id](const auto &f) { return f.second == id; }))
            {
                ++id;
            }
            m_fingers[event.tfinger.fingerId] = id;
            InjectPointerDown(fingerPoint(event.tfinger), PointerButton::Left, id);
        }
        break;
    case SDL_FINGERMOTION:
        // Only fingers registered on touch-down are found, so touches that were filtered out there
        // are dropped here too.
        if (const auto it = m_fingers.find(event.tfinger.fingerId); it != m_fingers.end())
        {
            InjectPointerMove(fingerPoint(event.tfinger), it->second);
        }
        break;
    case SDL_FINGERUP:
        if (const auto it = m_fingers.find(event.tfinger.fingerId); it != m_fingers.end())
        {
            InjectPointerUp(fingerPoint(event.tfinger), PointerButton::Left, it->second);
            // Erased only after the release is queued, since the pointer id is read from this
            // entry.
            m_fingers.erase(it);
        }
        break;
    case SDL_TEXTINPUT:
        // The event's text buffer is copied into a std::string, so the queued event does not
        // depend on SDL's storage.
        InjectText(event.text.text);
        break;
    case SDL_KEYDOWN:
        // SDL repeats key-down events while a key is held, and repeats are not filtered, so
        // holding Backspace queues one event per repeat.
        if (event.key.keysym.sym == SDLK_BACKSPACE)
        {
            InjectKey(InputKey::Backspace);
        }
        else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
        {
            InjectKey(InputKey::Return);
        }
        break;
    default:
        break;
    }
}

void EventSystem::Enqueue(RawEvent event)
{
    // Moves of one pointer between two other events say nothing the last of them does not.
    if (event.type == RawType::Move && !m_queue.empty() && m_queue.back().type == RawType::Move &&
        m_queue.back().pointerId == event.pointerId)
    {
        // Only the newest queue entry is considered, which keeps moves in order around presses and
        // releases. No distance is lost: Locate measures the delta from the last handled position,
        // so moves to 14 and 20 from 10 give one delta of 10.
        m_queue.back().point = event.point;
        return;
    }
    m_queue.push_back(std::move(event));
}

void EventSystem::Process()
{
    // Handlers may inject more: those wait for the next frame.
    std::vector<RawEvent> events;
    // Swapping also keeps the loop's vector from growing under it when a handler injects events.
    events.swap(m_queue);
    for (const RawEvent &event : events)
    {
        switch (event.type)
        {
        case RawType::Down:
            ProcessDown(event);
            break;
        case RawType::Move:
            ProcessMove(event);
            break;
        case RawType::Up:
            ProcessUp(event);
            break;
        case RawType::Text:
        case RawType::Key:
            // Goes to the selection as it stands at this point, so a press earlier in the same
            // batch can redirect the text that follows.
            ProcessText(event);
            break;
        }
    }
}

EventSystem::Pointer &EventSystem::PointerFor(int pointerId)
{
    // Creates the record on first use. Records are not erased on release, which is what lets
    // multi-click history survive between presses.
    Pointer &pointer = m_pointers[pointerId];
    pointer.data.pointerId = pointerId;
    return pointer;
}

Node *EventSystem::Locate(Pointer &pointer, Vec2 point)
{
    PointerEventData &data = pointer.data;
    // Must come before the position is overwritten, as it needs the previous one.
    data.delta = point - data.position;
    data.position = point;
    const Vec2 canvasPoint = Screen::ScreenToCanvas(point);
    data.worldPosition = Vec3(canvasPoint);
    Node *hit = UiRaycaster::RaycastTopmost(m_engine.GetScene(), canvasPoint);
    data.pointerCurrentRaycast = hit;
    return hit;
}

void EventSystem::ProcessDown(const RawEvent &event)
{
    Pointer &pointer = PointerFor(event.pointerId);
    if (pointer.pressed)
    {
        return; // a second button while one is held is not a press of its own
    }
    PointerEventData &data = pointer.data;
    // Held as a Ref because the hover and selection handlers called below may destroy the node.
    const Ref<Node> hit = Locate(pointer, event.point);
    // A press is not a movement. Without this, a finger lifted at (50, 50) and put down at (300,
    // 200) would report a delta of (250, 150).
    data.delta = {};
    data.button = event.button;
    UpdateHover(pointer, hit.Get());

    pointer.pressed = true;
    data.eligibleForClick = true;
    data.dragging = false;
    // Set again for each press, before OnPointerDown runs. A handler may clear it there, and the
    // next move then starts the drag whatever its length.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = hit;

    // Pressing anything but the selected object drops the selection; a selectable pressed selects itself.
    if (FindHandler<ISelectHandler>(hit.Get()) != m_selected.Get())
    {
        SetSelectedNode(nullptr);
    }

    Node *downHandler = FindHandler<IPointerDownHandler>(hit.Get());
    // The nearest down handler takes the press, and a click handler is the fallback when there is
    // none. ProcessUp compares this node with the click handler under the release.
    const Ref<Node> pressed = downHandler != nullptr ? downHandler : FindHandler<IPointerClickHandler>(hit.Get());
    const double now = m_engine.GetTimeState().realTime;
    // The gap is measured from the previous press, not from the first. Presses on one target at
    // 1.00, 1.25 and 1.50 seconds count 1, 2 and 3, though the last comes 0.5 seconds after the
    // first.
    if (pressed && pressed == data.lastPress && now - data.clickTime < kMultiClickTime)
    {
        ++data.clickCount;
    }
    else
    {
        data.clickCount = 1;
    }
    data.clickTime = now;
    data.pointerPress = pressed;
    data.rawPointerPress = hit;
    // Chosen at press time and kept until release, so a drag stays with this node even when the
    // pointer leaves it.
    data.pointerDrag = FindHandler<IDragHandler>(hit.Get());

    // Called last, so the handler sees the complete press, including clickCount and pointerDrag.
    Execute<IPointerDownHandler>(downHandler, [&](IPointerDownHandler &h) { h.OnPointerDown(data); });
}

void EventSystem::ProcessMove(const RawEvent &event)
{
    Pointer &pointer = PointerFor(event.pointerId);
    if (event.pointerId != kMousePointerId && !pointer.pressed)
    {
        return; // a finger is only somewhere while it touches
    }
    PointerEventData &data = pointer.data;
    // Hover follows the pointer during a press or drag as well, and the mouse needs no press for
    // it.
    UpdateHover(pointer, Locate(pointer, event.point));
    if (!pointer.pressed || !data.pointerDrag)
    {
        return;
    }
    if (!data.dragging)
    {
        // Distance is taken from the press point, not from the last move. After a press at (100,
        // 100), a move to (105, 105) is about 7.1 pixels and waits; (106, 108) is exactly 10 and
        // starts the drag.
        if (data.useDragThreshold && (data.position - data.pressPosition).Length() < kDragThreshold)
        {
            return;
        }
        data.dragging = true;
        Execute<IBeginDragHandler>(data.pointerDrag.Get(), [&](IBeginDragHandler &h) { h.OnBeginDrag(data); });
    }
    // Dragging something else than what was pressed takes the press over: it is released, without a click.
    if (data.pointerPress && data.pointerPress != data.pointerDrag)
    {
        const Ref<Node> released = data.pointerPress;
        data.eligibleForClick = false;
        // Recorded here because ProcessUp will find pointerPress empty and leave lastPress alone.
        data.lastPress = released;
        data.pointerPress.Reset();
        data.rawPointerPress.Reset();
        Execute<IPointerUpHandler>(released.Get(), [&](IPointerUpHandler &h) { h.OnPointerUp(data); });
    }
    // Checked again because the handlers above receive the data by reference and may have cleared
    // the flag. Otherwise the move that begins a drag also delivers its first OnDrag.
    if (data.dragging)
    {
        Execute<IDragHandler>(data.pointerDrag.Get(), [&](IDragHandler &h) { h.OnDrag(data); });
    }
}

void EventSystem::ProcessUp(const RawEvent &event)
{
    Pointer &pointer = PointerFor(event.pointerId);
    PointerEventData &data = pointer.data;
    // Only the button that began the press ends it: with left held, a right press and release are
    // both ignored.
    if (!pointer.pressed || event.button != data.button)
    {
        return;
    }
    const Ref<Node> hit = Locate(pointer, event.point);
    // Cleared before the handlers run, so IsDragging is already false inside them.
    pointer.pressed = false;

    const Ref<Node> pressed = data.pointerPress;
    Execute<IPointerUpHandler>(pressed.Get(), [&](IPointerUpHandler &h) { h.OnPointerUp(data); });
    const Ref<Node> clickHandler = FindHandler<IPointerClickHandler>(hit.Get());
    // The release must land on the pressed node or on a descendant whose nearest click handler is
    // that node. Handlers hear OnPointerUp first, then the click, then the end of the drag.
    if (pressed && pressed == clickHandler && data.eligibleForClick)
    {
        Execute<IPointerClickHandler>(pressed.Get(), [&](IPointerClickHandler &h) { h.OnPointerClick(data); });
    }
    data.eligibleForClick = false;
    if (pressed)
    {
        data.lastPress = pressed;
    }
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();

    // The drag state is copied out and cleared first, so OnEndDrag sees dragging as false and
    // pointerDrag empty.
    const Ref<Node> dragged = data.pointerDrag;
    const bool wasDragging = data.dragging;
    data.dragging = false;
    data.pointerDrag.Reset();
    if (wasDragging)
    {
        Execute<IEndDragHandler>(dragged.Get(), [&](IEndDragHandler &h) { h.OnEndDrag(data); });
    }

    if (event.pointerId == kMousePointerId)
    {
        UpdateHover(pointer, hit.Get());
    }
    else
    {
        // A lifted finger is no longer over anything, unlike the mouse, which goes on hovering
        // where it was released.
        ExitAll(pointer);
    }
}

void EventSystem::ProcessText(const RawEvent &event)
{
    Execute<ITextInputHandler>(m_selected.Get(),
                               [&](ITextInputHandler &h)
                               {
                                   if (event.type == RawType::Text)
                                   {
                                       h.OnTextInput(event.text);
                                   }
                                   else
                                   {
                                       h.OnKeyInput(event.key);
                                   }
                               });
}

void EventSystem::UpdateHover(Pointer &pointer, Node *target)
{
    PointerEventData &data = pointer.data;
    // Null is left out of this shortcut, because an empty pointerEnter does not prove that the
    // hovered list is empty.
    if (target != nullptr && data.pointerEnter.Get() == target)
    {
        return;
    }
    if (target == nullptr && pointer.hovered.empty())
    {
        return;
    }
    // Exit what the pointer left and enter what it reached; the ancestors both share hear nothing.
    std::vector<Ref<Node>> chain;
    // Built innermost first, up to the root. Going from C to D, both children of B under A, the
    // chain is D, B, A: only C is exited and only D entered.
    for (Node *n = target; n != nullptr; n = n->GetParent())
    {
        chain.emplace_back(n);
    }
    std::vector<Ref<Node>> leaving;
    for (const Ref<Node> &node : pointer.hovered)
    {
        if (!Contains(chain, node))
        {
            leaving.push_back(node);
        }
    }
    std::vector<Ref<Node>> entering;
    for (const Ref<Node> &node : chain)
    {
        if (!Contains(pointer.hovered, node))
        {
            entering.push_back(node);
        }
    }
    // Replaced before any handler is called, so the record already describes the new position
    // while they run.
    pointer.hovered = std::move(chain);
    for (const Ref<Node> &node : leaving)
    {
        Execute<IPointerExitHandler>(node.Get(), [&](IPointerExitHandler &h) { h.OnPointerExit(data); });
    }
    // Set between the two loops: exit handlers still see the node being left in pointerEnter, and
    // enter handlers see the new one.
    data.pointerEnter = target;
    for (const Ref<Node> &node : entering)
    {
        Execute<IPointerEnterHandler>(node.Get(), [&](IPointerEnterHandler &h) { h.OnPointerEnter(data); });
    }
}

void EventSystem::ExitAll(Pointer &pointer)
{
    const std::vector<Ref<Node>> leaving = std::move(pointer.hovered);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly; the handlers
    // then run from the local list.
    pointer.hovered.clear();
    pointer.data.pointerEnter.Reset();
    for (const Ref<Node> &node : leaving)
    {
        Execute<IPointerExitHandler>(node.Get(), [&](IPointerExitHandler &h) { h.OnPointerExit(pointer.data); });
    }
}

} // namespace engine
