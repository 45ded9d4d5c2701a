#pragma once

#include "engine/render/RenderTarget.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <thread>

struct SDL_Surface;

namespace engine
{

/// A software renderer drawing into a surface in memory: needs no display, no video driver and no GPU.
class OffscreenTarget final : public RenderTarget
{
  public:
    /// Null (with a log line) when the surface or the renderer cannot be made.
    static std::unique_ptr<OffscreenTarget> Create(int width, int height);
    ~OffscreenTarget() override;
    OffscreenTarget(const OffscreenTarget &) = delete;
    OffscreenTarget &operator=(const OffscreenTarget &) = delete;

    SDL_Renderer *GetSdlRenderer() const override
    {
        return m_renderer;
    }
    int GetWidth() const override;
    int GetHeight() const override;
    bool KeepsPicture() const override
    {
        return true;
    }
    /// The pixels drawn so far (SDL_PIXELFORMAT_ARGB8888: the software renderer blits fastest into it).
    SDL_Surface *GetSurface() const
    {
        return m_surface;
    }
    /// Writes what was drawn as a PNG; false (with a log line) on failure.
    bool SavePng(const std::filesystem::path &file) const;

  private:
    OffscreenTarget(SDL_Surface *surface, SDL_Renderer *renderer) : m_surface(surface), m_renderer(renderer)
    {
    }

    SDL_Surface *m_surface = nullptr;
    SDL_Renderer *m_renderer = nullptr;
    std::size_t m_pixelBytes = 0; // the surface's pixels, mapped here
    std::thread m_prefault;
};

} // namespace engine
