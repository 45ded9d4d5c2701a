/*
 * Builds small UI trees and checks which widgets the collected draw list holds, in what order, and
 * with what opacity and clip. Nodes are made under a root canvas, given canvases, groups, masks
 * and widgets, and the list is then collected from the whole scene. The node names are joined into
 * one string, so a single comparison covers both membership and order.
 */
#include "engine/render/DrawList.h"

#include "engine/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "support/EngineTest.h"

#include <string>

namespace
{

using engine::Node;

class DrawListTest : public testing_support::EngineTest
{
  protected:
    Node &Ui(const char *name, Node *parent, engine::Vec2 pos = {}, engine::Vec2 size = {100.0f, 100.0f})
    {
        Node &n = Node::CreateUi(name, parent);
        n.SetAnchoredPosition(pos);
        n.SetSizeDelta(size);
        return n;
    }
    // With `override` false the order is still stored on the canvas, but the nested canvas is
    // drawn at its parent's order.
    engine::Canvas &AddCanvas(Node &node, int order, bool override = true)
    {
        auto &c = node.AddComponent<engine::Canvas>();
        c.SetSortingOrder(order);
        c.SetOverrideSorting(override);
        return c;
    }
    // Joins the names of the nodes behind the items with spaces, in drawing order; an empty list
    // gives an empty string.
    static std::string Names(const std::vector<engine::DrawItem> &items)
    {
        std::string out;
        for (const auto &item : items)
        {
            out += (out.empty() ? "" : " ") + item.widget->GetNode().GetName();
        }
        return out;
    }
};

TEST_F(DrawListTest, OrdersBySortingOrderThenTreeOrder)
{
    Node &root = Ui("Root", nullptr, {}, {1080.0f, 1920.0f});
    AddCanvas(root, 0, false);
    root.AddComponent<engine::Image>();
    Node &high = Ui("High", &root);
    AddCanvas(high, 20);
    high.AddComponent<engine::Image>();
    Ui("HighChild", &high).AddComponent<engine::Text>();
    // Low comes after High in the tree but has order 10 against 20, so its items must come first.
    Node &low = Ui("Low", &root);
    AddCanvas(low, 10);
    low.AddComponent<engine::Image>();
    // A nested canvas without its own sorting draws at its parent's order.
    Node &inherit = Ui("Inherit", &low);
    // The order 99 must be ignored: Inherit draws at Low's 10, right after Low.
    AddCanvas(inherit, 99, false);
    inherit.AddComponent<engine::Image>();
    Ui("After", &root).AddComponent<engine::Image>();
    Node &hidden = Ui("Hidden", &root);
    hidden.AddComponent<engine::Image>();
    hidden.SetActive(false);
    Ui("Disabled", &root).AddComponent<engine::Image>().SetEnabled(false);
    // Outside any canvas nothing draws.
    Ui("Loose", nullptr).AddComponent<engine::Image>();

    const auto items = engine::CollectDrawList(Eng().GetScene());
    EXPECT_EQ(Names(items), "Root After Low Inherit High HighChild");
    // HighChild has no canvas of its own and takes order 20 from High, which puts its text last.
    EXPECT_EQ(items.back().kind, engine::DrawKind::Text);
    EXPECT_EQ(items.back().sortingOrder, 20);
}

TEST_F(DrawListTest, GroupAlphasMultiplyAndMasksIntersect)
{
    Node &root = Ui("Root", nullptr, {}, {1080.0f, 1920.0f});
    AddCanvas(root, 0, false);
    Node &outer = Ui("Outer", &root, {0.0f, 0.0f}, {400.0f, 400.0f});
    outer.AddComponent<engine::CanvasGroup>().SetAlpha(0.5f);
    outer.AddComponent<engine::RectMask2D>();
    Node &inner = Ui("Inner", &outer, {100.0f, 100.0f}, {400.0f, 400.0f});
    inner.AddComponent<engine::CanvasGroup>().SetAlpha(0.5f);
    inner.AddComponent<engine::RectMask2D>();
    inner.AddComponent<engine::Image>();
    Node &gone = Ui("Gone", &root);
    gone.AddComponent<engine::CanvasGroup>().SetAlpha(0.0f);
    gone.AddComponent<engine::Image>();
    // This mask is a sibling of Outer, not an ancestor of Inner, so it must not narrow Inner's
    // clip.
    Node &outside = Ui("Outside", &root, {800.0f, 0.0f});
    outside.AddComponent<engine::RectMask2D>();
    // FarAway spans x 850 to 950, wholly outside Outer's -200 to 200. The two masks have nothing
    // in common, so its image is dropped from the list.
    Node &farAway = Ui("FarAway", &outer, {900.0f, 0.0f});
    farAway.AddComponent<engine::RectMask2D>();
    farAway.AddComponent<engine::Image>();

    const auto items = engine::CollectDrawList(Eng().GetScene());
    ASSERT_EQ(Names(items), "Inner");
    // Both groups above the image count: 0.5 * 0.5 = 0.25. Gone, with an opacity of 0, yields no
    // item at all.
    EXPECT_FLOAT_EQ(items[0].groupAlpha, 0.25f);
    ASSERT_TRUE(items[0].clipped);
    // Outer covers -200 to 200 and Inner -100 to 300 on both axes; what they share is -100 to 200.
    EXPECT_FLOAT_EQ(items[0].clip.minX, -100.0f);
    EXPECT_FLOAT_EQ(items[0].clip.minY, -100.0f);
    EXPECT_FLOAT_EQ(items[0].clip.maxX, 200.0f);
    EXPECT_FLOAT_EQ(items[0].clip.maxY, 200.0f);
}

} // namespace
