#pragma once

#include "engine/Math.h"
#include "ui/ValueTweener.h"

/// Animates its node's local Euler angles (degrees). `Once` takes the angles as plain numbers, so a
/// difference of 360 is a full turn; the other styles turn the shortest way.
class TweenRotation : public ValueTweener<engine::Vec3>
{
  public:
    engine::Vec3 Rotation() const;
    void SetRotation(engine::Vec3 degrees);

    /// Also "from" and "to" as [x, y, z] degrees.
    void Deserialize(engine::TemplateReader &reader) override;

  protected:
    engine::Vec3 Current() const override
    {
        return Rotation();
    }
    void Apply(engine::Vec3 value) override
    {
        SetRotation(value);
    }
    engine::Tween Animate(engine::Vec3 target, float seconds) override;
};
