/*
 * Checks what the board draws and which effects run, using real board physics. One test points the
 * renderer at an offscreen surface, lets ten spheres settle, then reads labels and pixels back;
 * the other drives a merge and looks at the particle burst and the waiting sphere's trail. Both
 * let simulated time pass before they inspect the spheres.
 */
#include "BoardScene.h"
#include "core/StringAddUnit.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/Text.h"
#include "support/OffscreenShot.h"

#include <SDL.h>

#include <set>

namespace
{

class BoardPictureTest : public board_test::BoardScene
{
};

// A settled pile with every number from 2 to 1024, drawn offscreen: the picture is kept with the
// other test pictures (board-pile.png) for a person to look at.
TEST_F(BoardPictureTest, ASettledPileShowsEveryNumberFrom2To1024)
{
    auto target = engine::OffscreenTarget::Create(1080, 1920);
    ASSERT_NE(target, nullptr);
    // The reference is taken before the move below empties the pointer, because the picture and
    // the pixels are read through it after the renderer has the target.
    engine::OffscreenTarget &offscreen = *target;
    Eng().GetService<engine::Renderer>().SetTarget(std::move(target));

    std::vector<engine::Ref<ClassSphere>> spheres;
    for (int i = 0; i < 10; ++i)
    {
        // For i = 7 the number is 256, placed in the third column of the second row at x 0, y 530.
        const float number = static_cast<float>(2 << i);
        const float x = -390.0f + static_cast<float>((i % 5) * 195);
        const float y = 760.0f - static_cast<float>((i / 5) * 230);
        spheres.emplace_back(Landed(number, {x, y}));
    }
    Advance(3.0);
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_TRUE(spheres[i]) << "sphere " << (2 << i) << " left the board";
        auto *label = spheres[i]->GetNode().Find("InfoNum")->GetComponent<engine::Text>();
        EXPECT_EQ(label->GetText(), StringAddUnit::Numdispose(static_cast<float>(2 << i)));
    }
    Eng().GetService<engine::Renderer>().Render();
    ASSERT_TRUE(testing_support::OffscreenShot::Save(offscreen, "board-pile.png"));

    SDL_Surface *surface = offscreen.GetSurface();
    std::set<std::uint32_t> colours;
    const auto *pixels = static_cast<const std::uint32_t *>(surface->pixels);
    for (int y = 0; y < surface->h; y += 4)
    {
        for (int x = 0; x < surface->w; x += 4)
        {
            // The pitch is in bytes, so dividing by 4 gives the row stride in 32-bit pixels, which
            // can be wider than the visible width.
            colours.insert(pixels[y * (surface->pitch / 4) + x]);
        }
    }
    EXPECT_GT(colours.size(), 500u); // ten shaded spheres and their labels, not a flat fill
}

TEST_F(BoardPictureTest, AMergePlaysTheBurstAndTheWaitingSphereTrails)
{
    Cfg().CreateDefute();
    auto *waiting = Config::SphereCreateParent->GetChild(0)->GetComponent<ClassSphere>();
    ASSERT_NE(waiting->Trail(), nullptr);
    EXPECT_TRUE(waiting->Trail()->IsEmitting());

    ClassSphere &older = Landed(8, {-300, 700});
    ClassSphere &newer = Landed(8, {-300, 560});
    const engine::Ref<ClassSphere> survivor(newer);
    (void)older;
    auto *cloud = newer.GetNode().Find("Cloud")->GetComponent<engine::ParticleBurst>();
    ASSERT_NE(cloud, nullptr);
    EXPECT_FALSE(cloud->IsPlaying());
    // Stopping at the first step that shows 16 catches the burst while it still plays; the 120
    // steps bound the wait if no merge comes.
    for (int i = 0; i < 120 && survivor && survivor->SphereNum() != 16.0f; ++i)
    {
        Step();
    }
    ASSERT_TRUE(survivor);
    EXPECT_EQ(survivor->SphereNum(), 16.0f);
    EXPECT_TRUE(cloud->IsPlaying());
}

} // namespace
