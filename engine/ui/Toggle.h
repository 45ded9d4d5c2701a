#pragma once

#include "engine/Ref.h"
#include "engine/Signal.h"
#include "engine/ui/Selectable.h"

namespace engine
{

class ToggleGroup;

/// An on/off switch: a left click flips it while it is interactable; its graphic (the checkmark)
/// shows while it is on. In a group, turning one on turns the others off.
///
/// In a template: "isOn", "graphic" (node path), "group" (node path of a ToggleGroup), "interactable".
class Toggle : public Selectable, public IPointerClickHandler
{
  public:
    /// Raised with the new state whenever it changes.
    Signal<void(bool), Toggle> onValueChanged;

    bool GetIsOn() const
    {
        return m_isOn;
    }
    void SetIsOn(bool on)
    {
        Set(on, true);
    }
    void SetIsOnWithoutNotify(bool on)
    {
        Set(on, false);
    }

    Node *GetGraphic() const
    {
        return m_graphic.Get();
    }
    void SetGraphic(Node *graphic);
    ToggleGroup *GetGroup() const
    {
        return m_group.Get();
    }
    /// Joins `group` (null: none). Joining while on turns the group's other toggles off.
    void SetGroup(ToggleGroup *group);

    void Deserialize(TemplateReader &reader) override;
    void OnPointerClick(PointerEventData &data) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Set(bool on, bool notify);
    void RefreshGraphic();

    bool m_isOn = true;
    Ref<Node> m_graphic;
    Ref<ToggleGroup> m_group;
};

} // namespace engine
