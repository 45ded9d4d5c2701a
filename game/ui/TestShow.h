#pragma once

#include "engine/Component.h"

/// A diagnostic: at its start writes thirty numbered lines to the error log.
class TestShow : public engine::Component
{
  protected:
    void Start() override;
};
