/*
 * Keeps a list of member toggles in joining order and switches the others off when one turns on.
 * Toggles register themselves and report through NotifyToggleOn; the group answers by calling
 * their setters, and turning off doesn't report back, so the calls don't loop. Those setters can
 * run callbacks that change the list, so loops that call them walk a copy.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/TemplateReader.h"
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine
{

std::vector<Ref<Toggle>> ToggleGroup::Members() const
{
    // A copy: turning a toggle off runs callbacks that may join or leave the group.
    return m_toggles;
}

bool ToggleGroup::AnyTogglesOn() const
{
    return !ActiveToggles().empty();
}

std::vector<Toggle *> ToggleGroup::ActiveToggles() const
{
    std::vector<Toggle *> on;
    for (const Ref<Toggle> &ref : m_toggles)
    {
        if (Toggle *toggle = ref.Get(); toggle != nullptr && toggle->GetIsOn())
        {
            on.push_back(toggle);
        }
    }
    return on;
}

void ToggleGroup::SetAllTogglesOff(bool notify)
{
    const bool allow = m_allowSwitchOff;
    // Toggle::Set refuses to turn off the last active toggle unless this is allowed, so it is
    // allowed for the length of the loop.
    m_allowSwitchOff = true;
    for (const Ref<Toggle> &ref : Members())
    {
        if (Toggle *toggle = ref.Get())
        {
            notify ? toggle->SetIsOn(false) : toggle->SetIsOnWithoutNotify(false);
        }
    }
    m_allowSwitchOff = allow;
}

void ToggleGroup::EnsureValidState()
{
    // Dead references go first, so that front() below is a live toggle.
    std::erase_if(m_toggles, [](const Ref<Toggle> &t) { return !t; });
    const std::vector<Toggle *> on = ActiveToggles();
    if (on.empty())
    {
        if (!m_allowSwitchOff && !m_toggles.empty())
        {
            m_toggles.front()->SetIsOn(true);
        }
        return;
    }
    // With A, B and C on, A stays and B and C turn off, each raising its signal.
    NotifyToggleOn(*on.front());
}

void ToggleGroup::RegisterToggle(Toggle &toggle)
{
    const Ref<Toggle> ref(toggle);
    // A toggle may register more than once; it keeps its first place, which decides who wins in
    // EnsureValidState.
    if (std::find(m_toggles.begin(), m_toggles.end(), ref) == m_toggles.end())
    {
        m_toggles.push_back(ref);
    }
}

void ToggleGroup::UnregisterToggle(Toggle &toggle)
{
    const Ref<Toggle> ref(toggle);
    // A second call for the same toggle finds nothing to remove, so OnDisable and OnDestroy can
    // both make it.
    std::erase_if(m_toggles, [&](const Ref<Toggle> &t) { return t == ref || !t; });
}

void ToggleGroup::NotifyToggleOn(Toggle &toggle, bool notify)
{
    const Ref<Toggle> chosen(toggle);
    for (const Ref<Toggle> &ref : Members())
    {
        Toggle *other = ref.Get();
        // An earlier callback in this loop may have destroyed a toggle that is still in the copy.
        if (other == nullptr || ref == chosen)
        {
            continue;
        }
        notify ? other->SetIsOn(false) : other->SetIsOnWithoutNotify(false);
    }
}

void ToggleGroup::Deserialize(TemplateReader &reader)
{
    reader.Read("allowSwitchOff", m_allowSwitchOff);
}

void ToggleGroup::Start()
{
    EnsureValidState();
}

} // namespace engine
