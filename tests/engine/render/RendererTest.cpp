#include "engine/render/Renderer.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/Trail.h"
#include "support/EngineTest.h"

#include <SDL.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace
{

using engine::Color;
using engine::Node;

// Channels from 0 to 255, held as int so that differences can go below zero.
struct Rgba
{
    int r, g, b, a;
};

class RendererTest : public testing_support::EngineTest
{
  protected:
    /// Draws into an offscreen target of `width` × `height` from now on.
    void UseTarget(int width, int height)
    {
        auto target = engine::OffscreenTarget::Create(width, height);
        ASSERT_NE(target, nullptr);
        // The plain pointer is taken before the target is moved into the renderer, which holds it
        // from then on. Installing another target replaces this pointer too.
        m_target = target.get();
        Renderer().SetTarget(std::move(target));
    }
    engine::Renderer &Renderer()
    {
        return Eng().GetService<engine::Renderer>();
    }
    // The size matches the 1080 × 1920 canvas, so the root covers it all and its centre is canvas
    // point (0, 0).
    Node &RootCanvas()
    {
        Node &root = Node::CreateUi("Canvas");
        root.SetSizeDelta({1080.0f, 1920.0f});
        root.AddComponent<engine::Canvas>();
        return root;
    }
    // Returns the image rather than the node, so callers can go on to set its type or sprite and
    // reach the node through GetNode.
    engine::Image &Box(Node &parent, engine::Vec2 pos, engine::Vec2 size, Color color)
    {
        Node &n = Node::CreateUi("Box", &parent);
        n.SetAnchoredPosition(pos);
        n.SetSizeDelta(size);
        auto &image = n.AddComponent<engine::Image>();
        image.SetColor(color);
        return image;
    }
    /// The pixel at a canvas point.
    Rgba At(engine::Vec2 canvasPoint) const
    {
        const engine::Vec2 p = engine::Screen::CanvasToScreen(canvasPoint);
        // The cast cuts off fractions, so test points are kept clear of the edges of shapes.
        return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Reads four bytes per pixel and lets SDL sort out the channels by the surface's format. There
    // is no bounds check: x and y must lie inside the target, and a target must have been
    // installed.
    Rgba Pixel(int x, int y) const
    {
        const SDL_Surface *s = m_target->GetSurface();
        const auto *row = static_cast<const Uint8 *>(s->pixels) + y * s->pitch;
        Uint32 value = 0;
        SDL_memcpy(&value, row + x * 4, sizeof value);
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        Uint8 a = 0;
        SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
        return {r, g, b, a};
    }
    /// Distinct colours in a canvas rectangle.
    std::size_t Colours(engine::Vec2 min, engine::Vec2 max) const
    {
        // Canvas y grows upwards and screen y downwards, so the top-left pixel comes from min.x
        // with max.y.
        const engine::Vec2 a = engine::Screen::CanvasToScreen({min.x, max.y});
        const engine::Vec2 b = engine::Screen::CanvasToScreen({max.x, min.y});
        std::set<int> colours;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
        {
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
            {
                const Rgba c = Pixel(x, y);
                // The colour is packed into 24 bits without alpha, so pixels that differ only in
                // alpha count as one.
                colours.insert((c.r << 16) | (c.g << 8) | c.b);
            }
        }
        return colours.size();
    }

    /// The target's pixels as they are now.
    std::vector<Uint8> Picture() const
    {
        const SDL_Surface *s = m_target->GetSurface();
        const auto *bytes = static_cast<const Uint8 *>(s->pixels);
        // Copies whole rows, any padding included, so two pictures can be compared only if they
        // come from targets of the same size and format.
        return {bytes, bytes + static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h)};
    }
    std::uint64_t Drawn()
    {
        return Renderer().GetStats().framesDrawn;
    }

    // Not owned here, and null until UseTarget has run.
    engine::OffscreenTarget *m_target = nullptr;
};

// Alpha is not compared. The tolerance takes up the rounding of scaling and blending.
void ExpectNear(Rgba got, Rgba want, int tolerance = 3)
{
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

// No target is installed, so the renderer stays null. Stepping must still work, and the screen
// still reports the canvas width.
TEST_F(RendererTest, NullRendererDrawsNothingAndNeedsNoTarget)
{
    Box(RootCanvas(), {}, {100.0f, 100.0f}, {1, 0, 0, 1});
    Step(3);
    EXPECT_TRUE(Renderer().IsNull());
    EXPECT_EQ(Renderer().GetStats().itemsDrawn, 0u);
    EXPECT_EQ(engine::Screen::GetWidth(), 1080);
}

TEST_F(RendererTest, FitsTheCanvasWithBarsAndHonoursPlacementOrderAndOpacity)
{
    // A square target: the portrait canvas is 562.5 pixels wide in the middle, bars either side.
    UseTarget(1000, 1000);
    Node &root = RootCanvas();
    Box(root, {}, {1080.0f, 1920.0f}, {0, 0, 1, 1});
    Node &rotated = Box(root, {0.0f, 400.0f}, {200.0f, 200.0f}, {1, 0, 0, 1}).GetNode();
    rotated.SetLocalEulerAngles({0.0f, 0.0f, 45.0f});
    // Tree order: the green box on top of the red one where they overlap.
    Box(root, {-300.0f, 0.0f}, {200.0f, 200.0f}, {1, 0, 0, 1});
    Box(root, {-250.0f, 0.0f}, {200.0f, 200.0f}, {0, 1, 0, 1});
    Node &faded = Box(root, {300.0f, -400.0f}, {200.0f, 200.0f}, {1, 1, 1, 1}).GetNode();
    faded.AddComponent<engine::CanvasGroup>().SetAlpha(0.5f);
    Step(1);

    // The height limits the scale: 1000 / 1920 is smaller than 1000 / 1080. The canvas is then
    // 562.5 pixels wide, which leaves bars of about 219 pixels, so x 100 and x 900 both fall in a
    // bar.
    EXPECT_FLOAT_EQ(engine::Screen::GetScale(), 1000.0f / 1920.0f);
    ExpectNear(Pixel(100, 500), {0, 0, 0, 255});   // left bar
    ExpectNear(Pixel(900, 500), {0, 0, 0, 255});   // right bar
    ExpectNear(Pixel(500, 900), {0, 0, 255, 255}); // canvas background
    // The rotated square reaches its corners' old diagonal: 141 units up from its centre, not 100.
    ExpectNear(At({0.0f, 400.0f + 130.0f}), {255, 0, 0, 255});
    // This point would lie inside the square if it were not rotated. Turned by 45 degrees, the
    // square reaches only where |dx| + |dy| is at most 141, and here the sum is 90 + 90 = 180.
    ExpectNear(At({90.0f, 490.0f}), {0, 0, 255, 255});
    ExpectNear(At({-180.0f, 0.0f}), {0, 255, 0, 255});
    ExpectNear(At({-380.0f, 0.0f}), {255, 0, 0, 255});
    // Half white over full blue: red and green come to about 128, and blue stays at 255.
    ExpectNear(At({300.0f, -400.0f}), {128, 128, 255, 255});
    // The five boxes, the background one included. The canvas and the bars are not counted as
    // items.
    EXPECT_EQ(Renderer().GetStats().itemsDrawn, 5u);
}

TEST_F(RendererTest, SortingOrderBeatsTreeOrderAndMasksClip)
{
    UseTarget(1080, 1920);
    Node &root = RootCanvas();
    Node &high = Box(root, {0.0f, 0.0f}, {200.0f, 200.0f}, {1, 0, 0, 1}).GetNode();
    auto &canvas = high.AddComponent<engine::Canvas>();
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(5);
    Box(root, {50.0f, 0.0f}, {200.0f, 200.0f}, {0, 1, 0, 1});
    Node &mask = Node::CreateUi("Mask", &root);
    mask.SetAnchoredPosition({0.0f, -500.0f});
    mask.SetSizeDelta({100.0f, 100.0f});
    mask.AddComponent<engine::RectMask2D>();
    Box(mask, {}, {400.0f, 400.0f}, {1, 1, 0, 1});
    Step(1);

    // Both boxes cover x 60 (red -100 to 100, green -50 to 150). Green comes later in the tree,
    // but red's canvas has order 5 and wins. At x 120 there is only green.
    ExpectNear(At({60.0f, 0.0f}), {255, 0, 0, 255});
    ExpectNear(At({120.0f, 0.0f}), {0, 255, 0, 255});
    ExpectNear(At({0.0f, -500.0f}), {255, 255, 0, 255});
    // The mask spans x -50 to 50 and y -550 to -450, so this point is just inside its corner. The
    // next two are outside the mask but still within the 400-unit box, and must stay black.
    ExpectNear(At({45.0f, -545.0f}), {255, 255, 0, 255});
    ExpectNear(At({60.0f, -500.0f}), {0, 0, 0, 255});
    ExpectNear(At({0.0f, -560.0f}), {0, 0, 0, 255});
}

TEST_F(RendererTest, FilledImagesCoverTheirShareOnly)
{
    UseTarget(1080, 1920);
    Node &root = RootCanvas();
    auto &horizontal = Box(root, {0.0f, 300.0f}, {400.0f, 100.0f}, {1, 1, 1, 1});
    horizontal.SetType(engine::ImageType::Filled);
    // The box spans x -200 to 200, so a quarter filled from the left ends at -100: x -150 is white
    // and x -50 is empty.
    horizontal.SetFillAmount(0.25f);
    auto &radial = Box(root, {0.0f, -300.0f}, {200.0f, 200.0f}, {1, 1, 1, 1});
    radial.SetType(engine::ImageType::Filled);
    radial.SetFillMethod(engine::FillMethod::Radial360);
    radial.SetFillOrigin(engine::FillOrigin::Top);
    radial.SetFillAmount(0.25f); // clockwise from the top: the upper-right quarter
    Step(1);

    ExpectNear(At({-150.0f, 300.0f}), {255, 255, 255, 255});
    ExpectNear(At({-50.0f, 300.0f}), {0, 0, 0, 255});
    // The centre is at y -300. This point is in the upper-right quarter, and the next two are in
    // the upper-left and lower-right ones, which must stay empty.
    ExpectNear(At({50.0f, -250.0f}), {255, 255, 255, 255});
    ExpectNear(At({-50.0f, -250.0f}), {0, 0, 0, 255});
    ExpectNear(At({50.0f, -350.0f}), {0, 0, 0, 255});
}

TEST_F(RendererTest, TextRendersChineseAndIsCachedWhileUnchanged)
{
    UseTarget(1080, 1920);
    Node &root = RootCanvas();
    Node &label = Node::CreateUi("Label", &root);
    label.SetSizeDelta({600.0f, 120.0f});
    auto &text = label.AddComponent<engine::Text>();
    text.SetText("开始游戏 <color=#FF0000>提现 100.00元</color>");
    text.SetFontSize(48);
    text.SetColor({1, 1, 1, 1});
    Step(1);
    ASSERT_EQ(Renderer().GetStats().textRenders, 1u) << "is fonts-wqy-microhei installed?";
    // Glyph pixels in white, red and their antialiased edges.
    EXPECT_GT(Colours({-300.0f, -60.0f}, {300.0f, 60.0f}), 20u);
    bool red = false;
    // Looks for one clearly red pixel in the right half of the label and stops at the first. The
    // thresholds pass over white glyphs and blended edges.
    for (float x = 0.0f; x < 300.0f && !red; x += 1.0f)
    {
        for (float y = -30.0f; y < 30.0f && !red; y += 1.0f)
        {
            const Rgba c = At({x, y});
            red = c.r > 200 && c.g < 60 && c.b < 60;
        }
    }
    EXPECT_TRUE(red);

    Step(5);
    // The text has not changed, so it is not rendered again and the cache answers instead.
    EXPECT_EQ(Renderer().GetStats().textRenders, 1u);
    EXPECT_GE(Renderer().GetStats().textCacheHits, 5u);
    // A new string cannot be served from the cache, so exactly one more render is expected.
    text.SetText("提现 200.00元");
    Step(1);
    EXPECT_EQ(Renderer().GetStats().textRenders, 2u);
}

// Labels shown for the first time in one frame (a dialog opening) are drawn together on several threads:
// each once, and to the pixels they have when drawn one by one.
TEST_F(RendererTest, LabelsThatShowTogetherAreDrawnOnceEachAsTheyAreOneByOne)
{
    UseTarget(540, 960);
    struct Label
    {
        const char *text;
        int size;
        engine::TextAlignment alignment;
        bool wrap;
    };
    const Label labels[] = {
        {"恭喜获得现金红包", 48, engine::TextAlignment::MiddleCenter, false},
        {"<color=#FFD700>0.80</color>元 已存入余额", 40, engine::TextAlignment::UpperLeft, false},
        {"每天登录领取更多红包，提现秒到微信零钱，满100元即可提现", 30, engine::TextAlignment::MiddleCenter, true},
        {"Level 2", 36, engine::TextAlignment::LowerRight, false},
        {"看视频领取", 44, engine::TextAlignment::MiddleCenter, false},
        {"恭喜获得现金红包", 48, engine::TextAlignment::MiddleCenter, false}, // the same label twice
    };
    const auto build = [&](Node &root, std::size_t i)
    {
        Node &node = Node::CreateUi("Label", &root);
        // The labels are 260 units apart and 200 high, from y 700 down to -600, so they never
        // overlap.
        node.SetAnchoredPosition({0.0f, 700.0f - 260.0f * static_cast<float>(i)});
        // The last label repeats the first one's text and style in a wider box. It must still
        // share the rendered text, which is why six labels are expected to cost five renders.
        node.SetSizeDelta({i == 5 ? 700.0f : 600.0f, 200.0f});
        auto &text = node.AddComponent<engine::Text>();
        text.SetText(labels[i].text);
        text.SetFontSize(labels[i].size);
        text.SetAlignment(labels[i].alignment);
        text.SetWrapping(labels[i].wrap);
        text.SetRichText(true);
        text.SetColor({1, 1, 1, 1});
    };
    // One by one: one new label a frame.
    Node &first = RootCanvas();
    for (std::size_t i = 0; i < std::size(labels); ++i)
    {
        build(first, i);
        Step(1);
    }
    // Draws the whole scene afresh, so that the picture does not depend on the frames in which the
    // labels arrived one after another.
    Renderer().Render();
    const std::vector<Uint8> oneByOne = Picture();
    const std::uint64_t rendersOneByOne = Renderer().GetStats().textRenders;
    engine::Destroy(first);
    Step(2 * 120 + 10); // the labels' textures are let go once unused (checked every 120 frames)

    Node &together = RootCanvas();
    for (std::size_t i = 0; i < std::size(labels); ++i)
    {
        build(together, i);
    }
    // The counter keeps growing over the whole test, so only its rise from here counts for the
    // second round.
    const std::uint64_t before = Renderer().GetStats().textRenders;
    // All the new labels must be drawn within this single frame.
    Step(1);
    EXPECT_EQ(Renderer().GetStats().textRenders - before, std::size(labels) - 1) << "each label drawn once";
    EXPECT_EQ(rendersOneByOne, std::size(labels) - 1);
    Renderer().Render();
    EXPECT_TRUE(Picture() == oneByOne) << "drawn together, the labels look as drawn one by one";
}

TEST_F(RendererTest, SpritesAreTintedAndSlicedCornersKeepTheirSize)
{
    UseTarget(1080, 1920);
    Node &root = RootCanvas();
    auto sprite = Eng().GetResources().Load<engine::Sprite>("UI/btn_round");
    ASSERT_NE(sprite, nullptr);
    auto &image = Box(root, {}, {600.0f, 120.0f}, {0, 1, 0, 1});
    image.SetSprite(sprite);
    image.SetType(engine::ImageType::Sliced);
    image.SetBorder({32.0f, 32.0f, 32.0f, 32.0f});
    Step(1);
    const Rgba centre = At({0.0f, 0.0f});
    // The tint multiplies the sprite's colour: green with no red leaves the red channel at exactly
    // 0, whatever the art holds.
    EXPECT_EQ(centre.r, 0);
    EXPECT_GT(centre.g, 200);
    // The rounded corner stays round: its very corner is empty, a little way in is filled.
    ExpectNear(At({-298.0f, 58.0f}), {0, 0, 0, 255});
    // This point is 15 units in from the left edge at mid-height, away from the rounded corners,
    // so it must be filled.
    EXPECT_GT(At({-285.0f, 0.0f}).g, 150);
}

// At a scale that puts the slices' edges between pixels (a window that keeps a band for a banner),
// the slices still meet: no seam of the background shows through a sliced image, drawn as a window
// draws it (scaled copies) or not.
TEST_F(RendererTest, SlicedPiecesMeetWithoutSeamsAtAnyScale)
{
    for (const bool prescale : {true, false})
    {
        SCOPED_TRACE(prescale ? "scaled copies" : "scaled on the fly");
        UseTarget(540, 885);
        Renderer().SetPrescaling(prescale);
        Node &root = RootCanvas();
        // The dialogs' button art and borders.
        auto sprite = Eng().GetResources().Load<engine::Sprite>("Panel/Art/button");
        ASSERT_NE(sprite, nullptr);
        auto &image = Box(root, {13.3f, 7.7f}, {601.0f, 133.0f}, {0, 1, 0, 1});
        image.SetSprite(sprite);
        image.SetType(engine::ImageType::Sliced);
        image.SetBorder({60.0f, 60.0f, 60.0f, 60.0f});
        Step(1);
        int seams = 0;
        for (float x = -260.0f; x <= 290.0f; x += 0.5f)
        {
            seams += At({x, 7.7f}).g < 150 ? 1 : 0;
        }
        for (float y = -45.0f; y <= 60.0f; y += 0.5f)
        {
            seams += At({-220.0f, y}).g < 150 ? 1 : 0;
        }
        EXPECT_EQ(seams, 0);
        engine::Destroy(root);
        Step(1);
    }
}

// Whatever changes what shows is drawn that very frame, and what is then on the target is the whole
// scene as a fresh draw gives it; a frame in which nothing shows a change draws and presents nothing.
/// A translucent full-screen mask with a box on it, above everything else.
void OpenDialog(Node &root)
{
    Node &mask = Node::CreateUi("Mask", &root);
    mask.SetSizeDelta({1080.0f, 1920.0f});
    // Both the mask and the panel are translucent, so what lies under them shows through, and a
    // wrong picture beneath would be seen in the comparison.
    mask.AddComponent<engine::Image>().SetColor({0, 0, 0, 0.6f});
    Node &panel = Node::CreateUi("Panel", &root);
    panel.SetSizeDelta({500.0f, 300.0f});
    panel.AddComponent<engine::Image>().SetColor({1, 1, 0.5f, 0.9f});
}

// For each case a scene is built and left to settle, and idle frames are shown to be skipped. Then
// one change is made, and the frame after it must be drawn. Last, the picture on the target, which
// may have been put together from partial draws, is compared with a full redraw.
TEST_F(RendererTest, DrawsAFrameExactlyWhenWhatShowsChanged)
{
    UseTarget(540, 960);
    auto sprite = Eng().GetResources().Load<engine::Sprite>("UI/btn_round");
    ASSERT_NE(sprite, nullptr);
    // Plain pointers into the scene of the current case. They end with its root, and a change may
    // destroy `other` earlier.
    struct Scene
    {
        Node *root = nullptr;
        Node *box = nullptr;
        Node *other = nullptr;
        engine::Text *text = nullptr;
    };
    struct Case
    {
        const char *name;
        // Makes the change between two frames, so that the next step is the first that can show
        // it.
        std::function<void(Scene &)> change;
        /// Frames after the change that must each be drawn (an animation), besides the first.
        int animatedFrames = 0;
    };
    const std::vector<Case> cases{
        {"a node moved",
         [](Scene &s) {
             s.box->SetAnchoredPosition({40.0f, 30.0f});
         }},
        {"a node rotated",
         [](Scene &s) {
             s.box->SetLocalEulerAngles({0.0f, 0.0f, 10.0f});
         }},
        {"moved under another parent", [](Scene &s) { s.other->SetParent(&s.text->GetNode(), false); }},
        {"a node hidden", [](Scene &s) { s.box->SetActive(false); }},
        {"a node created", [](Scene &s) { Node::CreateUi("New", s.root).AddComponent<engine::Image>(); }},
        {"a node destroyed", [](Scene &s) { engine::Destroy(*s.other); }},
        {"a widget disabled", [](Scene &s) { s.box->GetComponent<engine::Image>()->SetEnabled(false); }},
        {"drawing order swapped", [](Scene &s) { s.other->SetAsFirstSibling(); }},
        {"a colour",
         [](Scene &s) {
             s.box->GetComponent<engine::Image>()->SetColor({0, 0, 1, 1});
         }},
        {"a sprite", [sprite](Scene &s) { s.box->GetComponent<engine::Image>()->SetSprite(sprite); }},
        {"a fill amount",
         [](Scene &s)
         {
             // The type has to be Filled for the amount to have an effect, so both are set as one
             // change.
             auto *image = s.box->GetComponent<engine::Image>();
             image->SetType(engine::ImageType::Filled);
             image->SetFillAmount(0.5f);
         }},
        {"a group's opacity", [](Scene &s) { s.root->AddComponent<engine::CanvasGroup>().SetAlpha(0.5f); }},
        {"a text", [](Scene &s) { s.text->SetText("200"); }},
        {"a text's size", [](Scene &s) { s.text->SetFontSize(60); }},
        {"a tween", [](Scene &s) { engine::Tween::Scale(*s.box, 2.0f, 0.2f); }, 10},
        {"a particle burst", [](Scene &s) { s.box->AddComponent<engine::ParticleBurst>(); }, 20},
        {"a dialog and its mask opened over everything, drawn over the kept picture",
         [](Scene &s) { OpenDialog(*s.root); }},
        {"a dialog opened while a node under it moves",
         [](Scene &s)
         {
             // The dialog and the move fall in the same frame, so laying the dialog over the kept
             // picture is not enough: the box beneath has moved as well.
             OpenDialog(*s.root);
             s.box->SetAnchoredPosition({-60.0f, 90.0f});
         }},
        {"a trail behind a moving node",
         [](Scene &s)
         {
             s.other->AddComponent<engine::Trail>();
             engine::Tween::AnchorPos(*s.other, {300.0f, -300.0f}, 0.2f);
         },
         10},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.root = &RootCanvas();
        scene.box = &Box(*scene.root, {}, {200.0f, 200.0f}, {1, 0, 0, 1}).GetNode();
        scene.other = &Box(*scene.root, {-200.0f, 300.0f}, {150.0f, 150.0f}, {0, 1, 0, 1}).GetNode();
        Node &label = Node::CreateUi("Label", scene.root);
        label.SetAnchoredPosition({0.0f, -400.0f});
        label.SetSizeDelta({400.0f, 100.0f});
        scene.text = &label.AddComponent<engine::Text>();
        scene.text->SetText("100");
        // Lets the new scene be drawn and come to rest before the idle count is taken.
        Step(2);

        const std::uint64_t idle = Drawn();
        const std::uint64_t skipped = Renderer().GetStats().framesSkipped;
        Step(5);
        EXPECT_EQ(Drawn(), idle) << "nothing changed, yet a frame was drawn";
        // Idle frames are not lost from the counters: all five must turn up as skipped.
        EXPECT_EQ(Renderer().GetStats().framesSkipped, skipped + 5);

        c.change(scene);
        // Runs once for the change itself and once more for each animated frame, so 10 means 11
        // frames. The animation has to last that long, because a frame without a visible change
        // would be skipped and fail the check.
        for (int frame = 0; frame <= c.animatedFrames; ++frame)
        {
            const std::uint64_t before = Drawn();
            Step(1);
            ASSERT_EQ(Drawn(), before + 1) << "frame " << frame << " after the change was not drawn";
        }
        // The picture must be saved before Render overwrites the target with the fresh draw.
        const std::vector<Uint8> shown = Picture();
        Renderer().Render();
        EXPECT_TRUE(shown == Picture()) << "what was drawn differs from the scene drawn afresh";

        // Removes the whole scene and lets a frame pass, so the next case starts without this
        // one's nodes.
        engine::Destroy(*scene.root);
        Step(1);
    }
    // The target keeps its picture: small changes were drawn as parts of the frame.
    EXPECT_GT(Renderer().GetStats().framesPartial, 0u);
}

TEST_F(RendererTest, ASettledSceneStopsDrawingAndANewTargetDrawsAgain)
{
    UseTarget(540, 960);
    Node &root = RootCanvas();
    Node &box = Box(root, {}, {200.0f, 200.0f}, {1, 0, 0, 1}).GetNode();
    engine::Tween::AnchorPos(box, {100.0f, 0.0f}, 0.5f);
    Step(10);
    const std::uint64_t moving = Drawn();
    // While the tween runs, each of the ten frames shows the box at a new place and has to be
    // drawn.
    EXPECT_GE(moving, 10u);
    Step(60); // the tween ends within these
    const std::uint64_t settled = Drawn();
    Step(30);
    // With the tween over, 30 more frames must add nothing to the count.
    EXPECT_EQ(Drawn(), settled);

    // A read-back draw leaves a picture that was never presented: the next frame presents again.
    Renderer().Render();
    Step(1);
    // The direct Render counts as one drawn frame and the step after it as the second.
    EXPECT_EQ(Drawn(), settled + 2);
    // A new target of the same size still holds none of the picture, so the next step must draw
    // although nothing in the scene has changed.
    UseTarget(540, 960);
    Step(1);
    EXPECT_EQ(Drawn(), settled + 3);
    // The tween left the box centred at x 100, so red here shows that the new target received the
    // settled scene.
    ExpectNear(At({100.0f, 0.0f}), {255, 0, 0, 255});
}

// In a window a sprite drawn at another size than its own is copied at that size once: at once when it
// first shows (a dialog opening), never a copy per frame while its size is animated, and again once it
// holds still at a new size.
TEST_F(RendererTest, ScaledCopiesAreMadeWhenArtFirstShowsAndWhenItHoldsStillNotWhileItAnimates)
{
    UseTarget(540, 960);
    // The target here is offscreen, so scaling ahead, described above for windows, is switched on
    // by hand.
    Renderer().SetPrescaling(true);
    Node &root = RootCanvas();
    auto sprite = Eng().GetResources().Load<engine::Sprite>("UI/btn_round");
    ASSERT_NE(sprite, nullptr);
    Node &box = Box(root, {}, {300.0f, 300.0f}, {1, 1, 1, 1}).GetNode();
    box.GetComponent<engine::Image>()->SetSprite(sprite);
    // Reads the number of scaled copies held at the moment of the call, not a total over time.
    const auto copies = [this] { return Renderer().GetStats().cachedScaled; };
    Step(1);
    EXPECT_EQ(copies(), 1u) << "its first frame";
    const std::vector<Uint8> first = Picture();
    // Draws the same scene again with the sprite scaled during the draw, to have a picture to set
    // against the one made from the copy.
    Renderer().SetPrescaling(false);
    Renderer().Render();
    const std::vector<Uint8> scaledOnTheCopy = Picture();
    int worst = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        // Keeps the largest difference in any single byte of the two pictures, so one wrong pixel
        // is enough to fail and cannot be averaged away.
        worst = std::max(worst, std::abs(int{first[i]} - int{scaledOnTheCopy[i]}));
    }
    EXPECT_LE(worst, 2) << "the copy shows what scaling on every copy shows, to a rounding step";
    // Prescaling goes back on before the size changes, and the sprite's copy must still be the
    // only one when the tween is checked.
    Renderer().SetPrescaling(true);
    Step(1);

    engine::Tween::SizeDelta(box, {500.0f, 500.0f}, 0.5f);
    // These frames fall inside the tween's half second, so the box has a new size in each and a
    // copy made for any of them would be of no use in the next.
    Step(20);
    EXPECT_EQ(copies(), 1u) << "none while it grows";
    Step(30); // the tween has ended: one frame at the new size, then the copy
    // The second copy is the one for the final 500-unit size, counted beside the first.
    EXPECT_EQ(copies(), 2u);
}

} // namespace
