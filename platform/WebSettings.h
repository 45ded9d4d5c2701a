#pragma once

#include "engine/web/WebRequests.h"

namespace base
{
class Settings;
} // namespace base

namespace platform
{

/// The web requests' time-out and reply caps as the settings' "web" section gives them.
class WebSettings
{
  public:
    /// The engine's defaults for every field that is unset or too large for the machine.
    static engine::WebLimits Limits(const base::Settings &settings);
};

} // namespace platform
