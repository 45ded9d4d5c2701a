#pragma once

#include "engine/render/PngWriter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace testing_support
{

/// Writes a `w` × `h` PNG to `file` whose pixel (x, y) is (x, y, 200, 255 - x) as R, G, B, A (mod 256).
inline void WriteTestPng(const std::filesystem::path &file, int w, int h)
{
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
    {
        auto *row =
            reinterpret_cast<std::uint32_t *>(static_cast<std::uint8_t *>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x)
        {
            row[x] = SDL_MapRGBA(surface->format, static_cast<Uint8>(x), static_cast<Uint8>(y), 200,
                                 static_cast<Uint8>(255 - x));
        }
    }
    std::string error;
    EXPECT_TRUE(engine::PngWriter::Write(*surface, file, error)) << error;
    SDL_FreeSurface(surface);
}

} // namespace testing_support
