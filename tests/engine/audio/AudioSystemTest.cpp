/*
 * Points SDL at a driver name that does not exist, then checks that the audio system still opens,
 * on the dummy driver and with a usable format.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/Log.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{

using AudioSystemTest = testing_support::EngineTest;

TEST_F(AudioSystemTest, FallsBackToTheDummyDriverWhenNoDeviceOpens)
{
    const char *previous = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because the setenv below may invalidate the pointer from getenv;
    // nullopt means unset, which is restored differently from empty.
    const std::optional<std::string> saved = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::Log::SetStderrEnabled(false);
    auto &audio = engine::AudioSystem::Get();
    engine::Log::SetStderrEnabled(true);
    if (saved)
    {
        ::setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    }
    else
    {
        ::unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_TRUE(audio.IsOpen());
    EXPECT_EQ(audio.GetDriverName(), "dummy");
    EXPECT_GT(audio.GetFrequency(), 0);
    EXPECT_GT(audio.GetFrameBytes(), 0);
}

} // namespace
