#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/input/EventHandlers.h"

namespace engine
{

class Image;

/// The base of interactive widgets: the interactable flag, selection by pressing, and a tint of the
/// target graphic while pressed or disabled.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler
{
  public:
    static constexpr Color kNormalTint{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color kPressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    static constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    bool GetInteractable() const
    {
        return m_interactable;
    }
    void SetInteractable(bool interactable);
    /// Interactable itself and under no canvas group that switches interaction off.
    bool IsInteractable() const;

    /// The image tinted by state; by default the image on this node.
    Image *GetTargetGraphic() const;
    void SetTargetGraphic(Image *image);

    bool IsPressed() const
    {
        return m_pressed;
    }
    bool IsHovered() const
    {
        return m_hovered;
    }
    /// Makes this the event system's selected object.
    void Select();

    void Deserialize(TemplateReader &reader) override;

    void OnPointerDown(PointerEventData &data) override;
    void OnPointerUp(PointerEventData &data) override;
    void OnPointerEnter(PointerEventData &data) override;
    void OnPointerExit(PointerEventData &data) override;
    void OnSelect(PointerEventData &data) override;
    void OnDeselect(PointerEventData &data) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Re-applies the tint for the current state.
    void RefreshTint();

  private:
    bool m_interactable = true;
    bool m_pressed = false;
    bool m_hovered = false;
    Ref<Image> m_targetGraphic;
    Color m_baseColor;
    Color m_appliedColor;
    bool m_tinting = false;
};

} // namespace engine
