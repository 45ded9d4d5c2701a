#pragma once

#include "engine/Engine.h"
#include "engine/render/DrawList.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine
{

class FontLibrary;
class Image;
class ParticleBurst;
class RenderTarget;
class Sprite;
class SpriteDecoder;
class Text;
class Trail;

/// Figures of the last drawn frame and of the text cache.
struct RenderStats
{
    std::size_t itemsDrawn = 0;
    std::size_t geometryCalls = 0;
    /// Labels drawn from the cache / rendered anew, since the renderer started.
    std::uint64_t textCacheHits = 0;
    std::uint64_t textRenders = 0;
    std::size_t cachedTexts = 0;
    std::size_t cachedSprites = 0;
    /// Frames drawn and presented / left alone because nothing on screen changed, since the renderer started.
    std::uint64_t framesDrawn = 0;
    std::uint64_t framesSkipped = 0;
    /// Frames of those drawn in which only the changed part was drawn again.
    std::uint64_t framesPartial = 0;
    /// Sprite copies kept at the size they are drawn at.
    std::size_t cachedScaled = 0;
};

/// Draws the scene's canvases at the end of every frame into its target. Without a target it is the
/// null renderer: headless runs draw nothing and open nothing.
///
/// Every frame it works out what it would draw (the geometry, colours, textures and clips of every
/// visible widget, the target's size and the clear colour) and compares that with what it last
/// presented. When they are the same, nothing on screen changed and the frame is neither drawn nor
/// presented; any change that shows (a node moved, shown, hidden, created or destroyed, a tween, a
/// particle, a trail, a text, a sprite, an opacity) differs there and is drawn that frame. Nodes and
/// widgets need not report their changes: what they would draw is the record.
class Renderer final : public EngineService
{
  public:
    explicit Renderer(Engine &engine);
    ~Renderer() override;
    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    /// Draws into `target` from the next frame on; null turns this into the null renderer. Textures
    /// made for the previous target are released first.
    void SetTarget(std::unique_ptr<RenderTarget> target);
    RenderTarget *GetTarget() const
    {
        return m_target.get();
    }
    bool IsNull() const
    {
        return m_target == nullptr;
    }
    /// The font file for text; by default FontLibrary::DefaultPath().
    void SetFontPath(std::filesystem::path path);
    /// The colour of the bars around the fitted canvas.
    void SetClearColor(Color color)
    {
        m_clearColor = color;
    }

    /// Copies textures scaled once to the size they show at, instead of scaling them on every copy. On by
    /// default for a window; offscreen pictures keep the scaling of every copy, pixel for pixel as before.
    void SetPrescaling(bool prescale);
    bool IsPrescaling() const
    {
        return m_prescale;
    }

    /// Decodes every sprite under the resource folders on a thread of its own, so that art shown for the
    /// first time is not decoded in the frame that shows it (about 12 MiB of pixels for the game's art,
    /// within the resource budget). SetTarget does it for a window.
    void DecodeArtAhead();
    /// Waits until the art that DecodeArtAhead queued is decoded.
    void WaitForArt();

    /// Makes the next Draw draw the whole frame, changed or not.
    void Invalidate()
    {
        m_shownValid = false;
    }

    /// Draws the scene and presents it when it differs from what was presented last (or the target
    /// lost its picture); nothing for the null renderer. The render stage calls it.
    void Draw();
    /// Draws the scene now without presenting it, so that what was drawn can still be read back. The
    /// next Draw draws again.
    void Render();
    const RenderStats &GetStats() const
    {
        return m_stats;
    }

  private:
    struct TextureRef
    {
        SDL_Texture *texture = nullptr;
        /// Unique per texture made: a texture freed and another made at its address differ.
        std::uint64_t serial = 0;
    };
    struct SpriteTexture
    {
        std::weak_ptr<Sprite> sprite;
        TextureRef ref;
    };
    struct TextTexture
    {
        TextureRef ref;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };
    struct PixelRect
    {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        bool operator==(const PixelRect &) const = default;
        bool IsEmpty() const
        {
            return w <= 0 || h <= 0;
        }
        PixelRect Intersect(const PixelRect &o) const;
        PixelRect Union(const PixelRect &o) const;
    };

  public:
    /// An upright rectangle of a widget: drawn as a plain copy, far cheaper than triangles in software.
    struct RectQuad
    {
        float x, y, w, h; // target pixels
        float u0, v0, u1, v1;
        std::uint8_t r, g, b, a;
    };

  private:
    /// Consecutive geometry of one widget that shares a texture and a clip; its rectangles, vertices
    /// and indices end where the next batch's begin.
    struct Batch
    {
        PixelRect clip;
        TextureRef texture;
        std::size_t rectEnd = 0;
        std::size_t vertexEnd = 0;
        std::size_t indexEnd = 0;
    };
    /// Everything a frame draws, in order.
    struct FrameContent
    {
        int width = 0;
        int height = 0;
        std::uint32_t clearColor = 0;
        std::size_t items = 0;
        std::vector<Batch> batches;
        std::vector<RectQuad> rects;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;

        void Clear();
        bool SameAs(const FrameContent &other) const;
    };

    void ReleaseTextures();
    TextureRef MakeTexture(SDL_Surface *surface);
    TextureRef TextureFor(const std::shared_ptr<Sprite> &sprite);
    /// The pixel size of a label's font and the width it wraps at (0: no wrapping); none when it shows nothing.
    struct TextSize
    {
        int fontPixels = 0;
        int wrapPixels = 0;
    };
    static std::optional<TextSize> TextSizeOf(const Text &text, float alpha);
    const TextTexture *TextureFor(const Text &text, int fontPixels, int wrapPixels);
    /// A label laid out and drawn into a surface of its own size (null when the font is missing).
    struct TextPicture
    {
        SDL_Surface *surface = nullptr;
        int width = 0;
        int height = 0;
    };
    /// Safe on several threads at once, each with a FontLibrary of its own.
    static TextPicture DrawTextPicture(FontLibrary &fonts, const Text &text, int fontPixels, int wrapPixels,
                                       int horizontal);
    const TextTexture *AddText(std::string key, const TextPicture &picture);
    /// Draws the labels this frame shows for the first time together, on several threads (each with fonts
    /// of its own), so that a dialog full of new text need not draw them one after another.
    void DrawNewTexts(const std::vector<DrawItem> &items);
    void EvictTexts();
    PixelRect ClipFor(const DrawItem &item) const;
    /// Closes the geometry added since the last batch into one drawn with `texture`.
    void EndBatch(TextureRef texture);
    /// The first vertex of the batch being built.
    std::size_t BatchVertexBase() const;
    /// Works out this frame's content into m_build.
    void Build();
    /// Draws m_build into the target: all of it, or only what lies in the `damage` parts when the target
    /// still holds the last frame; batches from `overlay` on are then drawn whole over the rest.
    void DrawBuilt(const std::vector<PixelRect> *damage = nullptr, std::size_t overlay = SIZE_MAX);
    /// The pixels that batches from `from` on may touch.
    PixelRect OverlayBounds(std::size_t from) const;
    void DrawBatch(const Batch &batch, const PixelRect &clip, std::size_t rectBegin, std::size_t vertexBegin,
                   std::size_t indexBegin);
    void SetClip(const PixelRect &clip);
    /// Counts a drawn frame.
    void FinishDrawn();
    /// The pixels a batch may touch, within its clip.
    static PixelRect BatchBounds(const FrameContent &frame, const Batch &batch, std::size_t rectBegin,
                                 std::size_t vertexBegin);
    /// The parts of the target where m_build and m_shown differ (none overlapping another); null when
    /// drawing it all costs no more.
    /// The parts of the target that differ between this frame and the last, but for the batches from
    /// `overlay` on, which came after all of the last frame's and are drawn whole over the rest; none when
    /// most of the frame must be drawn again.
    std::optional<std::vector<PixelRect>> Damage(std::size_t &overlay);
    /// For each batch of m_build: whether drawing it cut by a clip gives exactly the pixels of drawing it whole.
    std::vector<bool> ExactBatches();
    /// A copy of part of a sprite texture at the size it is drawn at, once the same size was asked for
    /// on consecutive frames; null until then.
    SDL_Texture *ScaledTexture(const TextureRef &texture, const SDL_Rect &source, int width, int height);
    void EvictScaled();

    void DrawImage(const Image &image, float alpha);
    void DrawText(const Text &text, float alpha);
    void DrawParticles(const ParticleBurst &burst, float alpha);
    void DrawTrail(const Trail &trail, float alpha);

    Engine &m_engine;
    Engine::StageId m_stage = 0;
    std::unique_ptr<RenderTarget> m_target;
    std::filesystem::path m_fontPath;
    std::unique_ptr<FontLibrary> m_fonts;
    std::vector<std::unique_ptr<FontLibrary>> m_workerFonts; // for the threads of DrawNewTexts
    std::unique_ptr<SpriteDecoder> m_decoder;
    Color m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::unordered_map<const Sprite *, SpriteTexture> m_sprites;
    std::unordered_map<std::string, TextTexture> m_texts;
    struct ScaledKey
    {
        std::uint64_t serial;
        int x, y, w, h, width, height;
        bool operator==(const ScaledKey &) const = default;
    };
    struct ScaledKeyHash
    {
        std::size_t operator()(const ScaledKey &k) const;
    };
    struct Scaled
    {
        SDL_Texture *texture = nullptr; // null while its part is being animated
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> m_scaled;
    /// The size each part of a texture (its key with no size) was last copied at, and on which drawn frame.
    struct PartSize
    {
        int width = 0;
        int height = 0;
        std::uint64_t drawn = 0;
        bool animated = false;
    };
    std::unordered_map<ScaledKey, PartSize, ScaledKeyHash> m_partSizes;
    bool m_prescale = false;
    std::uint64_t m_nextTextureSerial = 1;
    std::uint64_t m_frame = 0;
    RenderStats m_stats;

    // The frame being built (the canvas area on the target, the clip of the widget being built) and
    // the one presented last.
    PixelRect m_canvasArea;
    PixelRect m_itemClip;
    std::optional<PixelRect> m_currentClip; // the clip set on the SDL renderer while drawing
    FrameContent m_build;
    FrameContent m_shown;
    bool m_shownValid = false;
};

} // namespace engine
