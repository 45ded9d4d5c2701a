/*
 * Holds the screen size and the bottom band in one shared static and converts points between
 * screen pixels and canvas units. Scale and centre are worked out anew on each call, so a resize
 * or a new band counts from the next conversion. On a 1080 by 1920 screen, a band of 192 units
 * takes 192 pixels, leaves 1728, and gives a scale of min(1, 0.9) = 0.9.
 */
#include "engine/ui/Screen.h"

#include "engine/StaticReset.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
struct ScreenSize
{
    int width = static_cast<int>(Screen::kReferenceWidth);
    int height = static_cast<int>(Screen::kReferenceHeight);
    float bandUnits = 0.0f;
};

ScreenSize &Size()
{
    static ScreenSize size;
    // Initialised on the first call only, so the reset callback is registered once.
    static const bool registered = StaticReset::Register([] { size = ScreenSize{}; });
    (void)registered;
    return size;
}
} // namespace

int Screen::GetWidth()
{
    return Size().width;
}

int Screen::GetHeight()
{
    return Size().height;
}

void Screen::SetSize(int width, int height)
{
    // At least one pixel each way keeps the scale above zero; ScreenToCanvas divides by it.
    Size().width = std::max(1, width);
    Size().height = std::max(1, height);
}

void Screen::SetBottomBand(float units)
{
    // At most half the reference height: the canvas always keeps most of the screen.
    Size().bandUnits = std::clamp(units, 0.0f, kReferenceHeight / 2.0f);
}

int Screen::GetBottomBandPixels()
{
    // Takes the whole screen's scale, not GetScale, which needs this band height itself and would
    // recurse.
    const float whole = std::min(static_cast<float>(Size().width) / kReferenceWidth,
                                 static_cast<float>(Size().height) / kReferenceHeight);
    return static_cast<int>(std::lround(Size().bandUnits * whole));
}

namespace
{
/// The part of the screen the canvas fits: all of it above the band.
float CanvasAreaHeight()
{
    return static_cast<float>(std::max(1, Size().height - Screen::GetBottomBandPixels()));
}
} // namespace

float Screen::GetScale()
{
    return std::min(static_cast<float>(Size().width) / kReferenceWidth, CanvasAreaHeight() / kReferenceHeight);
}

Vec2 Screen::ScreenToCanvas(Vec2 screenPoint)
{
    const float scale = GetScale();
    const float cx = static_cast<float>(Size().width) * 0.5f;
    const float cy = CanvasAreaHeight() * 0.5f;
    // Screen y runs down and canvas y up, so y is subtracted the other way round.
    return {(screenPoint.x - cx) / scale, (cy - screenPoint.y) / scale};
}

Vec2 Screen::CanvasToScreen(Vec2 canvasPoint)
{
    const float scale = GetScale();
    const float cx = static_cast<float>(Size().width) * 0.5f;
    const float cy = CanvasAreaHeight() * 0.5f;
    return {cx + canvasPoint.x * scale, cy - canvasPoint.y * scale};
}

} // namespace engine
