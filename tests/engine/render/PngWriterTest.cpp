/*
 * Writes surfaces of several pixel formats to PNG files, loads them back with SDL_image and
 * compares every pixel, alpha included. Both sides are first converted to one common format, so
 * that only colours are compared and not memory layouts. A write into a folder that does not exist
 * must fail with a message.
 */
#include "engine/render/PngWriter.h"

#include "support/EngineTest.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

/// Every pixel of both surfaces, as ARGB values.
std::vector<std::uint32_t> Argb(SDL_Surface *surface)
{
    // The conversion makes a new surface, which is freed below; the caller keeps its own.
    SDL_Surface *argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(argb->w * argb->h));
    for (int y = 0; y < argb->h; ++y)
    {
        // Rows are copied one at a time because the pitch may be larger than width * 4, and
        // padding must not enter the comparison.
        std::memcpy(&out[static_cast<std::size_t>(y * argb->w)],
                    static_cast<std::uint8_t *>(argb->pixels) + y * argb->pitch, static_cast<std::size_t>(argb->w) * 4);
    }
    SDL_FreeSurface(argb);
    return out;
}

TEST(PngWriterTest, WritesEveryPixelAndAlphaOfAnySurfaceFormat)
{
    const auto dir = testing_support::MakeTempDir("morvessa-png-");
    struct Case
    {
        Uint32 format;
        int width;
        int height;
    };
    // The last is tall enough for its rows to be compressed in several bands.
    for (const auto [format, width, height] :
         {Case{SDL_PIXELFORMAT_ARGB8888, 61, 13}, Case{SDL_PIXELFORMAT_RGBA32, 61, 13},
          Case{SDL_PIXELFORMAT_RGB888, 61, 13}, Case{SDL_PIXELFORMAT_ARGB8888, 97, 1031}})
    {
        SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
        for (int y = 0; y < surface->h; ++y)
        {
            auto *row =
                reinterpret_cast<std::uint32_t *>(static_cast<std::uint8_t *>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x)
            {
                // Each channel follows its own formula, so swapped channels or shifted rows show
                // up. The casts wrap modulo 256: at x 96, y 0 the alpha is 255 - 288 = -33, stored
                // as 223.
                row[x] = SDL_MapRGBA(surface->format, static_cast<Uint8>(4 * x), static_cast<Uint8>(19 * y),
                                     static_cast<Uint8>(x ^ y), static_cast<Uint8>(255 - 3 * x - y));
            }
        }
        const auto file = dir / "shot.png";
        std::string error;
        ASSERT_TRUE(engine::PngWriter::Write(*surface, file, error)) << SDL_GetPixelFormatName(format) << error;
        SDL_Surface *back = IMG_Load(file.string().c_str());
        ASSERT_NE(back, nullptr) << IMG_GetError();
        // SDL_PIXELFORMAT_RGB888 has no alpha channel, so its pixels convert as fully opaque.
        EXPECT_EQ(Argb(back), Argb(surface)) << SDL_GetPixelFormatName(format);
        SDL_FreeSurface(back);
        SDL_FreeSurface(surface);
    }

    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    std::string error;
    // The missing folder must not be created on the way: the call returns false and explains why
    // in `error`.
    EXPECT_FALSE(engine::PngWriter::Write(*surface, dir / "no-such-folder" / "shot.png", error));
    EXPECT_FALSE(error.empty());
    SDL_FreeSurface(surface);
    std::filesystem::remove_all(dir);
}

} // namespace
