/*
 * Turns the scene into pixels once per frame, in two steps. Build walks the sorted draw list and
 * records it as plain arrays of rectangles, vertices and indices, cut into batches with one clip
 * and one texture each; DrawBuilt then replays those arrays through SDL. Between the two, Draw
 * compares the new record with that of the picture last shown, so an unchanged frame is skipped
 * and a slightly changed one is drawn only where it differs. Textures for sprites, labels and
 * scaled copies are cached between frames and belong to the current target's SDL renderer, so they
 * have to go before the target does.
 */
#include "engine/render/Renderer.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SpriteDecoder.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/Trail.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <thread>

namespace engine
{

namespace
{

// Text textures not drawn for this many frames are let go.
constexpr std::uint64_t kTextIdleFrames = 120;
// Labels a frame shows for the first time (a dialog opening) are drawn on up to this many threads.
constexpr std::size_t kMaxTextThreads = 4;
// How far ahead batches are looked for when pairing two frames' batches after some came or went.
constexpr std::size_t kAlignLookahead = 8;
// Changed parts of a frame drawn separately; more are drawn as one.
constexpr std::size_t kMaxDamageParts = 8;

/// Node space (UI units from the pivot) to target pixels: an affine map, so three points describe it.
struct Affine
{
    // The origin is the pixel where the pivot lands. Each axis is the pixel step for one UI unit
    // along it, so rotation, scale and mirroring all show up in the two axes.
    Vec2 origin;
    Vec2 axisX;
    Vec2 axisY;

    static Affine ForNode(const Node &node)
    {
        // Subtracting the mapped pivot from the two mapped unit points cancels the translation and
        // leaves pure directions. This holds only because the node and canvas transforms are both
        // affine.
        const Vec2 o = Screen::CanvasToScreen(node.LocalToWorld({0.0f, 0.0f}));
        return {o, Screen::CanvasToScreen(node.LocalToWorld({1.0f, 0.0f})) - o,
                Screen::CanvasToScreen(node.LocalToWorld({0.0f, 1.0f})) - o};
    }
    Vec2 Apply(Vec2 p) const
    {
        return origin + axisX * p.x + axisY * p.y;
    }
    bool IsAxisAligned() const
    {
        return std::abs(axisX.y) < 1e-4f && std::abs(axisY.x) < 1e-4f;
    }
    /// Axis-aligned and not mirrored: node space x right, y up maps to pixels right and down.
    bool IsUpright() const
    {
        return IsAxisAligned() && axisX.x > 0.0f && axisY.y < 0.0f;
    }
};

// The extra alpha scales only the alpha channel, and values outside 0..1 are clamped before
// rounding. An opaque colour in a group at 0.5 gives 127.5, which rounds to 128.
SDL_Color ToSdl(Color c, float alpha)
{
    const auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

Color LerpColor(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Appends shapes to the arrays of the frame being built. A shape ends up either as a rectangle,
// which SDL can copy directly, or as triangles. The arrays are held by reference, so a builder is
// good only while its batch is being built.
class GeometryBuilder
{
  public:
    using RectQuad = Renderer::RectQuad;

    /// Indices count from `base`, the first vertex of the batch being built.
    GeometryBuilder(std::vector<SDL_Vertex> &vertices, std::vector<int> &indices, std::vector<RectQuad> &rects,
                    std::size_t base)
        : m_vertices(vertices), m_indices(indices), m_rects(rects), m_base(base)
    {
    }

    // Takes the vertex as it is, in target pixels and with texture v already running down. The
    // returned index counts from the batch's first vertex, because DrawBatch hands SDL a pointer
    // to that vertex.
    int Raw(const SDL_Vertex &vertex)
    {
        m_vertices.push_back(vertex);
        return static_cast<int>(m_vertices.size() - 1 - m_base);
    }
    int Vertex(Vec2 screen, SDL_Color color, Vec2 uv)
    {
        // Texture v runs downwards, node space upwards.
        return Raw({{screen.x, screen.y}, color, {uv.x, 1.0f - uv.y}});
    }
    void Triangle(int a, int b, int c)
    {
        m_indices.insert(m_indices.end(), {a, b, c});
    }
    /// An axis-aligned rectangle of node space with its stretch of the texture.
    void Quad(const Affine &map, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, SDL_Color color)
    {
        // Callers lean on this: a sliced image without a left border yields a first column of zero
        // width, and a bar filled to 0 a quad of no size. Both vanish here.
        if (max.x <= min.x || max.y <= min.y)
        {
            return;
        }
        // An upright quad stays a rectangle, so it can use a plain copy or fill and a copy scaled
        // beforehand. Rotated, skewed or mirrored quads cannot be described that way and go on as
        // triangles.
        if (map.IsUpright())
        {
            // Node y grows upwards, so the top left pixel corner comes from min.x with max.y. The
            // v range is flipped for the same reason: uvMin.y of 0, the bottom, becomes v1 of 1.
            const Vec2 topLeft = map.Apply({min.x, max.y});
            const Vec2 bottomRight = map.Apply({max.x, min.y});
            m_rects.push_back({topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y, uvMin.x,
                               1.0f - uvMax.y, uvMax.x, 1.0f - uvMin.y, color.r, color.g, color.b, color.a});
            return;
        }
        // The corners run round the rectangle from min, and the diagonal from a to c splits it
        // into two triangles that share that edge.
        const int a = Vertex(map.Apply(min), color, uvMin);
        const int b = Vertex(map.Apply({max.x, min.y}), color, {uvMax.x, uvMin.y});
        const int c = Vertex(map.Apply(max), color, uvMax);
        const int d = Vertex(map.Apply({min.x, max.y}), color, {uvMin.x, uvMax.y});
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

  private:
    std::vector<SDL_Vertex> &m_vertices;
    std::vector<int> &m_indices;
    std::vector<RectQuad> &m_rects;
    // Where the current batch starts in the vertex array. It has to equal the end of the batch
    // before it, which is what BatchVertexBase returns.
    std::size_t m_base;
};

// Angles are in degrees, counted from the right and growing towards the top, as node space has y
// upwards.
float OriginAngle(FillOrigin origin)
{
    switch (origin)
    {
    case FillOrigin::Bottom:
        return 270.0f;
    case FillOrigin::Right:
        return 0.0f;
    case FillOrigin::Top:
        return 90.0f;
    case FillOrigin::Left:
        return 180.0f;
    }
    // Reached only by a value outside the enumerators, which is then treated like Top.
    return 90.0f;
}

/// Where the ray from the centre of the unit square at `degrees` leaves it, in 0..1 coordinates.
Vec2 SquareEdgePoint(float degrees)
{
    // Scaling the direction so that its larger component becomes 0.5 puts the point on the
    // square's edge. At 0 degrees that gives (1, 0.5); at 45 degrees both components are 0.707, k
    // is 0.707, and the point is the corner (1, 1).
    const float r = degrees * kDegToRad;
    const Vec2 d{std::cos(r), std::sin(r)};
    const float k = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
    return {0.5f + d.x * k, 0.5f + d.y * k};
}

// Draws the filled part as a fan of triangles round the centre. Angles are measured along the
// sweep from the origin, so one loop serves both directions and the sign is applied only when an
// angle becomes a point.
void BuildRadialFill(GeometryBuilder &geo, const Affine &map, Vec2 min, Vec2 size, const Image &image, SDL_Color color)
{
    const float sweep = image.GetFillAmount() * 360.0f;
    if (sweep <= 0.0f)
    {
        return;
    }
    const float start = OriginAngle(image.GetFillOrigin());
    const float sign = image.IsFillClockwise() ? -1.0f : 1.0f;
    // Between the start, the square's corners and the end the edge is straight, so a fan over those
    // angles covers the filled part exactly.
    std::vector<float> steps{0.0f};
    // Keeps the corners that lie strictly inside the sweep; one at its very start or end would add
    // a triangle of no area. With origin Top, clockwise, a quarter filled, start is 90 and sweep
    // 90: the corner at 45 gives rel 45 and stays, the others fall outside, and the fan gets the
    // steps 0, 45 and 90.
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f})
    {
        const float rel = NormalizeDegrees(sign * (corner - start));
        if (rel > 0.0f && rel < sweep)
        {
            steps.push_back(rel);
        }
    }
    // The corners were visited by absolute angle, not in the order the sweep meets them. Unsorted,
    // the fan would fold back over itself and blend some pixels twice.
    std::sort(steps.begin(), steps.end());
    steps.push_back(sweep);
    // The same unit coordinates place a point in the rectangle and in the texture, so the fill
    // uncovers the picture in place instead of stretching it.
    const auto toLocal = [&](Vec2 unit) { return Vec2{min.x + unit.x * size.x, min.y + unit.y * size.y}; };
    const int centre = geo.Vertex(map.Apply(toLocal({0.5f, 0.5f})), color, {0.5f, 0.5f});
    // The first edge point has no partner yet; from the second on, each forms a triangle with the
    // centre and the point before it.
    int previous = -1;
    for (float rel : steps)
    {
        const Vec2 unit = SquareEdgePoint(start + sign * rel);
        const int v = geo.Vertex(map.Apply(toLocal(unit)), color, unit);
        if (previous >= 0)
        {
            geo.Triangle(centre, previous, v);
        }
        previous = v;
    }
}

// Adds the shapes for one image in node space and leaves it to Quad whether they become rectangles
// or triangles. The caller closes the batch with EndBatch.
void BuildImage(GeometryBuilder &geo, const Image &image, const Affine &map, SDL_Color color)
{
    const Node &node = image.GetNode();
    const Vec2 min = node.GetRectMin();
    const Vec2 size = node.GetRectSize();
    const Vec2 max = min + size;
    const Sprite *sprite = image.GetSprite().get();

    switch (image.GetType())
    {
    case ImageType::Simple:
        geo.Quad(map, min, max, {0.0f, 0.0f}, {1.0f, 1.0f}, color);
        return;
    case ImageType::Sliced:
    {
        ImageBorder b = image.GetBorder();
        // Without a sprite there is no texture size to divide the borders by, and without borders
        // the nine pieces would be one anyway.
        if (sprite == nullptr || (b.left + b.right <= 0.0f && b.top + b.bottom <= 0.0f))
        {
            geo.Quad(map, min, max, {0.0f, 0.0f}, {1.0f, 1.0f}, color);
            return;
        }
        // Borders that do not fit shrink together, as the rectangle gets smaller than the corners.
        const float fitX = b.left + b.right > size.x ? size.x / (b.left + b.right) : 1.0f;
        // Borders of 30 and 30 in a rectangle 40 high give a fit of 2/3: each shrinks to 20 and
        // nothing is left for the middle row.
        const float fitY = b.bottom + b.top > size.y ? size.y / (b.bottom + b.top) : 1.0f;
        const auto sw = static_cast<float>(sprite->GetWidth());
        const auto sh = static_cast<float>(sprite->GetHeight());
        // Only the drawn positions shrink with the fit. The texture cuts further down keep the
        // full borders, so corners that do not fit are scaled down rather than cropped.
        std::array<float, 4> xs{min.x, min.x + b.left * fitX, max.x - b.right * fitX, max.x};
        std::array<float, 4> ys{min.y, min.y + b.bottom * fitY, max.y - b.top * fitY, max.y};
        if (map.IsUpright())
        {
            // The pieces meet on whole pixels: drawn as rectangles, each rounds its own edges, and
            // edges between pixels would leave seams between the pieces.
            for (float &x : xs)
            {
                // Goes to pixels, rounds, and comes back to node space. With the origin at 100.3
                // and 2 pixels per unit, x = 10 maps to 120.3, rounds to 120 and returns as 9.85.
                // An upright map has a positive axisX.x and a negative axisY.y, so neither
                // division is by zero.
                x = (std::round(map.origin.x + map.axisX.x * x) - map.origin.x) / map.axisX.x;
            }
            for (float &y : ys)
            {
                y = (std::round(map.origin.y + map.axisY.y * y) - map.origin.y) / map.axisY.y;
            }
        }
        // A border counts as UI units on the node and as pixels in the sprite: a left border of 16
        // on a sprite 64 wide cuts the texture at 0.25.
        const std::array<float, 4> us{0.0f, b.left / sw, 1.0f - b.right / sw, 1.0f};
        const std::array<float, 4> vs{0.0f, b.bottom / sh, 1.0f - b.top / sh, 1.0f};
        // Row 0 is the bottom, matching ys and vs. Neighbouring pieces take their shared edge from
        // the same array element, so they cannot drift apart.
        for (int row = 0; row < 3; ++row)
        {
            for (int col = 0; col < 3; ++col)
            {
                geo.Quad(map, {xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row]},
                         {us[col + 1], vs[row + 1]}, color);
            }
        }
        return;
    }
    case ImageType::Filled:
    {
        // A partial fill cuts the rectangle and the texture by the same share, so the art is
        // revealed, not squeezed. A bar 200 wide filled to 0.25 from the right starts at max.x -
        // 50 and samples from u = 0.75.
        const float a = image.GetFillAmount();
        switch (image.GetFillMethod())
        {
        case FillMethod::Horizontal:
            // An origin that does not fit the method, such as Top here, fills from the left; the
            // vertical fill falls back to the bottom in the same way.
            if (image.GetFillOrigin() == FillOrigin::Right)
            {
                geo.Quad(map, {max.x - size.x * a, min.y}, max, {1.0f - a, 0.0f}, {1.0f, 1.0f}, color);
            }
            else
            {
                geo.Quad(map, min, {min.x + size.x * a, max.y}, {0.0f, 0.0f}, {a, 1.0f}, color);
            }
            return;
        case FillMethod::Vertical:
            if (image.GetFillOrigin() == FillOrigin::Top)
            {
                geo.Quad(map, {min.x, max.y - size.y * a}, max, {0.0f, 1.0f - a}, {1.0f, 1.0f}, color);
            }
            else
            {
                geo.Quad(map, min, {max.x, min.y + size.y * a}, {0.0f, 0.0f}, {1.0f, a}, color);
            }
            return;
        case FillMethod::Radial360:
            BuildRadialFill(geo, map, min, size, image, color);
            return;
        }
        return;
    }
    }
}

// Labels with equal keys share one texture, so whatever changes the rasterised pixels for a given
// font has to be in here. Vertical alignment is left out, as it only moves the finished texture.
// The label's own text comes last, so commas or bars in it cannot be mistaken for the fields
// before it.
std::string TextKey(const Text &text, int fontPixels, int wrapPixels, int horizontal)
{
    // The group's alpha stays out of the key and is applied when the texture is copied, so a label
    // fading with its group keeps one texture throughout.
    const SDL_Color c = ToSdl(text.GetColor(), 1.0f);
    std::string key;
    key.reserve(text.GetText().size() + 24);
    key.append(std::to_string(fontPixels)).push_back(',');
    key.append(std::to_string(wrapPixels)).push_back(',');
    key.append(std::to_string((c.r << 24) | (c.g << 16) | (c.b << 8) | c.a)).push_back(',');
    key.push_back(static_cast<char>('0' + horizontal));
    key.push_back(text.IsRichText() ? 'r' : 'p');
    key.push_back('|');
    key.append(text.GetText());
    return key;
}

/// 0 left, 1 centre, 2 right; and 0 upper, 1 middle, 2 lower.
int HorizontalOf(TextAlignment a)
{
    // Relies on the alignments being numbered row by row, three to a row: value 5 is right (5 % 3
    // = 2) and middle (5 / 3 = 1).
    return static_cast<int>(a) % 3;
}
int VerticalOf(TextAlignment a)
{
    return static_cast<int>(a) / 3;
}

} // namespace

// The stage callback captures this, so the renderer must stay where it is in memory until the
// destructor removes the stage.
Renderer::Renderer(Engine &engine) : m_engine(engine), m_fontPath(FontLibrary::DefaultPath())
{
    m_stage = m_engine.AddStage(Stage::Render, [this] { Draw(); });
}

Renderer::~Renderer()
{
    // The order matters. With the stage gone Draw cannot be called on a half-destroyed object, and
    // the textures are destroyed while the SDL renderer they belong to still exists.
    m_engine.RemoveStage(m_stage);
    m_decoder.reset();
    ReleaseTextures();
    m_target.reset();
    m_fonts.reset();
}

// Moves the renderer to another target, or to none when given null. Build and DrawBuilt use
// m_target unchecked, so Draw and Render test it first.
void Renderer::SetTarget(std::unique_ptr<RenderTarget> target)
{
    // The cached textures belong to the old target's SDL renderer and are useless on another, so
    // they go while that renderer is still alive.
    ReleaseTextures();
    m_target = std::move(target);
    // The record of the last frame describes the old target's picture. Trusting it could skip the
    // first frame on the new one.
    m_shownValid = false;
    m_prescale = m_target && m_target->IsWindow();
    // Only a window starts the decoder by itself, and only if there is none yet. Once made, it is
    // kept across later changes of target.
    if (m_target && m_target->IsWindow() && !m_decoder)
    {
        DecodeArtAhead();
    }
    if (m_target)
    {
        Screen::SetSize(m_target->GetWidth(), m_target->GetHeight());
        // Code that switches the draw blend mode for a step sets it back to BLEND afterwards.
        // Triangles without a texture depend on that, as SDL draws them with this mode.
        SDL_SetRenderDrawBlendMode(m_target->GetSdlRenderer(), SDL_BLENDMODE_BLEND);
    }
}

// May be called directly, whatever the target. A second call reuses the decoder and hands it the
// resources again.
void Renderer::DecodeArtAhead()
{
    if (!m_decoder)
    {
        m_decoder = std::make_unique<SpriteDecoder>();
    }
    m_decoder->AddAll(m_engine.GetResources());
}

void Renderer::WaitForArt()
{
    if (m_decoder)
    {
        m_decoder->Wait();
    }
}

// Replaces the choice SetTarget made from the kind of target, until the next SetTarget makes it
// anew. What is on the target was scaled the other way, so it no longer counts as up to date.
void Renderer::SetPrescaling(bool prescale)
{
    m_prescale = prescale;
    Invalidate();
}

void Renderer::SetFontPath(std::filesystem::path path)
{
    m_fontPath = std::move(path);
    // The cache keys do not name the font, so textures made with the old one would go on being
    // found.
    for (auto &[key, entry] : m_texts)
    {
        SDL_DestroyTexture(entry.ref.texture);
    }
    m_texts.clear();
    m_fonts.reset();
}

// Needs the target still in place, since destroying a texture reaches into its SDL renderer. The
// remembered part sizes go too: they are keyed by the serials of textures that no longer exist.
void Renderer::ReleaseTextures()
{
    for (auto &[sprite, entry] : m_sprites)
    {
        SDL_DestroyTexture(entry.ref.texture);
    }
    m_sprites.clear();
    for (auto &[key, entry] : m_texts)
    {
        SDL_DestroyTexture(entry.ref.texture);
    }
    m_texts.clear();
    for (auto &[key, entry] : m_scaled)
    {
        SDL_DestroyTexture(entry.texture);
    }
    m_scaled.clear();
    m_partSizes.clear();
}

// Clearing a vector keeps its memory, and Draw swaps the two frames, so after a few frames
// building one rarely allocates.
void Renderer::FrameContent::Clear()
{
    width = 0;
    height = 0;
    clearColor = 0;
    items = 0;
    batches.clear();
    rects.clear();
    vertices.clear();
    indices.clear();
}

// The batches are compared by their ends and the arrays as a whole. As each batch begins where the
// one before it ends, that pins down every range.
bool Renderer::FrameContent::SameAs(const FrameContent &o) const
{
    // Plain data without padding: equal bytes draw equal pixels.
    const auto sameBytes = [](const auto &a, const auto &b)
    { return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0); };
    return width == o.width && height == o.height && clearColor == o.clearColor &&
           std::equal(batches.begin(), batches.end(), o.batches.begin(), o.batches.end(),
                      [](const Batch &a, const Batch &b)
                      {
                          // Textures are told apart by serial, not by pointer: SDL may give a new
                          // texture the address of a destroyed one, and changed pixels would then
                          // pass for the same.
                          return a.clip == b.clip && a.texture.serial == b.texture.serial && a.rectEnd == b.rectEnd &&
                                 a.vertexEnd == b.vertexEnd && a.indexEnd == b.indexEnd;
                      }) &&
           sameBytes(rects, o.rects) && sameBytes(vertices, o.vertices) && sameBytes(indices, o.indices);
}

// Builds the frame, then takes the cheapest way to show it: nothing when it equals the shown one,
// the changed parts when the target keeps its picture, or else the whole frame.
void Renderer::Draw()
{
    if (!m_target)
    {
        return;
    }
    Build();
    // The target reports a loss just once, so it is asked on each Draw, even when the frame will
    // be drawn in full anyway. A report left unread would force another full frame later.
    const bool lost = m_target->TakePictureLost();
    // A skipped frame leaves m_shown alone, as it still describes what is on the target.
    if (m_shownValid && !lost && m_build.SameAs(m_shown))
    {
        ++m_stats.framesSkipped;
        return;
    }
    std::optional<std::vector<PixelRect>> damage;
    // Batches from this index on are drawn whole on top of the repaired picture. Starting at the
    // batch count means there are none.
    std::size_t overlay = m_build.batches.size();
    if (m_shownValid && !lost && m_target->KeepsPicture())
    {
        damage = Damage(overlay);
    }
    // An empty list is not the same as no list. When a dialog opens over an unchanged scene there
    // is nothing to repair, and only the overlay batches are drawn; no list means the whole frame.
    if (damage)
    {
        DrawBuilt(&*damage, overlay);
        ++m_stats.framesPartial;
        std::vector<SDL_Rect> rects;
        for (const PixelRect &r : *damage)
        {
            rects.push_back({r.x, r.y, r.w, r.h});
        }
        // The overlay is not part of the damage, so the target has to be told separately that
        // those pixels changed too.
        if (const PixelRect added = OverlayBounds(overlay); !added.IsEmpty())
        {
            rects.push_back({added.x, added.y, added.w, added.h});
        }
        m_target->Present(rects);
    }
    else
    {
        DrawBuilt();
        m_target->Present();
    }
    // Must follow the drawing, which reads m_build. The frame just drawn becomes the reference for
    // the next comparison, and the old reference is cleared and refilled by the next Build.
    std::swap(m_build, m_shown);
    m_shownValid = true;
}

// Draws the whole frame without comparing or presenting it.
void Renderer::Render()
{
    if (!m_target)
    {
        return;
    }
    Build();
    DrawBuilt();
    // The target now holds a picture that was never presented: the next Draw starts afresh.
    Invalidate();
}

namespace
{

/// Decodes together the sprites that this frame shows for the first time.
void DecodeNewSprites(const std::vector<DrawItem> &items)
{
    // Passing the sprites on together lets DecodeAll handle them as one job before DrawImage and
    // the others ask for pixels one at a time. A sprite used by several items can be listed more
    // than once.
    std::vector<const Sprite *> sprites;
    for (const DrawItem &item : items)
    {
        const Sprite *sprite = nullptr;
        // The casts are unchecked: the item's kind has to match the real type of its widget.
        switch (item.kind)
        {
        case DrawKind::Image:
            sprite = static_cast<const Image &>(*item.widget).GetSprite().get();
            break;
        case DrawKind::Particles:
            sprite = static_cast<const ParticleBurst &>(*item.widget).GetSprite().get();
            break;
        case DrawKind::Trail:
            sprite = static_cast<const Trail &>(*item.widget).GetSprite().get();
            break;
        case DrawKind::Text:
            break;
        }
        if (sprite != nullptr && !sprite->IsDecoded())
        {
            sprites.push_back(sprite);
        }
    }
    Sprite::DecodeAll(sprites);
}

} // namespace

// Records the current scene in m_build. New sprites and labels are prepared before the loop, so
// that the items mostly find their textures ready. The order of the draw list is the order of the
// batches, and so decides what covers what.
void Renderer::Build()
{
    // Counts built frames, including those Draw then skips. The age of label textures is measured
    // with it, while scaled copies are aged by the number of frames drawn.
    ++m_frame;
    // The target may have been resized since the last frame. The mapping from canvas to pixels
    // depends on this size, so it is settled before anything is placed.
    if (Screen::GetWidth() != m_target->GetWidth() || Screen::GetHeight() != m_target->GetHeight())
    {
        Screen::SetSize(m_target->GetWidth(), m_target->GetHeight());
    }
    m_build.Clear();
    m_build.width = Screen::GetWidth();
    m_build.height = Screen::GetHeight();
    const SDL_Color clear = ToSdl(m_clearColor, 1.0f);
    // Packed with red in the top byte and alpha in the lowest, the order DrawBuilt unpacks: (255,
    // 128, 0, 255) becomes 0xFF8000FF.
    m_build.clearColor = (Uint32{clear.r} << 24) | (Uint32{clear.g} << 16) | (Uint32{clear.b} << 8) | clear.a;

    // Nothing draws into the letterbox bars.
    const Vec2 topLeft = Screen::CanvasToScreen({-Screen::kReferenceWidth / 2.0f, Screen::kReferenceHeight / 2.0f});
    // The canvas has its centre at zero and y upwards, so its bottom right corner is (+width / 2,
    // -height / 2).
    const Vec2 bottomRight = Screen::CanvasToScreen({Screen::kReferenceWidth / 2.0f, -Screen::kReferenceHeight / 2.0f});
    const int left = static_cast<int>(std::lround(topLeft.x));
    const int top = static_cast<int>(std::lround(topLeft.y));
    // The size is the distance between the rounded edges, not a rounded size. Edges at 10.4 and
    // 110.6 become 10 and 111, a width of 101 that really ends on the right pixel.
    m_canvasArea = {left, top, static_cast<int>(std::lround(bottomRight.x)) - left,
                    static_cast<int>(std::lround(bottomRight.y)) - top};
    if (const int band = Screen::GetBottomBandPixels(); band > 0)
    {
        // The band under the canvas is drawn into too: it holds the banner.
        m_canvasArea = {0, top, Screen::GetWidth(), Screen::GetHeight() - top};
    }

    const std::vector<DrawItem> items = CollectDrawList(m_engine.GetScene());
    DecodeNewSprites(items);
    DrawNewTexts(items);
    for (const DrawItem &item : items)
    {
        // EndBatch puts this clip into the batch, so it has to be set before the item is drawn.
        m_itemClip = ClipFor(item);
        switch (item.kind)
        {
        case DrawKind::Image:
            DrawImage(static_cast<const Image &>(*item.widget), item.groupAlpha);
            break;
        case DrawKind::Text:
            DrawText(static_cast<const Text &>(*item.widget), item.groupAlpha);
            break;
        case DrawKind::Particles:
            DrawParticles(static_cast<const ParticleBurst &>(*item.widget), item.groupAlpha);
            break;
        case DrawKind::Trail:
            DrawTrail(static_cast<const Trail &>(*item.widget), item.groupAlpha);
            break;
        }
        ++m_build.items;
    }
    // Runs after the items, when every label drawn this frame carries the current frame number, so
    // no texture in m_build is destroyed. Batches of the shown frame may keep pointers to
    // destroyed textures, but of those only the serials are read. As the check comes every 120
    // frames, a label goes after 121 to 240 idle ones.
    if (m_frame % kTextIdleFrames == 0)
    {
        EvictTexts();
        EvictScaled();
    }
    m_stats.cachedTexts = m_texts.size();
    m_stats.cachedSprites = m_sprites.size();
}

// The item's clip is given in canvas space with y upwards, hence maxY for the top. Rounding
// outwards keeps pixels that are partly inside: 10.3 to 20.2 becomes 10 to 21. A clip entirely
// outside the canvas area ends up with no size instead of a negative one.
Renderer::PixelRect Renderer::ClipFor(const DrawItem &item) const
{
    PixelRect clip = m_canvasArea;
    if (item.clipped)
    {
        const Vec2 tl = Screen::CanvasToScreen({item.clip.minX, item.clip.maxY});
        const Vec2 br = Screen::CanvasToScreen({item.clip.maxX, item.clip.minY});
        const int x0 = std::max(clip.x, static_cast<int>(std::floor(tl.x)));
        const int y0 = std::max(clip.y, static_cast<int>(std::floor(tl.y)));
        const int x1 = std::min(clip.x + clip.w, static_cast<int>(std::ceil(br.x)));
        const int y1 = std::min(clip.y + clip.h, static_cast<int>(std::ceil(br.y)));
        clip = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    return clip;
}

// Closes a batch over everything appended since the last one. The Draw methods make the geometry
// first and call this once at the end, so each widget adds at most one batch.
void Renderer::EndBatch(TextureRef texture)
{
    const std::size_t rectBegin = m_build.batches.empty() ? 0 : m_build.batches.back().rectEnd;
    const std::size_t indexBegin = m_build.batches.empty() ? 0 : m_build.batches.back().indexEnd;
    // Without rectangles or indices there is nothing to draw. Any vertices left over are cut off
    // again, so that the next batch starts exactly where BatchVertexBase says.
    if (m_build.rects.size() == rectBegin && m_build.indices.size() == indexBegin)
    {
        m_build.vertices.resize(m_build.batches.empty() ? 0 : m_build.batches.back().vertexEnd);
        return;
    }
    // Only the ends are stored; a batch begins where its predecessor ends. Batches therefore
    // cannot be reordered or removed without moving the data too.
    m_build.batches.push_back(
        {m_itemClip, texture, m_build.rects.size(), m_build.vertices.size(), m_build.indices.size()});
}

std::size_t Renderer::BatchVertexBase() const
{
    return m_build.batches.empty() ? 0 : m_build.batches.back().vertexEnd;
}

// Rectangles that do not meet give a size of zero, never a negative one. The position then means
// nothing.
Renderer::PixelRect Renderer::PixelRect::Intersect(const PixelRect &o) const
{
    const int x0 = std::max(x, o.x);
    const int y0 = std::max(y, o.y);
    const int x1 = std::min(x + w, o.x + o.w);
    const int y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// An empty side is ignored rather than joined. Otherwise a default rectangle, used as the start of
// a running union, would stretch the result to its own position.
Renderer::PixelRect Renderer::PixelRect::Union(const PixelRect &o) const
{
    if (IsEmpty())
    {
        return o;
    }
    if (o.IsEmpty())
    {
        return *this;
    }
    const int x0 = std::min(x, o.x);
    const int y0 = std::min(y, o.y);
    return {x0, y0, std::max(x + w, o.x + o.w) - x0, std::max(y + h, o.y + o.h) - y0};
}

namespace
{

/// The texture pixels a rectangle copies and the whole pixels it covers (the software rasteriser cuts
/// towards zero); false when it copies nothing.
bool CopyRects(const Renderer::RectQuad &q, int tw, int th, SDL_Rect &source, SDL_Rect &whole)
{
    // Rounding to the nearest texel undoes the small error of dividing by the texture size before:
    // a cut at 16 of 48 is stored as 0.3333 and comes back as 16.
    const int x0 = static_cast<int>(std::lround(q.u0 * static_cast<float>(tw)));
    const int y0 = static_cast<int>(std::lround(q.v0 * static_cast<float>(th)));
    const int x1 = static_cast<int>(std::lround(q.u1 * static_cast<float>(tw)));
    const int y1 = static_cast<int>(std::lround(q.v1 * static_cast<float>(th)));
    source = {x0, y0, x1 - x0, y1 - y0};
    // A hair over the truncation: edges snapped to whole pixels (a sliced image's) must not lose a
    // pixel to float error and leave a seam.
    constexpr float kHair = 1e-3f;
    // A width that came out as 19.9999 would be cut to 19; with the hair added it is 20.
    whole = {static_cast<int>(q.x + kHair), static_cast<int>(q.y + kHair), static_cast<int>(q.w + kHair),
             static_cast<int>(q.h + kHair)};
    // Only the source decides the result. The covered pixels can still have a width or height of
    // zero, so callers check those before asking for a scaled copy.
    return x1 > x0 && y1 > y0;
}

/// Where a batch begins in its frame's arrays.
struct BatchStart
{
    std::size_t rect = 0;
    std::size_t vertex = 0;
    std::size_t index = 0;
};

// Turns the stored ends into starts: entry i holds the ends of batch i - 1, and the first is all
// zeros. This gives access to a batch without walking those before it.
template <class Batches> std::vector<BatchStart> StartsOf(const Batches &batches)
{
    std::vector<BatchStart> starts;
    starts.reserve(batches.size());
    BatchStart at;
    for (const auto &batch : batches)
    {
        starts.push_back(at);
        at = {batch.rectEnd, batch.vertexEnd, batch.indexEnd};
    }
    return starts;
}

// Compares the bytes of two stretches, which may lie at different offsets. Empty ones count as
// equal without calling memcmp, since the data pointer of an empty vector may be null.
template <class T>
bool SameRange(const std::vector<T> &a, std::size_t aBegin, std::size_t aEnd, const std::vector<T> &b,
               std::size_t bBegin, std::size_t bEnd)
{
    return aEnd - aBegin == bEnd - bBegin &&
           (aEnd == aBegin || std::memcmp(a.data() + aBegin, b.data() + bBegin, (aEnd - aBegin) * sizeof(T)) == 0);
}

} // namespace

// A pixel rectangle that holds everything the batch can touch, never larger than its clip. Damage
// relies on it not being too small, or stale pixels would stay on the target.
Renderer::PixelRect Renderer::BatchBounds(const FrameContent &frame, const Batch &batch, std::size_t rectBegin,
                                          std::size_t vertexBegin)
{
    // The limits start inside out, so the first point replaces both. If there is no point, minX
    // stays above maxX, which is tested below.
    float minX = std::numeric_limits<float>::max();
    float minY = minX;
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = maxX;
    for (std::size_t i = rectBegin; i < batch.rectEnd; ++i)
    {
        const RectQuad &q = frame.rects[i];
        minX = std::min(minX, q.x);
        minY = std::min(minY, q.y);
        maxX = std::max(maxX, q.x + q.w);
        maxY = std::max(maxY, q.y + q.h);
    }
    for (std::size_t i = vertexBegin; i < batch.vertexEnd; ++i)
    {
        const SDL_FPoint &p = frame.vertices[i].position;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    if (minX > maxX || !std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
    {
        return batch.clip; // nothing sensible to narrow it down with
    }
    // A pixel of margin: rasterisers round coordinates either way.
    const auto lo = [](float v) { return static_cast<int>(std::clamp(std::floor(v) - 1.0f, -1e6f, 1e6f)); };
    // Clamping comes before the cast because converting a float beyond the range of int is
    // undefined. Edges at 10.2 and 20.5 become 9 and 22 with the margin.
    const auto hi = [](float v) { return static_cast<int>(std::clamp(std::ceil(v) + 1.0f, -1e6f, 1e6f)); };
    const PixelRect bounds{lo(minX), lo(minY), hi(maxX) - lo(minX), hi(maxY) - lo(minY)};
    return bounds.Intersect(batch.clip);
}

// One rectangle round the batches that Draw puts on top of the kept picture; empty when there are
// none from that index on.
Renderer::PixelRect Renderer::OverlayBounds(std::size_t from) const
{
    const std::vector<BatchStart> starts = StartsOf(m_build.batches);
    PixelRect bounds;
    for (std::size_t i = from; i < m_build.batches.size(); ++i)
    {
        bounds = bounds.Union(BatchBounds(m_build, m_build.batches[i], starts[i].rect, starts[i].vertex));
    }
    return bounds.Intersect({0, 0, m_build.width, m_build.height});
}

// Compares the new frame with the shown one and returns the parts to draw again, or nothing when a
// full frame is needed or as cheap. It also sets overlay to the first batch that is to be drawn
// whole over the result. Valid only while the target still holds the picture m_shown describes.
std::optional<std::vector<Renderer::PixelRect>> Renderer::Damage(std::size_t &overlay)
{
    const FrameContent &now = m_build;
    const FrameContent &old = m_shown;
    // A new size or clear colour can touch any pixel, so there is no point in looking for parts.
    if (now.width != old.width || now.height != old.height || now.clearColor != old.clearColor)
    {
        return std::nullopt;
    }
    const std::vector<BatchStart> nowStarts = StartsOf(now.batches);
    const std::vector<BatchStart> oldStarts = StartsOf(old.batches);
    const auto same = [&](std::size_t i, std::size_t j)
    {
        const Batch &a = now.batches[i];
        const Batch &b = old.batches[j];
        const BatchStart &as = nowStarts[i];
        const BatchStart &bs = oldStarts[j];
        // A batch is judged by its content, not its place in the arrays. Indices count from the
        // batch's own first vertex, so a batch that only moved along, because one before it grew,
        // still compares equal.
        return a.clip == b.clip && a.texture.serial == b.texture.serial &&
               SameRange(now.rects, as.rect, a.rectEnd, old.rects, bs.rect, b.rectEnd) &&
               SameRange(now.vertices, as.vertex, a.vertexEnd, old.vertices, bs.vertex, b.vertexEnd) &&
               SameRange(now.indices, as.index, a.indexEnd, old.indices, bs.index, b.indexEnd);
    };
    // A pixel that no changed batch covers, then or now, is covered by the same batches in the same order:
    // alike batches pair up in order, and the others (changed, come or gone) mark what to draw again.
    const std::size_t n = now.batches.size();
    const std::size_t m = old.batches.size();
    std::vector<bool> changedNow(n, false);
    std::vector<bool> changedOld(m, false);
    overlay = n;
    if (n == m)
    {
        // With equal counts, batches are paired by position. If one went and another came
        // elsewhere, those between are marked as changed as well, which draws more than needed but
        // still the right picture.
        for (std::size_t i = 0; i < n; ++i)
        {
            changedNow[i] = changedOld[i] = !same(i, i);
        }
    }
    else
    {
        // Things came or went: pair what is alike, looking a few batches ahead past what came or went.
        std::size_t i = 0;
        std::size_t j = 0;
        // Walks both lists in step. With A B C shown and A C built, A pairs up; then C differs
        // from B but equals the next old batch, so B is marked as gone and C pairs with C.
        while (i < n && j < m)
        {
            if (same(i, j))
            {
                ++i;
                ++j;
                continue;
            }
            std::size_t gone = 0;
            std::size_t came = 0;
            for (std::size_t k = 1; k <= kAlignLookahead && gone == 0 && came == 0; ++k)
            {
                // The nearest match wins, and at equal distance a batch that went is preferred to
                // one that came.
                if (j + k < m && same(i, j + k))
                {
                    gone = k;
                }
                else if (i + k < n && same(i + k, j))
                {
                    came = k;
                }
            }
            // No match within reach: the two are taken as one batch that changed. Both sides move
            // on, so the loop always gets to an end.
            if (gone == 0 && came == 0)
            {
                changedNow[i++] = true;
                changedOld[j++] = true;
                continue;
            }
            // Marks just the batches passed over. The pair that matched is taken by the next turn
            // of the outer loop.
            for (; gone > 0; --gone)
            {
                changedOld[j++] = true;
            }
            for (; came > 0; --came)
            {
                changedNow[i++] = true;
            }
        }
        for (; j < m; ++j)
        {
            changedOld[j] = true;
        }
        // What came after all of the last frame's batches (a dialog and its mask opening over the scene)
        // is drawn whole over the kept picture once what lies under it is up to date.
        overlay = i;
    }
    std::vector<PixelRect> damage;
    const PixelRect whole{0, 0, now.width, now.height};
    // Adds a part while keeping the list free of overlaps, so no pixel is drawn for two parts and
    // the area summed up below counts each pixel once.
    const auto add = [&](PixelRect r)
    {
        r = r.Intersect(whole);
        if (r.IsEmpty())
        {
            return;
        }
        // Overlapping parts merge, until none overlaps another; few parts stay few.
        for (bool merged = true; merged;)
        {
            merged = false;
            for (std::size_t k = 0; k < damage.size(); ++k)
            {
                if (!damage[k].Intersect(r).IsEmpty())
                {
                    // The joined rectangle is larger and may now reach parts already looked at, so
                    // the search begins again from the first.
                    r = r.Union(damage[k]);
                    damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(k));
                    merged = true;
                    break;
                }
            }
        }
        damage.push_back(r);
        // The ninth part turns the whole list into one rectangle round them all. Each part means
        // another pass over the batches, so many small ones would cost more than they save.
        if (damage.size() > kMaxDamageParts)
        {
            PixelRect all;
            for (const PixelRect &part : damage)
            {
                all = all.Union(part);
            }
            damage = {all};
        }
    };
    // Stops at the overlay, as those batches are drawn in full later and need no part of their
    // own.
    for (std::size_t i = 0; i < overlay; ++i)
    {
        if (changedNow[i])
        {
            add(BatchBounds(now, now.batches[i], nowStarts[i].rect, nowStarts[i].vertex));
        }
    }
    // The old place of a batch has to be drawn again as well. A sprite that moved leaves one part
    // where it was, to uncover what lies beneath, and one where it is now.
    for (std::size_t j = 0; j < m; ++j)
    {
        if (changedOld[j])
        {
            add(BatchBounds(old, old.batches[j], oldStarts[j].rect, oldStarts[j].vertex));
        }
    }
    // A copy scaled on the fly samples its texture a little differently when cut: where one reaches into
    // a changed part, the part takes all of it, so it is drawn whole, as a full frame draws it.
    if (!damage.empty())
    {
        const std::vector<bool> exact = ExactBatches();
        // Repeats until nothing grows, since a larger part can reach into another batch that must
        // not be cut.
        for (bool grew = true; grew;)
        {
            grew = false;
            for (std::size_t i = 0; i < overlay && !grew; ++i)
            {
                if (exact[i])
                {
                    continue;
                }
                const PixelRect bounds =
                    BatchBounds(now, now.batches[i], nowStarts[i].rect, nowStarts[i].vertex).Intersect(whole);
                for (const PixelRect &part : damage)
                {
                    // Only a batch that touches the part and also sticks out of it would be cut;
                    // one wholly inside is drawn whole already.
                    if (!part.Intersect(bounds).IsEmpty() && part.Union(bounds) != part)
                    {
                        // This rewrites the list being walked, so the loop over it has to be left
                        // right away.
                        add(bounds);
                        grew = true;
                        break;
                    }
                }
            }
        }
    }
    // The parts do not overlap, so their areas simply add up. At 1920 x 1080 the limit is 1036800
    // pixels; the overlay is not counted.
    long area = 0;
    for (const PixelRect &part : damage)
    {
        area += static_cast<long>(part.w) * part.h;
    }
    // Most of the frame: drawing it all costs no more.
    if (area * 2 > static_cast<long>(whole.w) * whole.h)
    {
        return std::nullopt;
    }
    return damage;
}

// Says for each batch whether drawing it in cut pieces gives the same pixels as drawing it whole.
// Batches without a texture or without rectangles stay true. Asking may create the scaled copy on
// the spot; DrawBatch later in the frame gets the same answer, because framesDrawn has not moved
// on.
std::vector<bool> Renderer::ExactBatches()
{
    std::vector<bool> exact(m_build.batches.size(), true);
    std::size_t rectBegin = 0;
    for (std::size_t i = 0; i < m_build.batches.size(); ++i)
    {
        const Batch &batch = m_build.batches[i];
        int tw = 0;
        int th = 0;
        if (batch.texture.texture != nullptr && batch.rectEnd > rectBegin)
        {
            SDL_QueryTexture(batch.texture.texture, nullptr, nullptr, &tw, &th);
            for (std::size_t r = rectBegin; r < batch.rectEnd && exact[i]; ++r)
            {
                SDL_Rect src;
                SDL_Rect whole;
                if (!CopyRects(m_build.rects[r], tw, th, src, whole) || (whole.w == src.w && whole.h == src.h))
                {
                    continue;
                }
                // A copy made at the drawn size beforehand is copied pixel for pixel.
                exact[i] = m_prescale && whole.w > 0 && whole.h > 0 &&
                           ScaledTexture(batch.texture, src, whole.w, whole.h) != nullptr;
            }
        }
        // Has to advance for batches without a texture too, or the next one would look at the
        // wrong rectangles.
        rectBegin = batch.rectEnd;
    }
    return exact;
}

// Draws m_build onto the target. Without damage it clears and draws everything. With damage it
// fills each part with the clear colour, redraws the batches below the overlay cut to that part,
// and then draws the overlay batches once at full size.
void Renderer::DrawBuilt(const std::vector<PixelRect> *damage, std::size_t overlay)
{
    SDL_Renderer *sdl = m_target->GetSdlRenderer();
    const Uint32 clear = m_build.clearColor;
    m_stats.itemsDrawn = m_build.items;
    m_stats.geometryCalls = 0;
    // SDL's clip may have been changed since the last frame, so the remembered one cannot be
    // trusted.
    m_currentClip.reset();
    const auto setClearColor = [&]
    {
        SDL_SetRenderDrawColor(sdl, static_cast<Uint8>(clear >> 24), static_cast<Uint8>(clear >> 16),
                               static_cast<Uint8>(clear >> 8), static_cast<Uint8>(clear));
    };
    if (damage == nullptr)
    {
        SDL_RenderSetClipRect(sdl, nullptr);
        setClearColor();
        SDL_RenderClear(sdl);
        BatchStart at;
        for (const Batch &batch : m_build.batches)
        {
            // A batch with nothing to show is skipped, but the running start still moves past it,
            // since the next batch begins at its end.
            if (!batch.clip.IsEmpty())
            {
                DrawBatch(batch, batch.clip, at.rect, at.vertex, at.index);
            }
            at = {batch.rectEnd, batch.vertexEnd, batch.indexEnd};
        }
        FinishDrawn();
        return;
    }
    // Worked out once, as every part tests all of these batches again.
    std::vector<PixelRect> bounds;
    bounds.reserve(m_build.batches.size());
    BatchStart at;
    for (const Batch &batch : m_build.batches)
    {
        bounds.push_back(BatchBounds(m_build, batch, at.rect, at.vertex));
        at = {batch.rectEnd, batch.vertexEnd, batch.indexEnd};
    }
    for (const PixelRect &part : *damage)
    {
        // RenderClear ignores the clip: fill the changed part instead.
        SetClip(part);
        const SDL_Rect rect{part.x, part.y, part.w, part.h};
        // Without blending the fill replaces the old pixels, as a clear would. A translucent clear
        // colour would otherwise let the last frame show through.
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        setClearColor();
        SDL_RenderFillRect(sdl, &rect);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        at = {};
        for (std::size_t i = 0; i < overlay && i < m_build.batches.size(); ++i)
        {
            const Batch &batch = m_build.batches[i];
            // The bounds already lie within the batch's own clip, so this intersection respects
            // both.
            if (const PixelRect clip = bounds[i].Intersect(part); !clip.IsEmpty())
            {
                DrawBatch(batch, clip, at.rect, at.vertex, at.index);
            }
            at = {batch.rectEnd, batch.vertexEnd, batch.indexEnd};
        }
    }
    at = {};
    // Starts from the first batch although only the overlay is drawn, because the starts follow
    // from the batches passed on the way.
    for (std::size_t i = 0; i < m_build.batches.size(); ++i)
    {
        const Batch &batch = m_build.batches[i];
        if (i >= overlay && !batch.clip.IsEmpty())
        {
            DrawBatch(batch, batch.clip, at.rect, at.vertex, at.index);
        }
        at = {batch.rectEnd, batch.vertexEnd, batch.indexEnd};
    }
    FinishDrawn();
}

// The count of drawn frames is also the clock for ScaledTexture and EvictScaled. It goes up once
// per drawn frame, after the drawing, so all copies within a frame see the same time.
void Renderer::FinishDrawn()
{
    ++m_stats.framesDrawn;
    // Entries without a texture only mark sizes that were passed through while animating, or
    // copies that could not be made.
    m_stats.cachedScaled = static_cast<std::size_t>(std::count_if(
        m_scaled.begin(), m_scaled.end(), [](const auto &entry) { return entry.second.texture != nullptr; }));
}

// Saves the SDL call when the clip is already set. Whatever changes SDL's clip or render target by
// another way has to reset m_currentClip first.
void Renderer::SetClip(const PixelRect &clip)
{
    if (m_currentClip != clip)
    {
        m_currentClip = clip;
        const SDL_Rect rect{clip.x, clip.y, clip.w, clip.h};
        SDL_RenderSetClipRect(m_target->GetSdlRenderer(), &rect);
    }
}

// Draws one batch inside the clip, its rectangles before its triangles. The begins have to be the
// ends of the batch before it.
void Renderer::DrawBatch(const Batch &batch, const PixelRect &clip, std::size_t rectBegin, std::size_t vertexBegin,
                         std::size_t indexBegin)
{
    SDL_Renderer *sdl = m_target->GetSdlRenderer();
    SDL_Texture *texture = batch.texture.texture;
    SetClip(clip);
    if (batch.rectEnd > rectBegin)
    {
        int tw = 1;
        int th = 1;
        if (texture != nullptr)
        {
            SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        }
        for (std::size_t i = rectBegin; i < batch.rectEnd; ++i)
        {
            const RectQuad &q = m_build.rects[i];
            const SDL_FRect dst{q.x, q.y, q.w, q.h};
            if (texture == nullptr)
            {
                // Opaque fills need no blending; in software that is the difference between a memset and a blend.
                SDL_SetRenderDrawBlendMode(sdl, q.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(sdl, q.r, q.g, q.b, q.a);
                SDL_RenderFillRectF(sdl, &dst);
                SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
                ++m_stats.geometryCalls;
                continue;
            }
            SDL_Rect src;
            SDL_Rect whole;
            if (!CopyRects(q, tw, th, src, whole))
            {
                continue;
            }
            SDL_Texture *scaled = nullptr;
            // A copy at its own size needs no scaled version. For the others null comes back while
            // the part is being animated, and the direct copy below takes over.
            if (m_prescale && whole.w > 0 && whole.h > 0 && (whole.w != src.w || whole.h != src.h))
            {
                scaled = ScaledTexture(batch.texture, src, whole.w, whole.h);
                m_currentClip.reset(); // drawing the copy used the renderer
                SetClip(clip);
            }
            if (scaled != nullptr)
            {
                // Tint and alpha stay set on a texture shared by many rectangles, so they are set
                // again before each copy.
                SDL_SetTextureColorMod(scaled, q.r, q.g, q.b);
                SDL_SetTextureAlphaMod(scaled, q.a);
                // The copy has exactly the size of the whole-pixel rectangle, so nothing is
                // resampled here.
                SDL_RenderCopy(sdl, scaled, nullptr, &whole);
            }
            else
            {
                SDL_SetTextureColorMod(texture, q.r, q.g, q.b);
                SDL_SetTextureAlphaMod(texture, q.a);
                SDL_RenderCopyF(sdl, texture, &src, &dst);
            }
            ++m_stats.geometryCalls;
        }
    }
    if (batch.indexEnd > indexBegin)
    {
        // The vertex pointer is moved to the batch's first vertex, which is what its indices count
        // from.
        SDL_RenderGeometry(sdl, texture, m_build.vertices.data() + vertexBegin,
                           static_cast<int>(batch.vertexEnd - vertexBegin), m_build.indices.data() + indexBegin,
                           static_cast<int>(batch.indexEnd - indexBegin));
        ++m_stats.geometryCalls;
    }
}

std::size_t Renderer::ScaledKeyHash::operator()(const ScaledKey &k) const
{
    std::size_t h = std::hash<std::uint64_t>{}(k.serial);
    for (int v : {k.x, k.y, k.w, k.h, k.width, k.height})
    {
        // Multiplying before each mix makes the position of a value count, so parts that differ
        // only by swapped numbers, such as 10 x 20 and 20 x 10, normally hash differently.
        h = h * 1000003u ^ std::hash<int>{}(v);
    }
    return h;
}

// Returns a copy of one texture part at exactly the wanted size, or null when the caller should
// scale it while drawing. The texture stays in the cache, so the caller must not destroy it.
SDL_Texture *Renderer::ScaledTexture(const TextureRef &texture, const SDL_Rect &source, int width, int height)
{
    const ScaledKey key{texture.serial, source.x, source.y, source.w, source.h, width, height};
    const std::uint64_t now = m_stats.framesDrawn;
    // A part drawn at another size on the drawn frame before is being animated: scale it on the copy until
    // it holds still, rather than making a copy per frame. Art shown for the first time (a dialog opening)
    // gets its copy at once: making it costs what scaling on the fly does.
    auto [part, firstSeen] = m_partSizes.try_emplace({texture.serial, source.x, source.y, source.w, source.h, 0, 0});
    // The zeros in the key stand in place of the drawn size, so a part is found again whatever
    // size it is shown at.
    PartSize &size = part->second;
    // A part drawn 100 wide in drawn frame 41 and 101 wide in frame 42 counts as animated and gets
    // no copy. If it is still 101 wide in frame 43 it has come to rest, and the copy is made then.
    if (firstSeen || size.drawn != now)
    {
        // Decided at the part's first copy in a frame: a frame drawn in several parts copies it once per part.
        size.animated = !firstSeen && size.drawn + 1 == now && (size.width != width || size.height != height);
        size.drawn = now;
    }
    size.width = width;
    size.height = height;
    const bool animated = size.animated;
    // Adds an entry without a texture if this size is new. Such an entry costs little and is
    // evicted like the others once idle.
    Scaled &entry = m_scaled[key];
    entry.lastUsed = now;
    // Comes before the animation test, so a size that was copied earlier is used even in the
    // middle of an animation.
    if (entry.texture != nullptr)
    {
        return entry.texture;
    }
    if (animated)
    {
        return nullptr;
    }
    SDL_Renderer *sdl = m_target->GetSdlRenderer();
    SDL_Texture *copy = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (copy == nullptr)
    {
        return nullptr;
    }
    // The renderer's own scaling, once: the copy shows exactly what copying with scaling would.
    SDL_Texture *previous = SDL_GetRenderTarget(sdl);
    // Drawing is sent into the copy for a moment; the previous target has to be put back before
    // returning, as the frame is half drawn.
    SDL_SetRenderTarget(sdl, copy);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    // Blending is off so that the source's alpha is stored as it is. Blended onto the transparent
    // copy, translucent edges would have their colour weakened here and again when the copy is
    // drawn.
    SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_NONE);
    // Clears the tint left by the last rectangle that used this texture; the tint belongs to the
    // drawing of the copy, not to its pixels.
    SDL_SetTextureColorMod(texture.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture.texture, 255);
    SDL_RenderCopy(sdl, texture.texture, &source, nullptr);
    SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(sdl, previous);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    entry.texture = copy;
    return copy;
}

// Age is counted in drawn frames, so a still screen whose frames are skipped does not lose its
// copies. It runs within Build, when no pointer to a copy is in use.
void Renderer::EvictScaled()
{
    const std::uint64_t now = m_stats.framesDrawn;
    std::erase_if(m_scaled,
                  [now](auto &entry)
                  {
                      if (now - entry.second.lastUsed > kTextIdleFrames)
                      {
                          SDL_DestroyTexture(entry.second.texture);
                          return true;
                      }
                      return false;
                  });
    // A part forgotten here counts as new when it turns up again and gets its copy at once.
    std::erase_if(m_partSizes, [now](const auto &entry) { return now - entry.second.drawn > kTextIdleFrames; });
}

// The surface stays with the caller. Each texture gets a fresh serial, by which frames and scaled
// copies tell it from others; on failure the reference comes back empty.
Renderer::TextureRef Renderer::MakeTexture(SDL_Surface *surface)
{
    SDL_Texture *texture = SDL_CreateTextureFromSurface(m_target->GetSdlRenderer(), surface);
    if (texture == nullptr)
    {
        return {};
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return {texture, m_nextTextureSerial++};
}

// Finds or makes the texture for a sprite. The cache is keyed by address and does not keep the
// sprite alive, so a hit counts only if the entry still refers to this very sprite.
Renderer::TextureRef Renderer::TextureFor(const std::shared_ptr<Sprite> &sprite)
{
    // An empty reference is a normal result: DrawBatch then fills the shape with its plain colour.
    if (!sprite)
    {
        return {};
    }
    auto it = m_sprites.find(sprite.get());
    if (it != m_sprites.end())
    {
        if (it->second.sprite.lock() == sprite)
        {
            return it->second.ref;
        }
        // Another sprite now lives at the address of one that was unloaded.
        SDL_DestroyTexture(it->second.ref.texture);
        m_sprites.erase(it);
    }
    SDL_Surface *pixels = sprite->GetSurface();
    if (pixels == nullptr)
    {
        return {}; // the sprite said once that it does not decode
    }
    const TextureRef ref = MakeTexture(pixels);
    if (ref.texture == nullptr)
    {
        Log::Warning("cannot make a texture of " + sprite->GetPath() + ": " + SDL_GetError());
        return {};
    }
    // Let go of textures whose sprites were unloaded while we are at it.
    std::erase_if(m_sprites,
                  [](auto &entry)
                  {
                      if (entry.second.sprite.expired())
                      {
                          SDL_DestroyTexture(entry.second.ref.texture);
                          return true;
                      }
                      return false;
                  });
    m_sprites.emplace(sprite.get(), SpriteTexture{sprite, ref});
    return ref;
}

void Renderer::DrawImage(const Image &image, float alpha)
{
    const SDL_Color color = ToSdl(image.GetColor(), alpha);
    // An alpha below half a step, such as 0.001, rounds to 0. Leaving here also spares an
    // invisible image its texture.
    if (color.a == 0)
    {
        return;
    }
    const TextureRef texture = TextureFor(image.GetSprite());
    GeometryBuilder geo(m_build.vertices, m_build.indices, m_build.rects, BatchVertexBase());
    BuildImage(geo, image, Affine::ForNode(image.GetNode()), color);
    EndBatch(texture);
}

// Rasterises a label into a surface that the caller must free or pass to AddText. It runs on
// several threads at once, so it uses only the font library it is given and must not touch the
// renderer or its caches.
Renderer::TextPicture Renderer::DrawTextPicture(FontLibrary &fonts, const Text &text, int fontPixels, int wrapPixels,
                                                int horizontal)
{
    TTF_Font *font = fonts.Get(fontPixels);
    if (font == nullptr)
    {
        return {};
    }
    // Lines are measured with the same font size they are drawn in, so the wrapping matches the
    // glyphs.
    const std::vector<TextLine> lines =
        LayoutText(ParseRichText(text.GetText(), text.GetColor(), text.IsRichText()), wrapPixels,
                   [&fonts, fontPixels](std::string_view piece) { return fonts.Width(fontPixels, piece); });
    // Starts at 1 so that a label whose lines have no width still gets a surface.
    int width = 1;
    for (const TextLine &line : lines)
    {
        width = std::max(width, line.width);
    }
    const int lineSkip = TTF_FontLineSkip(font);
    const int height = std::max(1, lineSkip * static_cast<int>(lines.size()));
    SDL_Surface *canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (canvas == nullptr)
    {
        return {};
    }
    SDL_FillRect(canvas, nullptr, 0);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const TextLine &line = lines[i];
        // Lines are aligned within the widest one: in a picture 200 wide, a centred line of 120
        // starts at 40 and a right-aligned one at 80.
        const int offset = horizontal == 0 ? 0 : (horizontal == 1 ? (width - line.width) / 2 : width - line.width);
        for (const TextLine::Piece &piece : line.pieces)
        {
            SDL_Surface *glyphs = TTF_RenderUTF8_Blended(font, piece.text.c_str(), ToSdl(piece.color, 1.0f));
            if (glyphs == nullptr)
            {
                // A piece that cannot be rendered is left out and the others keep their places.
                continue;
            }
            // Pieces sit side by side: copy them, blending onto transparent pixels would darken the edges.
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
            SDL_Rect at{offset + piece.x, static_cast<int>(i) * lineSkip, glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs, nullptr, canvas, &at);
            SDL_FreeSurface(glyphs);
        }
    }
    return {canvas, width, height};
}

// Gives the pixel sizes a label is rasterised with, or nothing when it would be invisible.
// DrawNewTexts and DrawText both ask here, which makes their cache keys agree.
std::optional<Renderer::TextSize> Renderer::TextSizeOf(const Text &text, float alpha)
{
    if (text.GetText().empty() || text.GetColor().a * alpha <= 0.0f)
    {
        return std::nullopt;
    }
    // Text is rasterised for the screen, not the node's scale, so scale animations reuse one texture.
    const float scale = Screen::GetScale();
    // Font size 24 at a screen scale of 1.5 becomes 36 pixels. The minimum of 1 keeps tiny screens
    // from asking for a font of size 0.
    const int fontPixels = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.GetFontSize()) * scale)));
    // 0 stands for no wrapping, so a wrapping label gets at least 1, even in a box without width.
    const int wrapPixels =
        text.IsWrapping() ? std::max(1, static_cast<int>(std::floor(text.GetNode().GetRectSize().x * scale))) : 0;
    return TextSize{fontPixels, wrapPixels};
}

// Finds a label's texture or draws it here and now. The result points into m_texts and is good
// until that entry is evicted; null means the label cannot be drawn.
const Renderer::TextTexture *Renderer::TextureFor(const Text &text, int fontPixels, int wrapPixels)
{
    const int horizontal = HorizontalOf(text.GetAlignment());
    std::string key = TextKey(text, fontPixels, wrapPixels, horizontal);
    if (auto it = m_texts.find(key); it != m_texts.end())
    {
        // Keeps the label from being evicted. Labels drawn ahead by DrawNewTexts come through here
        // as well and count as cache hits.
        it->second.lastUsed = m_frame;
        ++m_stats.textCacheHits;
        return &it->second;
    }
    if (!m_fonts)
    {
        m_fonts = std::make_unique<FontLibrary>(m_fontPath);
    }
    ++m_stats.textRenders;
    return AddText(std::move(key), DrawTextPicture(*m_fonts, text, fontPixels, wrapPixels, horizontal));
}

// Takes over the picture's surface and frees it whether or not the texture could be made. The key
// must not be in the cache yet: emplace would keep the old entry, and the new texture would belong
// to no one.
const Renderer::TextTexture *Renderer::AddText(std::string key, const TextPicture &picture)
{
    if (picture.surface == nullptr)
    {
        return nullptr;
    }
    const TextureRef ref = MakeTexture(picture.surface);
    SDL_FreeSurface(picture.surface);
    if (ref.texture == nullptr)
    {
        return nullptr;
    }
    auto [it, inserted] = m_texts.emplace(std::move(key), TextTexture{ref, picture.width, picture.height, m_frame});
    return &it->second;
}

// Rasterises the labels missing from the cache on several threads, then makes their textures on
// the calling thread. The main loop of Build then finds them in the cache.
void Renderer::DrawNewTexts(const std::vector<DrawItem> &items)
{
    struct Job
    {
        const Text *text;
        TextSize size;
        int horizontal;
        std::string key;
        TextPicture picture;
    };
    std::vector<Job> jobs;
    // The views point into the strings held by the jobs, so they are taken only once the list of
    // jobs is complete. A growing vector would move the strings away from under them.
    std::set<std::string_view> keys;
    for (const DrawItem &item : items)
    {
        if (item.kind != DrawKind::Text)
        {
            continue;
        }
        const auto &text = static_cast<const Text &>(*item.widget);
        const std::optional<TextSize> size = TextSizeOf(text, item.groupAlpha);
        if (!size)
        {
            continue;
        }
        const int horizontal = HorizontalOf(text.GetAlignment());
        std::string key = TextKey(text, size->fontPixels, size->wrapPixels, horizontal);
        if (!m_texts.contains(key))
        {
            jobs.push_back({&text, *size, horizontal, std::move(key), {}});
        }
    }
    // The same label twice in a frame is drawn once.
    std::vector<Job *> unique;
    for (Job &job : jobs)
    {
        if (keys.insert(job.key).second)
        {
            unique.push_back(&job);
        }
    }
    if (unique.size() < 2)
    {
        return; // a lone label is drawn where it is met
    }
    if (!m_fonts)
    {
        m_fonts = std::make_unique<FontLibrary>(m_fontPath);
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // The calling thread counts as a worker: 3 labels on 8 cores give 3 workers, which is this
    // thread and two more.
    const std::size_t workers = std::min<std::size_t>({unique.size(), cores, kMaxTextThreads});
    // An open font must not be used by two threads at once, so each extra thread has a library of
    // its own. They are kept for later frames, as opening fonts takes time.
    while (m_workerFonts.size() + 1 < workers)
    {
        m_workerFonts.push_back(std::make_unique<FontLibrary>(m_fontPath));
    }
    std::atomic<std::size_t> next = 0;
    const auto work = [&](FontLibrary &fonts)
    {
        // The shared counter gives each job to exactly one thread, and a thread writes only to its
        // own job's picture, so no lock is needed. Long labels do not hold up the rest.
        for (std::size_t i = next++; i < unique.size(); i = next++)
        {
            Job &job = *unique[i];
            job.picture = DrawTextPicture(fonts, *job.text, job.size.fontPixels, job.size.wrapPixels, job.horizontal);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < workers; ++i)
    {
        // The thread gets its own copy of the lambda, but that holds references, so all share one
        // counter. They refer to locals of this call, which is why every thread is joined below.
        threads.emplace_back(work, std::ref(*m_workerFonts[i - 1]));
    }
    work(*m_fonts);
    for (std::thread &thread : threads)
    {
        thread.join();
    }
    // SDL's renderer may be used only from its own thread, so the textures are made after the
    // joins. Moving the keys out ends the life of the views in the set, which is not used again.
    for (Job *job : unique)
    {
        ++m_stats.textRenders;
        AddText(std::move(job->key), job->picture);
    }
}

void Renderer::EvictTexts()
{
    std::erase_if(m_texts,
                  [this](auto &entry)
                  {
                      // The idle time is counted in built frames, so a label on a still screen
                      // stays fresh even while Draw skips the frames.
                      if (m_frame - entry.second.lastUsed > kTextIdleFrames)
                      {
                          SDL_DestroyTexture(entry.second.ref.texture);
                          return true;
                      }
                      return false;
                  });
}

// Places a label's finished texture in its node's rectangle. The node's own scale and rotation act
// on the quad, not on the rasterised glyphs.
void Renderer::DrawText(const Text &text, float alpha)
{
    const std::optional<TextSize> textSize = TextSizeOf(text, alpha);
    if (!textSize)
    {
        return;
    }
    const Node &node = text.GetNode();
    const Vec2 min = node.GetRectMin();
    const Vec2 size = node.GetRectSize();
    const float scale = Screen::GetScale();
    const TextTexture *entry = TextureFor(text, textSize->fontPixels, textSize->wrapPixels);
    if (entry == nullptr)
    {
        return;
    }
    // Back from pixels to UI units, as the node's map scales up again: 90 pixels at a scale of 1.5
    // are 60 units.
    const float w = static_cast<float>(entry->width) / scale;
    const float h = static_cast<float>(entry->height) / scale;
    const int horizontal = HorizontalOf(text.GetAlignment());
    const int vertical = VerticalOf(text.GetAlignment());
    // A label wider than its rectangle sticks out: on both sides when centred, to the left when
    // aligned right.
    const float x = horizontal == 0 ? min.x : (horizontal == 1 ? min.x + (size.x - w) / 2.0f : min.x + size.x - w);
    // With y upwards, the upper edge of the rectangle is min.y + size.y, and the label hangs down
    // from it by its height.
    const float y = vertical == 0 ? min.y + size.y - h : (vertical == 1 ? min.y + (size.y - h) / 2.0f : min.y);

    Affine map = Affine::ForNode(node);
    if (map.IsAxisAligned())
    {
        // Glyphs drawn at whole pixels stay crisp.
        const Vec2 corner = map.Apply({x, y + h});
        // Shifts the whole quad by less than a pixel: a corner at 100.4 moves by -0.4 to 100. The
        // node itself is left as it is.
        map.origin += Vec2{std::round(corner.x) - corner.x, std::round(corner.y) - corner.y};
    }
    GeometryBuilder geo(m_build.vertices, m_build.indices, m_build.rects, BatchVertexBase());
    // The text colour is already in the texture, so the tint is white and only the group's alpha
    // is applied.
    geo.Quad(map, {x, y}, {x + w, y + h}, {0.0f, 0.0f}, {1.0f, 1.0f}, ToSdl({1.0f, 1.0f, 1.0f, 1.0f}, alpha));
    EndBatch(entry->ref);
}

// Puts a whole burst into one batch. The quads are turned by each particle's angle, so they go in
// as triangles directly.
void Renderer::DrawParticles(const ParticleBurst &burst, float alpha)
{
    if (burst.GetParticles().empty())
    {
        return;
    }
    const Affine map = Affine::ForNode(burst.GetNode());
    GeometryBuilder geo(m_build.vertices, m_build.indices, m_build.rects, BatchVertexBase());
    for (const ParticleBurst::Particle &p : burst.GetParticles())
    {
        // The share of its life a particle has used up, from 0 to 1; colour and size both follow
        // from it.
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const SDL_Color color = ToSdl(burst.ColorAt(t), alpha);
        if (color.a == 0)
        {
            continue;
        }
        const float half = burst.SizeAt(p, t) * 0.5f;
        const float r = p.angle * kDegToRad;
        // Half the quad's width along the particle's angle; ay is the same vector turned by 90
        // degrees. At angle 0 and size 10 they are (5, 0) and (0, 5), which puts the corners 5
        // units either side of the position.
        const Vec2 ax{std::cos(r) * half, std::sin(r) * half};
        const Vec2 ay{-ax.y, ax.x};
        const int a = geo.Vertex(map.Apply(p.position - ax - ay), color, {0.0f, 0.0f});
        const int b = geo.Vertex(map.Apply(p.position + ax - ay), color, {1.0f, 0.0f});
        const int c = geo.Vertex(map.Apply(p.position + ax + ay), color, {1.0f, 1.0f});
        const int d = geo.Vertex(map.Apply(p.position - ax + ay), color, {0.0f, 1.0f});
        geo.Triangle(a, b, c);
        geo.Triangle(a, c, d);
    }
    // If every particle was transparent, nothing was added and EndBatch makes no batch.
    EndBatch(TextureFor(burst.GetSprite()));
}

// Draws a ribbon through the trail's points, with a pair of vertices at each and two triangles
// between neighbours. Points are turned into pixels first, so the width stays even whatever the
// node's own transform.
void Renderer::DrawTrail(const Trail &trail, float alpha)
{
    struct Sample
    {
        Vec2 at; // target pixels
        float age;
    };
    std::vector<Sample> samples;
    const double now = trail.GetNow();
    // The lower limit keeps a trail time of 0 from dividing by zero. An age of 0 is a fresh point,
    // 1 one at the end of its time.
    const float life = std::max(trail.GetTime(), 1e-3f);
    for (const Trail::Point &p : trail.GetPoints())
    {
        samples.push_back({Screen::CanvasToScreen(p.position), static_cast<float>((now - p.time) / life)});
    }
    if (trail.IsEmitting())
    {
        // The ribbon reaches the node itself, not just its last kept point.
        const Vec2 head = Screen::CanvasToScreen(trail.GetNode().GetPosition().XY());
        // Half a pixel is the least distance for an extra point; closer than that, the last piece
        // would have no clear direction.
        if (samples.empty() || (head - samples.back().at).Length() > 0.5f)
        {
            samples.push_back({head, 0.0f});
        }
    }
    // A ribbon needs two points, and the division by n - 1 further down relies on it.
    if (samples.size() < 2)
    {
        return;
    }
    const float scale = Screen::GetScale();
    GeometryBuilder geo(m_build.vertices, m_build.indices, m_build.rects, BatchVertexBase());
    int previousLeft = -1;
    int previousRight = -1;
    const std::size_t n = samples.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        // The direction comes from the neighbours on both sides, which softens the bends. The
        // first and last points have just one neighbour and use themselves in place of the other.
        const Vec2 from = samples[i == 0 ? 0 : i - 1].at;
        const Vec2 to = samples[i + 1 < n ? i + 1 : n - 1].at;
        Vec2 dir = to - from;
        const float length = dir.Length();
        // Where the neighbours coincide there is no direction to normalise, so the ribbon is taken
        // to run to the right.
        dir = length > 1e-4f ? dir / length : Vec2{1.0f, 0.0f};
        const float t = std::clamp(samples[i].age, 0.0f, 1.0f);
        // The width fades from start to end with age. From 10 to 0 units at t = 0.5 and a scale of
        // 2, that is 5 units or 10 pixels, so 5 to each side.
        const float half = (trail.GetStartWidth() + (trail.GetEndWidth() - trail.GetStartWidth()) * t) * scale * 0.5f;
        const Vec2 normal{-dir.y * half, dir.x * half};
        const SDL_Color color = ToSdl(LerpColor(trail.GetStartColor(), trail.GetEndColor(), t), alpha);
        // The texture is spread evenly over the points, not over the length: u is 0 at the first
        // point and 1 at the last.
        const float u = static_cast<float>(i) / static_cast<float>(n - 1);
        // Straight into pixel space: the vertices are already on the target.
        const int left = geo.Raw({{samples[i].at.x + normal.x, samples[i].at.y + normal.y}, color, {u, 0.0f}});
        const int right = geo.Raw({{samples[i].at.x - normal.x, samples[i].at.y - normal.y}, color, {u, 1.0f}});
        if (previousLeft >= 0)
        {
            // The two triangles share the diagonal from the previous left to the current right,
            // and the next piece reuses the current pair, so the ribbon has no gaps.
            geo.Triangle(previousLeft, previousRight, right);
            geo.Triangle(previousLeft, right, left);
        }
        previousLeft = left;
        previousRight = right;
    }
    EndBatch(TextureFor(trail.GetSprite()));
}

} // namespace engine
