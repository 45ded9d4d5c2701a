#pragma once

#include "engine/Component.h"

namespace engine
{

/// Opacity and interactivity over a whole subtree: alphas of nested groups multiply; a group that
/// does not block raycasts lets pointer events through to what lies beneath.
class CanvasGroup : public Component
{
  public:
    float GetAlpha() const
    {
        return m_alpha;
    }
    void SetAlpha(float alpha)
    {
        m_alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    }
    bool IsInteractable() const
    {
        return m_interactable;
    }
    void SetInteractable(bool interactable)
    {
        m_interactable = interactable;
    }
    bool BlocksRaycasts() const
    {
        return m_blocksRaycasts;
    }
    void SetBlocksRaycasts(bool blocks)
    {
        m_blocksRaycasts = blocks;
    }

    void Deserialize(TemplateReader &reader) override;

  private:
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
};

} // namespace engine
