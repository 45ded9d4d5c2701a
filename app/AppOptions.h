#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// The command line of the morvessa executable.
struct AppOptions
{
    bool help = false;
    bool headless = false;
    /// Frames to run before exiting; none: run until quit.
    std::optional<long> frames;
    std::filesystem::path dataDir;
    /// Where resources are looked for, in order; none: the build's assets.
    std::vector<std::filesystem::path> assetDirs;
    /// The template to run instead of the start scene.
    std::string scene;
    /// The settings file; empty: settings.json in the data directory, if there is one.
    std::filesystem::path settingsFile;
    /// "field=value" settings that win over the file and the environment.
    std::vector<std::string> settingOverrides;
    /// Render offscreen and write a PNG here after the frames have run.
    std::filesystem::path screenshot;
    /// Write each frame's wall and CPU time here.
    std::filesystem::path frameStats;
    /// The font file for text, instead of the system's CJK font.
    std::filesystem::path font;
    /// Let the bot play this many launches, then print its summary and exit.
    std::optional<long> autoplay;
    /// The seed of every random choice of the game and the bot; none: a fresh one.
    std::optional<std::uint32_t> seed;
    /// Where to report the player record's reads, hand-offs and writes; empty: nowhere.
    std::filesystem::path saveReport;

    /// Parses `args` (without the program name); on a bad argument returns nothing and sets `error`.
    static std::optional<AppOptions> Parse(const std::vector<std::string> &args, std::string &error);
    static const char *Usage();
};
