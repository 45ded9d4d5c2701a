/*
 * Holds an on/off state, shows it by activating a graphic node, and settles it with an optional
 * group. Clicks and setters go through Set, which may refuse, then stores the state, has the group
 * turn the others off, and raises the signal last. The toggle is a group member only while
 * enabled: OnEnable joins and OnDisable leaves, but the reference to the group is kept for the
 * next time.
 */
#include "engine/ui/Toggle.h"

#include "engine/Node.h"
#include "engine/TemplateReader.h"
#include "engine/ui/ToggleGroup.h"

namespace engine
{

void Toggle::SetGraphic(Node *graphic)
{
    m_graphic = graphic;
    RefreshGraphic();
}

void Toggle::SetGroup(ToggleGroup *group)
{
    if (ToggleGroup *old = m_group.Get())
    {
        old->UnregisterToggle(*this);
    }
    m_group = group;
    // A disabled toggle just remembers the group; OnEnable registers it later.
    if (group != nullptr && IsActiveAndEnabled())
    {
        group->RegisterToggle(*this);
        if (m_isOn)
        {
            group->NotifyToggleOn(*this);
        }
    }
}

void Toggle::Set(bool on, bool notify)
{
    if (on == m_isOn)
    {
        return;
    }
    ToggleGroup *group = m_group.Get();
    if (!on && group != nullptr && group->IsActiveAndEnabled() && IsActiveAndEnabled() && !group->GetAllowSwitchOff() &&
        group->ActiveToggles().size() <= 1)
    {
        return; // the group needs one toggle on, and this is it
    }
    // Stored before the group is told: when B turns on while A is on, the group then counts two,
    // so A's own Set may turn it off.
    m_isOn = on;
    RefreshGraphic();
    // Callbacks of the other toggles may destroy this one, so the reference is tested before the
    // signal is raised.
    const Ref<Toggle> self(this);
    if (on && group != nullptr && group->IsActiveAndEnabled() && IsActiveAndEnabled())
    {
        group->NotifyToggleOn(*this, notify);
    }
    if (notify && self)
    {
        onValueChanged.Raise(m_isOn);
    }
}

void Toggle::OnPointerClick(PointerEventData &data)
{
    if (data.button == PointerButton::Left && IsActiveAndEnabled() && IsInteractable())
    {
        SetIsOn(!m_isOn);
    }
}

void Toggle::Deserialize(TemplateReader &reader)
{
    Selectable::Deserialize(reader);
    // Written without Set, so loading raises no signal; Awake brings the graphic into line.
    reader.Read("isOn", m_isOn);
    reader.ReadRef("graphic", m_graphic);
    reader.ReadRef("group", m_group);
}

void Toggle::Awake()
{
    Selectable::Awake();
    RefreshGraphic();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    if (ToggleGroup *group = m_group.Get())
    {
        group->RegisterToggle(*this);
    }
}

void Toggle::OnDisable()
{
    if (ToggleGroup *group = m_group.Get())
    {
        group->UnregisterToggle(*this);
    }
    Selectable::OnDisable();
}

void Toggle::OnDestroy()
{
    if (ToggleGroup *group = m_group.Get())
    {
        group->UnregisterToggle(*this);
    }
}

void Toggle::RefreshGraphic()
{
    Node *graphic = m_graphic.Get();
    // The toggle's own node is left alone, because deactivating it would switch off the toggle
    // itself.
    if (graphic != nullptr && graphic != &GetNode())
    {
        graphic->SetActive(m_isOn);
    }
}

} // namespace engine
