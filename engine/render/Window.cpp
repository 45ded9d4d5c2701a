#include "engine/render/Window.h"

#include "engine/Log.h"
#include "engine/ui/Screen.h"

#include <SDL.h>

#include <utility>

namespace engine
{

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
    if (renderer == nullptr)
    {
        // No GPU (a virtual display, say): SDL's software renderer draws the same picture.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr)
    {
        Log::Error(std::string("cannot make a renderer for the window: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::unique_ptr<Window> result(new Window(window, renderer));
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
