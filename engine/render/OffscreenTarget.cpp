#include "engine/render/OffscreenTarget.h"

#include "engine/Log.h"
#include "engine/render/PngWriter.h"

#include <SDL.h>

namespace engine
{

std::unique_ptr<OffscreenTarget> OffscreenTarget::Create(int width, int height)
{
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
    {
        Log::Error(std::string("cannot make an offscreen surface: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer *renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr)
    {
        Log::Error(std::string("cannot make a software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<OffscreenTarget>(new OffscreenTarget(surface, renderer));
}

OffscreenTarget::~OffscreenTarget()
{
    SDL_DestroyRenderer(m_renderer);
    SDL_FreeSurface(m_surface);
}

int OffscreenTarget::GetWidth() const
{
    return m_surface->w;
}

int OffscreenTarget::GetHeight() const
{
    return m_surface->h;
}

bool OffscreenTarget::SavePng(const std::filesystem::path &file) const
{
    std::string error;
    if (!PngWriter::Write(*m_surface, file, error))
    {
        Log::Error("cannot write " + file.string() + ": " + error);
        return false;
    }
    return true;
}

} // namespace engine
