#include "engine/Sprite.h"

#include "engine/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace engine
{

namespace
{

// Past these the header is refused before anything is decoded: the game's largest art is under
// 1000 pixels a side, and one image must not take more than the whole asset budget (64 MiB).
constexpr std::uint32_t kMaxSide = 8192;
constexpr std::uint64_t kMaxPixels = std::uint64_t{4096} * 4096;

std::uint32_t BigEndian32(const unsigned char *bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

} // namespace

Sprite::Sprite(std::string path, std::filesystem::path file, int width, int height)
    : Asset(std::move(path)), m_file(std::move(file)), m_width(width), m_height(height)
{
}

Sprite::~Sprite()
{
    SDL_FreeSurface(m_surface);
}

SDL_Surface *Sprite::GetSurface() const
{
    const std::lock_guard lock(m_decoding);
    Decode();
    if (!m_decodeError.empty())
    {
        Log::Warning(m_decodeError);
        m_decodeError.clear();
    }
    return m_surface;
}

void Sprite::DecodeAhead() const
{
    const std::lock_guard lock(m_decoding);
    Decode();
}

bool Sprite::IsDecoded() const
{
    const std::lock_guard lock(m_decoding);
    return m_surface != nullptr;
}

void Sprite::Decode() const
{
    if (m_decodeTried)
    {
        return;
    }
    m_decodeTried = true;
    SDL_Surface *loaded = IMG_Load(m_file.string().c_str());
    if (loaded == nullptr)
    {
        m_decodeError = "cannot decode " + m_file.string() + ": " + IMG_GetError();
        return;
    }
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr)
    {
        m_decodeError = "cannot convert " + m_file.string() + ": " + SDL_GetError();
        return;
    }
    if (rgba->w != m_width || rgba->h != m_height)
    {
        m_decodeError = "cannot decode " + m_file.string() + ": its pixels do not match its header";
        SDL_FreeSurface(rgba);
        return;
    }
    m_surface = rgba;
}

std::size_t Sprite::GetMemoryBytes() const
{
    const std::size_t header = sizeof(Sprite) + GetPath().size() + m_file.native().size();
    const std::lock_guard lock(m_decoding);
    return m_surface != nullptr ? header + static_cast<std::size_t>(m_surface->pitch) * m_surface->h : header;
}

std::span<const char *const> Sprite::Extensions()
{
    static const char *const extensions[] = {".png"};
    return extensions;
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::filesystem::path &file, const std::string &path)
{
    // The signature, then the IHDR chunk (length 13, type, width, height): all that a size needs.
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::array<unsigned char, 24> head{};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char *>(head.data()), static_cast<std::streamsize>(head.size()));
    if (!in || std::memcmp(head.data(), kSignature, sizeof(kSignature)) != 0 || BigEndian32(&head[8]) != 13 ||
        std::memcmp(&head[12], "IHDR", 4) != 0)
    {
        Log::Warning("cannot decode " + file.string() + ": not a PNG image");
        return nullptr;
    }
    const std::uint32_t width = BigEndian32(&head[16]);
    const std::uint32_t height = BigEndian32(&head[20]);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        std::uint64_t{width} * height > kMaxPixels)
    {
        Log::Warning("cannot decode " + file.string() + ": an image of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels");
        return nullptr;
    }
    return std::make_shared<Sprite>(path, file, static_cast<int>(width), static_cast<int>(height));
}

} // namespace engine
