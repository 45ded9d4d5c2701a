#pragma once

#include "engine/Ref.h"
#include "engine/Signal.h"
#include "engine/ui/Selectable.h"

namespace engine
{

/// A value between minValue and maxValue, set by pressing or dragging along the slider. The fill
/// rectangle's far anchor and the handle's anchors follow the normalised value.
///
/// In a template: "minValue", "maxValue", "value", "wholeNumbers", "fillRect" and "handleRect" (node
/// paths), "direction" ("LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"), "interactable".
class Slider : public Selectable, public IDragHandler
{
  public:
    enum class Direction
    {
        LeftToRight,
        RightToLeft,
        BottomToTop,
        TopToBottom,
    };

    /// Raised with the new value whenever it changes.
    Signal<void(float), Slider> onValueChanged;

    float GetMinValue() const
    {
        return m_minValue;
    }
    void SetMinValue(float value);
    float GetMaxValue() const
    {
        return m_maxValue;
    }
    void SetMaxValue(float value);
    bool GetWholeNumbers() const
    {
        return m_wholeNumbers;
    }
    void SetWholeNumbers(bool whole);
    float GetValue() const
    {
        return m_value;
    }
    /// Clamped to the range (and rounded with wholeNumbers).
    void SetValue(float value)
    {
        Set(value, true);
    }
    void SetValueWithoutNotify(float value)
    {
        Set(value, false);
    }
    /// The value as 0..1 of the range.
    float GetNormalizedValue() const;
    void SetNormalizedValue(float normalized);
    Direction GetDirection() const
    {
        return m_direction;
    }
    void SetDirection(Direction direction);

    Node *GetFillRect() const
    {
        return m_fillRect.Get();
    }
    void SetFillRect(Node *fill);
    Node *GetHandleRect() const
    {
        return m_handleRect.Get();
    }
    void SetHandleRect(Node *handle);

    void Deserialize(TemplateReader &reader) override;
    void OnPointerDown(PointerEventData &data) override;
    void OnDrag(PointerEventData &data) override;

  protected:
    void Awake() override;
    void OnEnable() override;

  private:
    void Set(float value, bool notify);
    float Clamp(float value) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData &data);
    int Axis() const;
    bool Reversed() const;

    float m_minValue = 0.0f;
    float m_maxValue = 1.0f;
    float m_value = 0.0f;
    bool m_wholeNumbers = false;
    Direction m_direction = Direction::LeftToRight;
    Ref<Node> m_fillRect;
    Ref<Node> m_handleRect;
};

} // namespace engine
