#pragma once

#include "engine/Engine.h"
#include "engine/render/DrawList.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Texture;
struct SDL_Vertex;

namespace engine
{

class FontLibrary;
class Image;
class ParticleBurst;
class RenderTarget;
class Sprite;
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
    /// Frames drawn since the renderer started.
    std::uint64_t framesDrawn = 0;
};

/// Draws the scene's canvases at the end of every frame into its target. Without a target it is the
/// null renderer: headless runs draw nothing and open nothing.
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

    /// Draws the scene now and presents it; nothing for the null renderer. The render stage calls it.
    void Draw();
    /// Draws the scene without presenting it, so that what was drawn can still be read back.
    void Render();
    const RenderStats &GetStats() const
    {
        return m_stats;
    }

  private:
    struct SpriteTexture
    {
        std::weak_ptr<Sprite> sprite;
        SDL_Texture *texture = nullptr;
    };
    struct TextTexture
    {
        SDL_Texture *texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };

    void ReleaseTextures();
    SDL_Texture *TextureFor(const std::shared_ptr<Sprite> &sprite);
    const TextTexture *TextureFor(const Text &text, int fontPixels, int wrapPixels);
    void EvictTexts();
    void ApplyClip(const DrawItem &item);
    void Submit(SDL_Texture *texture);

    void DrawImage(const Image &image, float alpha);
    void DrawText(const Text &text, float alpha);
    void DrawParticles(const ParticleBurst &burst, float alpha);
    void DrawTrail(const Trail &trail, float alpha);

    Engine &m_engine;
    Engine::StageId m_stage = 0;
    std::unique_ptr<RenderTarget> m_target;
    std::filesystem::path m_fontPath;
    std::unique_ptr<FontLibrary> m_fonts;
    Color m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::unordered_map<const Sprite *, SpriteTexture> m_sprites;
    std::unordered_map<std::string, TextTexture> m_texts;
    std::uint64_t m_frame = 0;
    RenderStats m_stats;

    // Per frame: the canvas area on the target, the clip in force, and the geometry being built.
    struct PixelRect
    {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        bool operator==(const PixelRect &) const = default;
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
    PixelRect m_canvasArea;
    PixelRect m_currentClip;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    std::vector<RectQuad> m_rects;
};

} // namespace engine
