#pragma once

#include "engine/Asset.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>

struct SDL_Surface;

namespace engine
{

/// A PNG image. Loading reads only its size (the IHDR chunk); the pixels are decoded when first asked
/// for, so a run that draws nothing (the null renderer) decodes nothing.
class Sprite final : public Asset
{
  public:
    Sprite(std::string path, std::filesystem::path file, int width, int height);
    ~Sprite() override;

    int GetWidth() const
    {
        return m_width;
    }
    int GetHeight() const
    {
        return m_height;
    }
    /// The decoded pixels (SDL_PIXELFORMAT_RGBA32), decoded on the first call; null (with one warning)
    /// when the file does not decode. The renderer makes its textures from them.
    SDL_Surface *GetSurface() const;
    /// Decodes the pixels now, from any thread, without logging; GetSurface then answers at once (and
    /// warns, on its own thread, if they did not decode). While one thread decodes a sprite, others wait.
    void DecodeAhead() const;
    bool IsDecoded() const;
    std::size_t GetMemoryBytes() const override;

    /// Decodes those of `sprites` not decoded yet, on several threads: a frame that shows many new
    /// sprites at once (the first one, a dialog opening) need not decode them one after another. Their
    /// GetSurface then answers at once, and warns as it would have for one that does not decode.
    static void DecodeAll(std::span<const Sprite *const> sprites);

    static std::span<const char *const> Extensions();
    /// Null (and a warning) when the file is not a PNG with a sane size.
    static std::shared_ptr<Sprite> LoadFile(const std::filesystem::path &file, const std::string &path);

  private:
    /// Decodes the file into m_surface, or says why not in m_decodeError; under m_decoding.
    void Decode() const;
    bool DecodeTried() const;

    std::filesystem::path m_file;
    int m_width = 0;
    int m_height = 0;
    mutable std::mutex m_decoding;
    mutable SDL_Surface *m_surface = nullptr;
    mutable bool m_decodeTried = false;
    mutable std::string m_decodeError; // until GetSurface has warned of it
};

} // namespace engine
