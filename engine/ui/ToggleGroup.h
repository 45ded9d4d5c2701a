#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

#include <vector>

namespace engine
{

class Toggle;

/// Keeps at most one of its toggles on; without allowSwitchOff, also at least one.
class ToggleGroup : public Component
{
  public:
    bool GetAllowSwitchOff() const
    {
        return m_allowSwitchOff;
    }
    void SetAllowSwitchOff(bool allow)
    {
        m_allowSwitchOff = allow;
    }

    bool AnyTogglesOn() const;
    /// The enabled member toggles that are on, in the order they joined.
    std::vector<Toggle *> ActiveToggles() const;
    /// Turns every toggle off, also when switching off is not allowed.
    void SetAllTogglesOff(bool notify = true);
    /// Without allowSwitchOff and with no toggle on, turns the first on; with several on, keeps the first.
    void EnsureValidState();

    // Called by toggles.
    void RegisterToggle(Toggle &toggle);
    void UnregisterToggle(Toggle &toggle);
    /// `toggle` turned on: every other member turns off.
    void NotifyToggleOn(Toggle &toggle, bool notify = true);

    void Deserialize(TemplateReader &reader) override;

  protected:
    void Start() override;

  private:
    std::vector<Ref<Toggle>> Members() const;

    std::vector<Ref<Toggle>> m_toggles;
    bool m_allowSwitchOff = false;
};

} // namespace engine
