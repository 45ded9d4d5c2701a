// The loading scene as the player sees it, rendered offscreen by the game itself.
#include "support/EngineTest.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

struct Rgb
{
    int r, g, b;
};

TEST(LoadScenePictureTest, HalfWayTheBarIsFilledToTheMiddleUnderTheLogo)
{
    const auto dir = testing_support::MakeTempDir("morvessa-load-shot-");
    const auto png = dir / "load.png";
    // 50 frames: the bar (maximum 100, one step a frame) is about half full.
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy '") +
                                MORVESSA_EXE + "' --screenshot '" + png.string() + "' --frames 50 --data-dir '" +
                                (dir / "data").string() + "' 2>/dev/null >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    SDL_Surface *loaded = IMG_Load(png.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    auto at = [&](int x, int y)
    {
        const auto *p = static_cast<const Uint8 *>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Rgb{p[0], p[1], p[2]};
    };
    // The bar sits 560 units below the centre and spans 780 units.
    const Rgb filled = at(300, 1520);
    const Rgb empty = at(860, 1520);
    const Rgb logo = at(540, 520); // the big orange sphere of the logo
    const Rgb sky = at(540, 40);
    SDL_FreeSurface(rgba);
    EXPECT_GT(filled.r, 200);
    EXPECT_GT(filled.g, 130);
    EXPECT_LT(filled.b, 120);
    EXPECT_LT(empty.r, 110) << "the right half of the track is still empty";
    EXPECT_GT(logo.r, 180);
    EXPECT_LT(logo.b, 110);
    EXPECT_LT(sky.r, 90) << "a dark sky behind the title";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
