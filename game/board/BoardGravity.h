#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

/// The play field's world gravity, a setting of the scene that holds the board: it points from the
/// launch slot toward the base, where the spheres pile up.
class BoardGravity : public engine::Component
{
  public:
    /// World units per second squared.
    engine::Vec2 gravity{0.0f, 30.0f};

    void Deserialize(engine::TemplateReader &reader) override;

  protected:
    void Awake() override;
};
