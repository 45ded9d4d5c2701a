#include "engine/render/Window.h"

#include "engine/Node.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "support/EngineTest.h"

#include <SDL.h>

#include <cstdlib>

namespace
{

// Needs a display; ctest runs it under xvfb-run when there is one (app.window_display).
class WindowTest : public testing_support::EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        {
            GTEST_SKIP() << "no display";
        }
    }
    /// Opens a 540 × 960 window and makes the renderer draw into it; null if none opens.
    engine::Window *Open()
    {
        auto window = engine::Window::Open("WindowTest", 540, 960);
        engine::Window *raw = window.get();
        if (window)
        {
            Eng().GetService<engine::Renderer>().SetTarget(std::move(window));
        }
        return raw;
    }
    /// A root canvas filled with red.
    engine::Node &RedCanvas()
    {
        engine::Node &root = engine::Node::CreateUi("Canvas");
        root.SetSizeDelta({1080.0f, 1920.0f});
        root.AddComponent<engine::Canvas>();
        root.AddComponent<engine::Image>().SetColor({1.0f, 0.0f, 0.0f, 1.0f});
        return root;
    }
};

TEST_F(WindowTest, FitsTheCanvasAndFollowsResizes)
{
    engine::Window *window = Open();
    ASSERT_NE(window, nullptr);
    engine::Window &ref = *window;
    auto &renderer = Eng().GetService<engine::Renderer>();
    EXPECT_EQ(engine::Screen::GetWidth(), 540);
    EXPECT_FLOAT_EQ(engine::Screen::GetScale(), 0.5f);
    RedCanvas();

    SDL_Window *sdlWindow = SDL_RenderGetWindow(ref.GetSdlRenderer());
    SDL_SetWindowSize(sdlWindow, 800, 800);
    for (int i = 0; i < 50 && engine::Screen::GetWidth() != 800; ++i)
    {
        SDL_Delay(10);
        ref.PumpEvents(Eng());
    }
    ASSERT_EQ(engine::Screen::GetWidth(), 800);
    EXPECT_FLOAT_EQ(engine::Screen::GetScale(), 800.0f / 1920.0f);

    // Read back before presenting: the canvas, 450 pixels wide, in the middle between black bars.
    renderer.SetClearColor({0.0f, 0.0f, 1.0f, 1.0f});
    Step(1);
    renderer.Render();
    Uint32 pixels[3] = {};
    const SDL_Rect spots[3] = {{100, 400, 1, 1}, {400, 400, 1, 1}, {700, 400, 1, 1}};
    for (int i = 0; i < 3; ++i)
    {
        SDL_RenderReadPixels(ref.GetSdlRenderer(), &spots[i], SDL_PIXELFORMAT_ARGB8888, &pixels[i], 4);
    }
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(pixels[1] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(pixels[2] & 0xFFFFFFu, 0x0000FFu);
}

// Under a virtual display OpenGL runs on the processor, so the window draws with the software renderer:
// it keeps its picture, a still scene is not drawn again, and a move redraws only the parts it touched.
TEST_F(WindowTest, AStillSceneIsNotRedrawnAndAMoveRedrawsItsParts)
{
    engine::Window *window = Open();
    ASSERT_NE(window, nullptr);
    engine::Window &ref = *window;
    auto &renderer = Eng().GetService<engine::Renderer>();
    if (!ref.KeepsPicture())
    {
        GTEST_SKIP() << "the display has OpenGL on a graphics card";
    }
    engine::Node &root = RedCanvas();
    engine::Node &box = engine::Node::CreateUi("Box", &root);
    box.SetSizeDelta({100.0f, 100.0f});
    box.AddComponent<engine::Image>().SetColor({0.0f, 1.0f, 0.0f, 1.0f});
    for (int i = 0; i < 5; ++i)
    {
        ref.PumpEvents(Eng());
        Step(1);
    }
    const engine::RenderStats before = renderer.GetStats();
    Step(10);
    EXPECT_EQ(renderer.GetStats().framesDrawn, before.framesDrawn);

    box.SetAnchoredPosition({300.0f, 0.0f});
    Step(1);
    EXPECT_EQ(renderer.GetStats().framesPartial, before.framesPartial + 1);
    const auto pixel = [&](int x, int y)
    {
        Uint32 value = 0;
        const SDL_Rect spot{x, y, 1, 1};
        SDL_RenderReadPixels(ref.GetSdlRenderer(), &spot, SDL_PIXELFORMAT_ARGB8888, &value, 4);
        return value & 0xFFFFFFu;
    };
    EXPECT_EQ(pixel(270 + 150, 480), 0x00FF00u); // where the box went
    EXPECT_EQ(pixel(270, 480), 0xFF0000u);       // where it was
    EXPECT_EQ(pixel(100, 100), 0xFF0000u);
}

} // namespace
