/*
 * Turns a press or drag along a track into a value, and the value into anchors for the fill and
 * handle nodes. Pointer events go through UpdateDrag, which finds the position along the track as
 * 0..1, to SetNormalizedValue and then Set, the one place that limits, stores, redraws and
 * notifies. Loading and enabling write the value directly instead, so they raise no signal. The
 * direction is reduced to an axis and a reversed flag, which drawing and dragging both use so that
 * they agree.
 */
#include "engine/ui/Slider.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/TemplateReader.h"
#include "engine/input/RectUtility.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
float &AxisOf(Vec2 &v, int axis)
{
    return axis == 0 ? v.x : v.y;
}
float AxisOf(const Vec2 &v, int axis)
{
    return axis == 0 ? v.x : v.y;
}
} // namespace

void Slider::SetMinValue(float value)
{
    m_minValue = value;
    Set(m_value, true);
    // Set returns early when the value stays the same, yet its place in the range has moved, so
    // the visuals are refreshed here too. Going from 0..10 to 5..10 with value 5 raises no signal
    // but moves the handle from 0.5 to 0.
    UpdateVisuals();
}

void Slider::SetMaxValue(float value)
{
    m_maxValue = value;
    Set(m_value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole)
{
    m_wholeNumbers = whole;
    Set(m_value, true);
    UpdateVisuals();
}

float Slider::GetNormalizedValue() const
{
    // An empty range would divide by zero; it counts as the start of the track.
    if (m_minValue == m_maxValue)
    {
        return 0.0f;
    }
    return std::clamp((m_value - m_minValue) / (m_maxValue - m_minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized)
{
    const float t = std::clamp(normalized, 0.0f, 1.0f);
    // With a range of 0..10, 0.25 gives 2.5, which Set then rounds to 3 if whole numbers are on.
    SetValue(m_minValue + (m_maxValue - m_minValue) * t);
}

void Slider::SetDirection(Direction direction)
{
    m_direction = direction;
    UpdateVisuals();
}

void Slider::SetFillRect(Node *fill)
{
    m_fillRect = fill;
    UpdateVisuals();
}

void Slider::SetHandleRect(Node *handle)
{
    m_handleRect = handle;
    UpdateVisuals();
}

float Slider::Clamp(float value) const
{
    // std::clamp needs its lower bound first, so the ends are sorted; this lets minValue be the
    // larger one for a range that runs backwards.
    float clamped = std::clamp(value, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
    if (m_wholeNumbers)
    {
        clamped = std::round(clamped);
    }
    return clamped;
}

void Slider::Set(float value, bool notify)
{
    const float clamped = Clamp(value);
    // Compared after clamping, so dragging on past the end of the track doesn't raise the signal
    // again.
    if (clamped == m_value)
    {
        return;
    }
    m_value = clamped;
    // The visuals come before the signal, so listeners see the fill and handle already at the new
    // value.
    UpdateVisuals();
    if (notify)
    {
        onValueChanged.Raise(m_value);
    }
}

int Slider::Axis() const
{
    return m_direction == Direction::LeftToRight || m_direction == Direction::RightToLeft ? 0 : 1;
}

bool Slider::Reversed() const
{
    return m_direction == Direction::RightToLeft || m_direction == Direction::TopToBottom;
}

void Slider::UpdateVisuals()
{
    const int axis = Axis();
    const float normalized = GetNormalizedValue();
    if (Node *fill = m_fillRect.Get(); fill != nullptr && fill->HasRect())
    {
        UiRect &rect = fill->GetRect();
        // Both anchors are reset to the full parent first, so nothing remains on the other axis
        // after a change of direction.
        rect.anchorMin = {0.0f, 0.0f};
        rect.anchorMax = {1.0f, 1.0f};
        if (Reversed())
        {
            // A reversed fill grows from the far end: at 0.3 it spans 0.7 to 1, where a forward
            // one spans 0 to 0.3.
            AxisOf(rect.anchorMin, axis) = 1.0f - normalized;
        }
        else
        {
            AxisOf(rect.anchorMax, axis) = normalized;
        }
    }
    if (Node *handle = m_handleRect.Get(); handle != nullptr && handle->HasRect())
    {
        UiRect &rect = handle->GetRect();
        rect.anchorMin = {0.0f, 0.0f};
        rect.anchorMax = {1.0f, 1.0f};
        const float at = Reversed() ? 1.0f - normalized : normalized;
        // Equal anchors pin the handle to one point along the axis while it still stretches across
        // the other.
        AxisOf(rect.anchorMin, axis) = at;
        AxisOf(rect.anchorMax, axis) = at;
    }
}

void Slider::UpdateDrag(const PointerEventData &data)
{
    // The track is the area the handle (or else the fill) moves in.
    const Node *track = &GetNode();
    if (Node *handle = m_handleRect.Get(); handle != nullptr && handle->GetParent() != nullptr)
    {
        track = handle->GetParent();
    }
    else if (Node *fill = m_fillRect.Get(); fill != nullptr && fill->GetParent() != nullptr)
    {
        track = fill->GetParent();
    }
    Vec2 local;
    if (!track->HasRect() || !RectUtility::ScreenPointToLocalPointInRectangle(*track, data.position, local))
    {
        return;
    }
    const int axis = Axis();
    const float length = AxisOf(track->GetRectSize(), axis);
    // A track without length has no position to measure and would divide by zero, so the value
    // stays as it is.
    if (length <= 0.0f)
    {
        return;
    }
    // With the track's minimum at -100 and a length of 200, a local position of 50 gives 0.75, or
    // 0.25 once reversed.
    const float t = std::clamp((AxisOf(local, axis) - AxisOf(track->GetRectMin(), axis)) / length, 0.0f, 1.0f);
    SetNormalizedValue(Reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData &data)
{
    Selectable::OnPointerDown(data);
    if (data.button != PointerButton::Left || !IsInteractable())
    {
        return;
    }
    data.useDragThreshold = false; // a slider follows the finger from the first pixel
    UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData &data)
{
    // Checked again on each drag event, since the slider may be disabled while the finger is still
    // down.
    if (data.button == PointerButton::Left && IsInteractable())
    {
        UpdateDrag(data);
    }
}

void Slider::Deserialize(TemplateReader &reader)
{
    Selectable::Deserialize(reader);
    reader.Read("minValue", m_minValue);
    reader.Read("maxValue", m_maxValue);
    reader.Read("wholeNumbers", m_wholeNumbers);
    float value = m_value;
    reader.Read("value", value);
    // Clamped after the range and wholeNumbers are read, so the template's own limits apply.
    m_value = Clamp(value);
    reader.ReadRef("fillRect", m_fillRect);
    reader.ReadRef("handleRect", m_handleRect);
    std::string direction;
    reader.Read("direction", direction);
    if (direction == "LeftToRight")
    {
        m_direction = Direction::LeftToRight;
    }
    else if (direction == "RightToLeft")
    {
        m_direction = Direction::RightToLeft;
    }
    else if (direction == "BottomToTop")
    {
        m_direction = Direction::BottomToTop;
    }
    else if (direction == "TopToBottom")
    {
        m_direction = Direction::TopToBottom;
    }
    else if (!direction.empty())
    {
        Log::Warning("template " + reader.TemplatePath() + ": unknown slider direction \"" + direction + "\"");
    }
}

void Slider::Awake()
{
    // By default a slider tints its handle, the part the finger holds.
    if (GetTargetGraphic() == nullptr && m_handleRect)
    {
        // Has to be set before the base class's Awake runs, so that it starts with the handle's
        // image as its target.
        SetTargetGraphic(m_handleRect->GetComponent<Image>());
    }
    Selectable::Awake();
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    m_value = Clamp(m_value);
    UpdateVisuals();
}

} // namespace engine
