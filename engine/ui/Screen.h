#pragma once

#include "engine/Math.h"

namespace engine
{

/// The screen and how the 1080 × 1920 reference canvas fits it: scaled to fit, aspect kept,
/// centred (letterboxed). Canvas points are UI units with the origin at the canvas centre and y up,
/// which is also the world placement of nodes under a root canvas. Screen points are pixels from the
/// top-left corner, y down. Headless, the screen is the reference size.
class Screen
{
  public:
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;

    static int GetWidth();
    static int GetHeight();
    /// Set by the window when it opens or resizes.
    static void SetSize(int width, int height);

    /// Keeps the bottom of the screen free of the canvas, `units` high in reference units scaled as
    /// the whole screen would scale them: the band a phone game reserves for a banner ad. The canvas
    /// fits the rest, aspect kept; 0 gives the whole screen back. Points in the band map to canvas
    /// points below the reference canvas.
    static void SetBottomBand(float units);
    /// The band's height in pixels (0 without one).
    static int GetBottomBandPixels();

    /// Pixels per UI unit.
    static float GetScale();
    static Vec2 ScreenToCanvas(Vec2 screenPoint);
    static Vec2 CanvasToScreen(Vec2 canvasPoint);
};

} // namespace engine
