#pragma once

#include "engine/Component.h"

namespace engine
{

/// A UI subtree drawn and hit-tested as one layer. Canvases draw in order of sorting order, then
/// tree order; a nested canvas without its own sorting inherits its parent canvas's order.
class Canvas : public Component
{
  public:
    int GetSortingOrder() const
    {
        return m_sortingOrder;
    }
    void SetSortingOrder(int order)
    {
        m_sortingOrder = order;
    }
    bool GetOverrideSorting() const
    {
        return m_overrideSorting;
    }
    void SetOverrideSorting(bool overrideSorting)
    {
        m_overrideSorting = overrideSorting;
    }
    /// The order this canvas draws at: its own when it is a root canvas or overrides sorting,
    /// otherwise its parent canvas's.
    int GetEffectiveSortingOrder() const;
    /// A root canvas fits the reference canvas (1080 × 1920) to the screen.
    bool IsRootCanvas() const;

    void Deserialize(TemplateReader &reader) override;

  private:
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
};

} // namespace engine
