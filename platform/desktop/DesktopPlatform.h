#pragma once

#include <cstdint>

namespace engine
{
class Engine;
}

namespace base
{
class Settings;
} // namespace base

namespace platform
{

/// Puts the desktop stand-ins of the phone's SDKs in place for a run on `engine`: the analytics and
/// attribution SDKs, the ad network, and the desktop host when the settings ask for one.
class DesktopPlatform
{
  public:
    struct Options
    {
        /// Let a person type the host's calls into the game on standard input.
        bool readStdin = false;
        /// The seed of the ad network's fills and timings.
        std::uint32_t seed = 1;
    };

    static void Install(engine::Engine &engine, const base::Settings &settings, Options options);
};

} // namespace platform
