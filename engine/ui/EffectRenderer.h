#pragma once

#include "engine/Component.h"

namespace engine
{

class TemplateReader;

/// Base of effects that draw by themselves (particles, trails): they may carry a draw order of their
/// own, like a canvas that overrides sorting; without one they draw at their canvas's order, in tree
/// order. Layers move effects up by setting it.
class EffectRenderer : public Component
{
  public:
    bool HasSortingOrder() const
    {
        return m_hasSortingOrder;
    }
    int GetSortingOrder() const
    {
        return m_sortingOrder;
    }
    void SetSortingOrder(int order)
    {
        m_sortingOrder = order;
        m_hasSortingOrder = true;
    }
    void ClearSortingOrder()
    {
        m_hasSortingOrder = false;
    }

  protected:
    /// Reads "sortingOrder" when the template gives one.
    void ReadSortingOrder(TemplateReader &reader);

  private:
    int m_sortingOrder = 0;
    bool m_hasSortingOrder = false;
};

} // namespace engine
