#pragma once

#include "engine/Math.h"
#include "ui/ValueTweener.h"

/// Animates its node's local position.
class TweenPosition : public ValueTweener<engine::Vec3>
{
  public:
    engine::Vec3 Position() const;
    void SetPosition(engine::Vec3 position);

    /// Also "from" and "to" as [x, y, z].
    void Deserialize(engine::TemplateReader &reader) override;

  protected:
    engine::Vec3 Current() const override
    {
        return Position();
    }
    void Apply(engine::Vec3 value) override
    {
        SetPosition(value);
    }
    engine::Tween Animate(engine::Vec3 target, float seconds) override;
};
