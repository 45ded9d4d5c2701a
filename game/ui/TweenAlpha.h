#pragma once

#include "engine/ui/CanvasGroup.h"
#include "ui/ValueTweener.h"

/// Animates the group opacity of its node and subtree; the node gets a group-opacity component.
class TweenAlpha : public ValueTweener<float>
{
  public:
    /// The node's group-opacity component.
    engine::CanvasGroup *UGUI() const;
    float GetAlpha() const;

    /// Also "from" and "to" as numbers.
    void Deserialize(engine::TemplateReader &reader) override;

  protected:
    void OnAwake() override;
    float Current() const override
    {
        return GetAlpha();
    }
    void Apply(float value) override;
    engine::Tween Animate(float target, float seconds) override;

  private:
    engine::CanvasGroup &Group();
};
