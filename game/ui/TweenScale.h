#pragma once

#include "engine/Math.h"
#include "ui/ValueTweener.h"

/// Animates its node's local scale.
class TweenScale : public ValueTweener<engine::Vec3>
{
  public:
    engine::Vec3 Scale() const;
    void SetScale(engine::Vec3 scale);

    /// Also "from" and "to" as [x, y, z].
    void Deserialize(engine::TemplateReader &reader) override;

  protected:
    engine::Vec3 Current() const override
    {
        return Scale();
    }
    void Apply(engine::Vec3 value) override
    {
        SetScale(value);
    }
    engine::Tween Animate(engine::Vec3 target, float seconds) override;
};
