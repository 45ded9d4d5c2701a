#include "engine/Sprite.h"

#include "engine/Log.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine
{

Sprite::Sprite(std::string path, SDL_Surface *surface) : Asset(std::move(path)), m_surface(surface)
{
}

Sprite::~Sprite()
{
    SDL_FreeSurface(m_surface);
}

int Sprite::GetWidth() const
{
    return m_surface->w;
}

int Sprite::GetHeight() const
{
    return m_surface->h;
}

std::span<const char *const> Sprite::Extensions()
{
    static const char *const extensions[] = {".png"};
    return extensions;
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::filesystem::path &file, const std::string &path)
{
    SDL_Surface *loaded = IMG_Load(file.string().c_str());
    if (loaded == nullptr)
    {
        Log::Warning("cannot decode " + file.string() + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr)
    {
        Log::Warning("cannot convert " + file.string() + ": " + SDL_GetError());
        return nullptr;
    }
    return std::make_shared<Sprite>(path, rgba);
}

} // namespace engine
