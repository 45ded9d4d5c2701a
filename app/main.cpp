// The morvessa executable: reads the command line and runs the game.
#include "AppOptions.h"
#include "core/GameRunner.h"

#include <SDL.h>

#include <iostream>

int main(int argc, char **argv)
{
    std::string error;
    const auto options = AppOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options)
    {
        std::cerr << "morvessa: " << error << "\n\n" << AppOptions::Usage();
        return 2;
    }
    if (options->help)
    {
        std::cout << AppOptions::Usage();
        return 0;
    }
    GameRunner::Config config;
    config.headless = options->headless;
    config.frames = options->frames;
    config.dataDir = options->dataDir;
    config.assetDir = options->assetDir.empty() ? std::filesystem::path(MORVESSA_ASSET_DIR) : options->assetDir;
    config.scene = options->scene;
    config.settingsFile = options->settingsFile;
    config.settingOverrides = options->settingOverrides;
    config.screenshot = options->screenshot;
    config.fontPath = options->font;
    config.autoplay = options->autoplay;
    config.seed = options->seed;
    const int exitCode = GameRunner::Run(config);
    // After every engine service closed its part of SDL: releases what SDL keeps process-wide (D-Bus and the like).
    SDL_Quit();
    return exitCode;
}
