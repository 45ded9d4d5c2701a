#include "engine/render/Window.h"

#include "engine/Log.h"
#include "engine/ui/Screen.h"

#include <SDL.h>

#include <string_view>
#include <utility>

namespace engine
{

namespace
{

/// True when the renderer is OpenGL on a software rasteriser (Mesa's llvmpipe, softpipe or swrast),
/// unless SDL_RENDER_DRIVER asked for a renderer by name.
bool IsSoftwareOpenGl(SDL_Renderer *renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr || SDL_GetRendererInfo(renderer, &info) != 0 ||
        std::string_view(info.name).find("opengl") == std::string_view::npos)
    {
        return false;
    }
    using GetString = const unsigned char *(*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto *getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char *name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name == nullptr)
    {
        return false;
    }
    const std::string_view text(reinterpret_cast<const char *>(name));
    return text.find("llvmpipe") != std::string_view::npos || text.find("softpipe") != std::string_view::npos ||
           text.find("swrast") != std::string_view::npos || text.find("Software Rasterizer") != std::string_view::npos;
}

} // namespace

std::unique_ptr<Window> Window::Open(const std::string &title, int width, int height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        Log::Error(std::string("cannot start SDL video: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Window *window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE);
    if (window == nullptr)
    {
        Log::Error(std::string("cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer *renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer != nullptr && IsSoftwareOpenGl(renderer))
    {
        // OpenGL emulated on the processor (a virtual display, say) redraws every pixel of every frame
        // on several threads; SDL's own software renderer keeps the picture and redraws only what changed.
        Log::Info("the window's OpenGL runs on the processor: drawing with the software renderer instead");
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (renderer == nullptr)
    {
        // No GPU: SDL's software renderer draws the same picture. Its window surface goes to the display
        // as it is; through an OpenGL texture it would be drawn once more on the processor.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr)
    {
        Log::Error(std::string("cannot make a renderer for the window: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::unique_ptr<Window> result(new Window(window, renderer, (info.flags & SDL_RENDERER_SOFTWARE) != 0));
    result->UpdateScreenSize();
    return result;
}

Window::~Window()
{
    SDL_DestroyRenderer(m_renderer);
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::GetWidth() const
{
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return w;
}

int Window::GetHeight() const
{
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return h;
}

void Window::Present()
{
    SDL_RenderPresent(m_renderer);
}

void Window::Present(std::span<const SDL_Rect> parts)
{
    if (!m_software)
    {
        Present();
        return;
    }
    // The software renderer draws into the window's surface: send the display only the parts that changed.
    SDL_RenderFlush(m_renderer);
    if (!parts.empty())
    {
        SDL_UpdateWindowSurfaceRects(m_window, parts.data(), static_cast<int>(parts.size()));
    }
}

bool Window::TakePictureLost()
{
    return std::exchange(m_pictureLost, false);
}

void Window::PumpEvents(Engine &engine)
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
    {
        if (event.type == SDL_WINDOWEVENT)
        {
            switch (event.window.event)
            {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // Before the event goes on, so that listeners map its pointer positions to the new size.
                UpdateScreenSize();
                m_pictureLost = true;
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED:
                // The system may not keep what was shown: the frame is drawn again even if nothing changed.
                m_pictureLost = true;
                break;
            default:
                break;
            }
        }
        m_events.Handle(engine, event);
    }
}

void Window::UpdateScreenSize()
{
    Screen::SetSize(GetWidth(), GetHeight());
}

} // namespace engine
