#include "MainScene.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "support/OffscreenShot.h"

#include <SDL.h>

#include <set>

namespace
{

class MainScenePictureTest : public board_test::MainSceneFixture
{
};

std::uint32_t PixelAt(SDL_Surface *surface, int x, int y)
{
    const auto *pixels = static_cast<const std::uint32_t *>(surface->pixels);
    return pixels[y * (surface->pitch / 4) + x];
}

// The main scene mid-game: a pile under the base, the waiting sphere aimed with its line, the
// floating red envelope and a credited amount about to fly to the balance, drawn
// offscreen and kept with the other test pictures (main-scene.png) for a person to look at.
TEST_F(MainScenePictureTest, APileOnTheBoardWithTheAimLine)
{
    auto target = engine::OffscreenTarget::Create(1080, 1920);
    ASSERT_NE(target, nullptr);
    engine::OffscreenTarget &offscreen = *target;
    Eng().GetService<engine::Renderer>().SetTarget(std::move(target));

    // A long level bar, so that the merges of the settling pile open no level-up dialog over it.
    ConfigInfo config = HttpDataManager::GetConfigInfo();
    config.lvmax = 1000;
    HttpDataManager::saveConfig(config);
    DataManager::getScore(1280);
    DataManager::getMaxScore(5120);
    DataManager::setCurrentMoney(12.5f);
    Show();
    const float numbers[] = {2, 4, 8, 16, 32, 64, 128, 2, 4, 8, 16, 32, 64, 4, 2};
    for (int i = 0; i < 15; ++i)
    {
        const float x = -400.0f + static_cast<float>((i % 5) * 200);
        const float y = 620.0f - static_cast<float>((i / 5) * 170);
        Landed(numbers[i], {x, y});
    }
    Advance(3.0);
    HoldAim(335.0f);
    Config::RaiseCreatRed();
    Config::RaiseRefreshMoney(0.35);
    Advance(0.5);
    Eng().GetService<engine::Renderer>().Render();
    ASSERT_TRUE(testing_support::OffscreenShot::Save(offscreen, "main-scene.png"));

    SDL_Surface *surface = offscreen.GetSurface();
    std::set<std::uint32_t> colours;
    for (int y = 0; y < surface->h; y += 4)
    {
        for (int x = 0; x < surface->w; x += 4)
        {
            colours.insert(PixelAt(surface, x, y));
        }
    }
    EXPECT_GT(colours.size(), 1000u);
    // The spheres draw over the scene's dark field, not beneath it: their pictures are bright.
    for (ClassSphere *sphere : OnBoard())
    {
        const engine::Vec2 at = ScreenOf(sphere->GetNode().GetPosition());
        SDL_Color c{};
        SDL_GetRGBA(PixelAt(surface, static_cast<int>(at.x), static_cast<int>(at.y)), surface->format, &c.r, &c.g, &c.b,
                    &c.a);
        EXPECT_GT(c.r + c.g + c.b, 240) << "sphere " << sphere->SphereNum() << " at " << at.x << ", " << at.y;
    }
}

} // namespace
