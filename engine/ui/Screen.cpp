/*
 * Converts between window pixels and canvas units, using one process-wide size that starts at the
 * reference resolution. SetSize writes that size and the other functions read it on each call, so
 * a resize affects the next conversion at once.
 */
#include "engine/ui/Screen.h"

#include "engine/StaticReset.h"

#include <algorithm>

namespace engine
{

namespace
{
struct ScreenSize
{
    int width = static_cast<int>(Screen::kReferenceWidth);
    int height = static_cast<int>(Screen::kReferenceHeight);
};

ScreenSize &Size()
{
    static ScreenSize size;
    // The local static makes this registration happen once, on the first call; the callback puts
    // the reference size back.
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
    // At least one pixel per side keeps the scale above zero, since ScreenToCanvas divides by it.
    Size() = {std::max(1, width), std::max(1, height)};
}

float Screen::GetScale()
{
    // The smaller ratio lets both sides fit: 1080 × 2400 gives min(1, 1.25) = 1.
    return std::min(static_cast<float>(Size().width) / kReferenceWidth,
                    static_cast<float>(Size().height) / kReferenceHeight);
}

Vec2 Screen::ScreenToCanvas(Vec2 screenPoint)
{
    const float scale = GetScale();
    const float cx = static_cast<float>(Size().width) * 0.5f;
    const float cy = static_cast<float>(Size().height) * 0.5f;
    // At the reference size, pixel (0, 0) becomes (-540, 960); the swapped subtraction flips y.
    return {(screenPoint.x - cx) / scale, (cy - screenPoint.y) / scale};
}

Vec2 Screen::CanvasToScreen(Vec2 canvasPoint)
{
    const float scale = GetScale();
    const float cx = static_cast<float>(Size().width) * 0.5f;
    const float cy = static_cast<float>(Size().height) * 0.5f;
    return {cx + canvasPoint.x * scale, cy - canvasPoint.y * scale};
}

} // namespace engine
