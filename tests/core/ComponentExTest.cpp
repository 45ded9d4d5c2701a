/*
 * Checks the name search through a node tree and the helpers that read and write a node's
 * placement. The search cases build small trees in which a wrong visiting order, or stopping at
 * the first name match, would give a different node. The placement cases write through a component
 * and read back from its node, which shows that both work on the same transform.
 */
#include "core/ComponentEx.h"

#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

using engine::Node;

namespace
{

using ComponentExTest = testing_support::EngineTest;

// Skin
// ├── Branch (inactive)
// │   └── Label (inactive, Text)
// └── Label (Text)
TEST_F(ComponentExTest, SeachTrsFindsInactiveNodesDepthFirstWithTheRootFirst)
{
    Node &root = Node::Create("Skin");
    root.AddComponent<engine::Text>();
    Node &branch = Node::Create("Branch", &root);
    Node &deep = Node::Create("Label", &branch);
    deep.AddComponent<engine::Text>();
    deep.SetActive(false);
    Node &shallow = Node::Create("Label", &root);
    shallow.AddComponent<engine::Text>();
    // Label is now inactive in its own right and also through its parent, so the search has to
    // ignore both states.
    branch.SetActive(false);

    // Branch is the first child, so the Label below it is met before the root's own Label,
    // although that one is active and nearer the root.
    EXPECT_EQ(&ComponentEx::SeachTrs<engine::Text>(root, "Label")->GetNode(), &deep);
    EXPECT_EQ(&ComponentEx::SeachTrs<engine::Text>(root, "Skin")->GetNode(), &root);
    EXPECT_EQ(ComponentEx::SeachTrs<engine::Text>(root, "label"), nullptr);  // case-sensitive
    EXPECT_EQ(ComponentEx::SeachTrs<engine::Text>(root, "Branch"), nullptr); // no Text there
    EXPECT_EQ(ComponentEx::SeachTrs<engine::Image>(root, "Label"), nullptr);
    EXPECT_EQ(ComponentEx::SeachTrs<Node>(root, "Branch"), &branch);
    // Asking for a Node needs no component, so the name alone decides.
    EXPECT_EQ(ComponentEx::SeachTrs<Node>(root, "Label"), &deep);
    // From a component of the skin: the walk starts at its node.
    EXPECT_EQ(&ComponentEx::SeachTrs<engine::Text>(*root.GetComponent<engine::Text>(), "Label")->GetNode(), &deep);
}

TEST_F(ComponentExTest, SeachTrsSkipsANameMatchWithoutTheComponentAndFindsTheNextOne)
{
    Node &root = Node::Create("Skin");
    Node::Create("Btn_Close", &root); // no Image
    Node &image = Node::Create("Btn_Close", &root);
    image.AddComponent<engine::Image>();
    EXPECT_EQ(&ComponentEx::SeachTrs<engine::Image>(root, "Btn_Close")->GetNode(), &image);
}

TEST_F(ComponentExTest, PlacementSettersChainOnComponentsAndNodes)
{
    Node &node = Node::CreateUi("n");
    engine::Text &text = ComponentEx::GetOrAddComponent<engine::Text>(node);
    // The first call added the Text; these two find it again, from the node and from the component
    // itself, so the count stays at 1.
    EXPECT_EQ(&ComponentEx::GetOrAddComponent<engine::Text>(node), &text);
    EXPECT_EQ(&ComponentEx::GetOrAddComponent<engine::Text>(text), &text);
    EXPECT_EQ(node.GetComponents<engine::Text>().size(), 1u);

    // The framework's reset chain: local position zero, Euler angles zero, scale 1.
    ComponentEx::localScale(ComponentEx::localEulerAngles(ComponentEx::localPosition(text, {5, 6, 7}), 0, 0, 30), 3);
    EXPECT_EQ(node.GetLocalPosition(), engine::Vec3(5, 6, 7));
    EXPECT_FLOAT_EQ(ComponentEx::localEulerAngles(text).z, 30.0f);

    engine::Text &same = ComponentEx::localScale(text, 2);
    EXPECT_EQ(&same, &text);
    EXPECT_EQ(ComponentEx::localScale(text), engine::Vec3(2, 2, 2));
    ComponentEx::localScale(text, 1, 2, 3);
    EXPECT_EQ(node.GetLocalScale(), engine::Vec3(1, 2, 3));

    ComponentEx::anchoredPosition(text, {12, -4});
    EXPECT_EQ(ComponentEx::anchoredPosition(text), engine::Vec2(12, -4));
    EXPECT_EQ(node.GetRect().anchoredPosition, engine::Vec2(12, -4));
    ComponentEx::anchoredPosition3D(text, 1, 2, 3);
    EXPECT_EQ(ComponentEx::anchoredPosition3D(text), engine::Vec3(1, 2, 3));

    Node &child = Node::Create("child", &node);
    EXPECT_EQ(&ComponentEx::position(child, {100, 50, 0}), &child);
    // The parent is moved, turned by 30 degrees and scaled by (1, 2, 3), so the setter has to
    // convert the world position into a different local one. Going there and back in floats costs
    // some precision, hence the tolerance.
    const engine::Vec3 world = ComponentEx::position(child); // through the parent's rotation and scale
    EXPECT_NEAR(world.x, 100.0f, 1e-3f);
    EXPECT_NEAR(world.y, 50.0f, 1e-3f);
    EXPECT_NE(ComponentEx::localPosition(child), engine::Vec3(100, 50, 0)); // the parent moved and scaled it
}

} // namespace
