#include "engine/render/OffscreenTarget.h"

#include "engine/Log.h"
#include "engine/render/PngWriter.h"

#include <SDL.h>

#include <sys/mman.h>

#include <string>

namespace engine
{

std::unique_ptr<OffscreenTarget> OffscreenTarget::Create(int width, int height)
{
    // Fresh pages of memory are zero, as the surface starts; the kernel gives them out a page at a time
    // on first touch, a few microseconds each, so a thread of its own asks for all of them at once
    // while the run starts (that changes no byte: the first frame may draw meanwhile).
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    void *pixels = width > 0 && height > 0
                       ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                       : MAP_FAILED;
    if (pixels == MAP_FAILED)
    {
        Log::Error("cannot make an offscreen surface of " + std::to_string(width) + " x " + std::to_string(height));
        return nullptr;
    }
    SDL_Surface *surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
    {
        Log::Error(std::string("cannot make an offscreen surface: ") + SDL_GetError());
        ::munmap(pixels, bytes);
        return nullptr;
    }
    SDL_Renderer *renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr)
    {
        Log::Error(std::string("cannot make a software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        ::munmap(pixels, bytes);
        return nullptr;
    }
    auto target = std::unique_ptr<OffscreenTarget>(new OffscreenTarget(surface, renderer));
    target->m_pixelBytes = bytes;
    target->m_prefault = std::thread([pixels, bytes] { ::madvise(pixels, bytes, MADV_POPULATE_WRITE); });
    return target;
}

OffscreenTarget::~OffscreenTarget()
{
    if (m_prefault.joinable())
    {
        m_prefault.join();
    }
    SDL_DestroyRenderer(m_renderer);
    void *pixels = m_surface->pixels;
    SDL_FreeSurface(m_surface); // leaves the pixels, which it did not allocate
    ::munmap(pixels, m_pixelBytes);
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
