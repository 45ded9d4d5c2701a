#pragma once

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace testing_support
{

/// Renders a test's scene offscreen at the reference size, reads its pixels and keeps PNGs to look
/// at (in $MORVESSA_SHOT_DIR, else the build folder's tests/pictures).
class OffscreenShot
{
  public:
    /// Makes the engine's renderer draw into a new 1080 × 1920 offscreen target; null if none can be made.
    static engine::OffscreenTarget *Attach(engine::Engine &engine)
    {
        auto target = engine::OffscreenTarget::Create(1080, 1920);
        engine::OffscreenTarget *raw = target.get();
        if (target)
        {
            engine.GetService<engine::Renderer>().SetTarget(std::move(target));
        }
        return raw;
    }
    /// A light board behind dialogs, so that their mask shows.
    static void AddBackdrop(engine::Node &canvas)
    {
        engine::Node &backdrop = engine::Node::CreateUi("Backdrop", &canvas);
        backdrop.SetSizeDelta({1080.0f, 1920.0f});
        backdrop.AddComponent<engine::Image>().SetColor({0.55f, 0.75f, 0.95f, 1.0f});
    }
    static bool Save(const engine::OffscreenTarget &target, const std::string &file)
    {
        const char *dir = std::getenv("MORVESSA_SHOT_DIR");
        const std::filesystem::path folder = dir != nullptr ? dir : MORVESSA_TEST_PICTURE_DIR;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        return target.SavePng(folder / file);
    }
    /// The pixel at a screen point as 0xRRGGBB.
    static std::uint32_t Pixel(const engine::OffscreenTarget &target, int x, int y)
    {
        SDL_Surface *surface = target.GetSurface();
        const auto *row = static_cast<const std::uint8_t *>(surface->pixels) + y * surface->pitch;
        std::uint32_t raw = 0;
        std::memcpy(&raw, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
        std::uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(raw, surface->format, &r, &g, &b);
        return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
    }
};

} // namespace testing_support
