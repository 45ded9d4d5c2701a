#pragma once

#include <span>

struct SDL_Rect;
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
    /// Shows what was drawn this frame, where only `parts` changed.
    virtual void Present(std::span<const SDL_Rect> /*parts*/)
    {
        Present();
    }
    /// True, once, when the picture last presented was lost (a window uncovered or restored): the next
    /// frame is drawn even if nothing in it changed.
    virtual bool TakePictureLost()
    {
        return false;
    }
    /// True when what was drawn stays on the target between frames (a surface in memory, a window drawn
    /// by the software rasteriser): a frame then draws only the part that changed.
    virtual bool KeepsPicture() const
    {
        return false;
    }
    /// True for a window: textures are then scaled once to the size they are shown at, not on every copy.
    virtual bool IsWindow() const
    {
        return false;
    }
};

} // namespace engine
