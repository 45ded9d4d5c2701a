#pragma once

struct SDL_Renderer;

namespace engine
{

/// Where the renderer draws: a window or an offscreen surface. Owned by the Renderer.
class RenderTarget
{
  public:
    virtual ~RenderTarget() = default;

    virtual SDL_Renderer *GetSdlRenderer() const = 0;
    /// The drawing area in pixels.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    /// Shows what was drawn this frame.
    virtual void Present()
    {
    }
    /// True, once, when the picture last presented was lost (a window uncovered or restored): the next
    /// frame is drawn even if nothing in it changed.
    virtual bool TakePictureLost()
    {
        return false;
    }
};

} // namespace engine
