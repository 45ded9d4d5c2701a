/*
 * Places two sibling nodes at the same world targets, one through the plain position calls and one
 * through a placement taken from their parent, and compares the results as raw bits. Each row of a
 * table builds a parent chain after the engine restarts, and both children are then made under
 * that parent in the same way. The placement is taken once per chain and reused for all the
 * targets, so the parent must not move after that.
 */
#include "engine/ParentPlacement.h"

#include "engine/Node.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace
{

class ParentPlacementTest : public testing_support::EngineTest
{
};

// Bit for bit: a node placed through its parent's placement must answer exactly what the plain
// calls answer, or the physics would see moves that nobody made.
std::uint32_t Bits(float f)
{
    // Comparing floats directly would take -0.0 for 0.0 and would reject two identical NaNs; the
    // bit patterns tell the first pair apart and match the second.
    return std::bit_cast<std::uint32_t>(f);
}

void ExpectSameBits(Vec3 a, Vec3 b)
{
    // Values that differ in the last bit can print alike here, since streams show six significant
    // digits by default; the compared integers still differ.
    EXPECT_EQ(Bits(a.x), Bits(b.x)) << a.x << " vs " << b.x;
    EXPECT_EQ(Bits(a.y), Bits(b.y)) << a.y << " vs " << b.y;
    EXPECT_EQ(Bits(a.z), Bits(b.z)) << a.z << " vs " << b.z;
}

struct Chain
{
    std::string name;
    // Builds the parents and returns the one the child goes under (null: the top level).
    std::function<Node *()> build;
    bool childIsUi;
};

TEST_F(ParentPlacementTest, ChildrenPlacedThroughItAnswerExactlyAsThePlainCalls)
{
    const Chain chains[] = {
        {"top level", [] { return static_cast<Node *>(nullptr); }, false},
        {"top level, UI", [] { return static_cast<Node *>(nullptr); }, true},
        {"moved plain parent",
         []
         {
             Node &p = Node::Create("P");
             p.SetPosition({13.25f, -7.5f, 2.0f});
             return &p;
         },
         false},
        {"turned and scaled parents",
         []
         {
             Node &top = Node::Create("Top");
             top.SetPosition({100.1f, 33.3f, 1.0f});
             top.SetLocalEulerAngles({0.0f, 0.0f, 17.0f});
             top.SetLocalScale({1.5f, 0.75f, 1.0f});
             Node &p = Node::Create("P", &top);
             p.SetLocalPosition({-40.7f, 12.9f, 0.5f});
             p.SetLocalEulerAngles({0.0f, 0.0f, -123.4f});
             p.SetLocalScale({0.0f, 2.0f, 1.0f}); // a zero scale leaves a coordinate as it is
             return &p;
         },
         false},
        {"stretched UI rectangles under a canvas",
         []
         {
             Node &canvas = Node::CreateUi("Canvas");
             canvas.SetSizeDelta({1080.0f, 1920.0f});
             canvas.SetAnchoredPosition({540.0f, 960.0f});
             Node &panel = Node::CreateUi("Panel", &canvas);
             UiRect &rect = panel.GetRect();
             rect.anchorMin = {0.1f, 0.0f};
             rect.anchorMax = {0.9f, 1.0f};
             rect.pivot = {0.3f, 0.7f};
             rect.sizeDelta = {-20.0f, -333.3f};
             panel.SetAnchoredPosition({3.3f, -71.1f});
             panel.SetLocalEulerAngles({0.0f, 0.0f, 5.0f});
             Node &board = Node::CreateUi("Board", &panel);
             UiRect &boardRect = board.GetRect();
             boardRect.anchorMin = {0.0f, 0.0f};
             boardRect.anchorMax = {1.0f, 1.0f};
             boardRect.pivot = {0.25f, 0.6f};
             boardRect.sizeDelta = {0.0f, 0.0f};
             return &board;
         },
         true},
    };
    // The -0.0 and the spread from 1e-3 to 5e4 give differences in sign and rounding a chance to
    // show.
    const Vec3 targets[] = {{0.0f, 0.0f, 0.0f}, {-0.0f, 0.1f, 0.0f}, {123.456f, -987.654f, 3.0f}, {1e-3f, 5e4f, -1.0f}};
    for (const Chain &chain : chains)
    {
        SCOPED_TRACE(chain.name);
        RestartEngine();
        Node *parent = chain.build();
        auto makeChild = [&](const char *name) -> Node &
        {
            Node &child = chain.childIsUi ? Node::CreateUi(name, parent) : Node::Create(name, parent);
            if (chain.childIsUi)
            {
                UiRect &rect = child.GetRect();
                // The anchors differ in x (0.2 to 0.6) and meet in y (0.4), so the two axes of the
                // rectangle are not alike.
                rect.anchorMin = {0.2f, 0.4f};
                rect.anchorMax = {0.6f, 0.4f};
                rect.pivot = {0.1f, 0.9f};
            }
            return child;
        };
        Node &plain = makeChild("Plain");
        Node &placed = makeChild("Placed");
        ParentPlacement placement;
        placement.Take(parent);
        // This has to hold at the top level too: a placement taken from null must answer that it
        // is of null.
        ASSERT_TRUE(placement.IsOf(parent));
        for (const Vec3 &target : targets)
        {
            plain.SetPosition(target);
            placed.SetPosition(target, placement);
            // The stored local position is compared first, so that a mistake in placing the node
            // cannot be hidden by a matching mistake in reading it back.
            ExpectSameBits(placed.GetLocalPosition(), plain.GetLocalPosition());
            ExpectSameBits(placed.GetPosition(placement), plain.GetPosition());
            ExpectSameBits(placed.GetPosition(), plain.GetPosition());
        }
    }
}

} // namespace
