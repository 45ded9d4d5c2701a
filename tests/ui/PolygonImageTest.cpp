/*
 * Checks that a polygon-shaped image hit-tests against its outline instead of its rectangle, first
 * by calling the point test directly and then by sending pointer clicks through the engine. The
 * direct test passes the triangle as an argument, while the click test relies on the points stored
 * in the image's collider.
 */
#include "ui/PolygonImage.h"

#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "ui/ButtonEx.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class PolygonImageTest : public ui_test::UiFixture
{
  protected:
    PolygonImage &Triangle(engine::Vec2 at)
    {
        engine::Node &node = engine::Node::CreateUi("Tri", canvas.Get());
        node.SetSizeDelta({300.0f, 300.0f});
        node.SetAnchoredPosition(at);
        auto &image = node.AddComponent<PolygonImage>();
        image.mCollider->points = triangle;
        return image;
    }
    const std::vector<engine::Vec2> triangle{{-100, -100}, {100, -100}, {0, 100}};
};

TEST_F(PolygonImageTest, ContainsPointUsesTheNodesPositionOnly)
{
    PolygonImage &image = Triangle({0, 0});
    const engine::Vec2 centroid{0.0f, -100.0f / 3.0f};
    EXPECT_TRUE(image.ContainsPoint(triangle, centroid));
    EXPECT_FALSE(image.ContainsPoint(triangle, {150, 0}));
    EXPECT_FALSE(image.ContainsPoint(triangle, {-90, 90})); // in the box, outside the triangle
    EXPECT_FALSE(image.ContainsPoint({}, centroid));

    image.GetNode().SetAnchoredPosition({100, 0});
    image.GetNode().SetLocalScale({3, 3, 1}); // not applied
    EXPECT_TRUE(image.ContainsPoint(triangle, centroid + engine::Vec2{100, 0}));
    // Relative to the moved node this point is (-100, -33), where the triangle's left edge is at
    // about x = -67. Divided by the scale of 3 it would be (-33, -11) and inside, so this line
    // catches a scale that is applied.
    EXPECT_FALSE(image.ContainsPoint(triangle, centroid));
}

TEST_F(PolygonImageTest, OnlyThePolygonCatchesThePointer)
{
    PolygonImage &image = Triangle({0, 0});
    int clicks = 0;
    image.GetNode().AddComponent<ButtonEx>().onLeftClick = [&](engine::Node &) { ++clicks; };
    testing_support::PointerDriver pointer(Eng());
    pointer.Click({540.0f, 960.0f + 33.0f}); // the centroid on screen (y down)
    EXPECT_EQ(clicks, 1);
    pointer.Click({540.0f - 90.0f, 960.0f - 90.0f}); // a corner of the rectangle, off the triangle
    EXPECT_EQ(clicks, 1);
}

} // namespace
