// The morvessa executable: reads the command line and runs the game.
#include "AppOptions.h"
#include "GameRunner.h"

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
    const int exitCode = GameRunner::Run(*options);
    // After every engine service closed its part of SDL: releases what SDL keeps process-wide (D-Bus and the like).
    SDL_Quit();
    return exitCode;
}
