#pragma once

#include "engine/render/RenderTarget.h"
#include "engine/render/WindowEvents.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine
{

class Engine;

/// The desktop window: resizable, with a renderer that draws into it. The reference canvas is fitted
/// into it, aspect kept; the screen size follows every resize.
class Window final : public RenderTarget
{
  public:
    /// Null (with a log line) when no window can be opened, for example without a display.
    static std::unique_ptr<Window> Open(const std::string &title, int width, int height);
    ~Window() override;
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    SDL_Renderer *GetSdlRenderer() const override
    {
        return m_renderer;
    }
    int GetWidth() const override;
    int GetHeight() const override;
    void Present() override;
    void Present(std::span<const SDL_Rect> parts) override;
    bool TakePictureLost() override;
    /// The software renderer draws into the window's own surface, which keeps its picture.
    bool KeepsPicture() const override
    {
        return m_software;
    }
    bool IsWindow() const override
    {
        return true;
    }

    /// Takes every pending SDL event: each goes to SdlEvents, and the window acts on the ones about
    /// itself (see WindowEvents). Call once per frame, before the frame runs.
    void PumpEvents(Engine &engine);

  private:
    Window(SDL_Window *window, SDL_Renderer *renderer, bool software)
        : m_window(window), m_renderer(renderer), m_software(software)
    {
    }
    void UpdateScreenSize();

    SDL_Window *m_window = nullptr;
    SDL_Renderer *m_renderer = nullptr;
    WindowEvents m_events;
    bool m_software = false;
    bool m_pictureLost = true;
};

} // namespace engine
