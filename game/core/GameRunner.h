#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// Starts the engine on the game's start scene and runs it until it quits.
class GameRunner
{
  public:
    struct Config
    {
        bool headless = false;
        std::optional<long> frames;
        std::filesystem::path dataDir;
        std::filesystem::path assetDir;
        /// A template to run instead of the start scene.
        std::string scene;
        /// The settings file named on the command line (empty: settings.json in the data directory).
        std::filesystem::path settingsFile;
        std::vector<std::string> settingOverrides;
        /// Take the host application's calls into the game from standard input.
        bool hostInput = true;
        /// When set: render offscreen on a stepped clock and write the last frame here as a PNG.
        std::filesystem::path screenshot;
        /// The font for text; empty: FontLibrary's default.
        std::filesystem::path fontPath;
        /// Let the bot play this many launches, print its summary line and stop.
        std::optional<long> autoplay;
        /// The seed of the game's and the bot's random choices; none: a fresh one.
        std::optional<std::uint32_t> seed;
    };

    /// The start scene's template.
    static constexpr const char *kStartScene = "Start";

    /// Returns the process exit code.
    static int Run(const Config &config);
};
