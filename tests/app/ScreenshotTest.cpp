// Runs the game executable to render the widget gallery offscreen, without any display.
#include "support/EngineTest.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace
{

// Starts the built executable as its own process through the shell, then decodes the PNG it leaves
// and checks exit status, size and number of distinct colours, so a blank picture fails even when
// the process reports success.
TEST(ScreenshotTest, GalleryRendersWithoutADisplay)
{
    const auto dir = testing_support::MakeTempDir("morvessa-shot-");
    const auto png = dir / "gallery.png";
    // Both display variables are removed from the child's environment, so a developer's desktop
    // session cannot be picked up. Its stderr is discarded, which is why a failing run prints the
    // command for repeating by hand.
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy '") + MORVESSA_EXE + "' --screenshot '" +
        png.string() + "' --frames 5 --assets '" + MORVESSA_ASSET_DIR + "' --assets '" + MORVESSA_TEST_ASSET_DIR +
        "' --scene Prefabs/WidgetGallery --data-dir '" + (dir / "data").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(std::filesystem::exists(png));

    SDL_Surface *loaded = IMG_Load(png.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 1080);
    EXPECT_EQ(rgba->h, 1920);
    std::set<Uint32> colours;
    for (int y = 0; y < rgba->h; y += 2)
    {
        // The pitch counts bytes and may include padding, so the row offset is added to a byte
        // pointer before the cast to 32-bit pixels.
        const auto *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(rgba->pixels) + y * rgba->pitch);
        for (int x = 0; x < rgba->w; x += 2)
        {
            colours.insert(row[x]);
        }
    }
    SDL_FreeSurface(rgba);
    // Widgets, sprites, antialiased text and fades: thousands of colours, not a blank frame.
    EXPECT_GT(colours.size(), 2000u);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
