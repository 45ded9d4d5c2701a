#pragma once

#include "engine/Asset.h"

#include <filesystem>
#include <memory>
#include <span>

struct SDL_Surface;

namespace engine
{

/// A PNG image, decoded to 32-bit RGBA pixels.
class Sprite final : public Asset
{
  public:
    Sprite(std::string path, SDL_Surface *surface);
    ~Sprite() override;

    int GetWidth() const;
    int GetHeight() const;
    /// The decoded pixels (SDL_PIXELFORMAT_RGBA32); the renderer makes its textures from them.
    SDL_Surface *GetSurface() const
    {
        return m_surface;
    }

    static std::span<const char *const> Extensions();
    static std::shared_ptr<Sprite> LoadFile(const std::filesystem::path &file, const std::string &path);

  private:
    SDL_Surface *m_surface = nullptr;
};

} // namespace engine
