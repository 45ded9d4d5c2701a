/*
 * Checks toggles alone and in a group, where switching one on switches the others off. BuildGroup
 * makes three toggles from JSON and connects listeners that log entries such as "A-" and "B+" in
 * changes, so both the final state and the order of notifications can be compared. States sums up
 * the three as a string of ones and zeros and checks the checkmarks along the way.
 */
#include "engine/ui/Toggle.h"

#include "engine/Node.h"
#include "engine/NodeTemplate.h"
#include "engine/ui/ToggleGroup.h"
#include "support/EngineTest.h"
#include "support/PointerDriver.h"
#include "support/UiBuilder.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace
{

using engine::Node;
using testing_support::ScreenPoint;

// nlohmann reads a brace list as an object when every entry is a pair that starts with a string,
// and as an array otherwise. That decides how many braces each level needs.
nlohmann::json ToggleEntry(const std::string &name, float x, bool on)
{
    return {{"name", name},
            {"rect", {{"anchoredPosition", {x, 0}}, {"size", {100, 100}}}},
            {"components",
             {{{"type", "Image"}}, {{"type", "Toggle"}, {"isOn", on}, {"graphic", name + "/Check"}, {"group", ""}}}},
            {"children", {{{"name", "Check"}, {"rect", {{"size", {50, 50}}}}}}}};
}

class ToggleTest : public testing_support::EngineTest
{
  protected:
    /// Three toggles A, B, C at x = −200, 0, 200 in a group on the canvas.
    Node &BuildGroup(bool allowSwitchOff, bool aOn, bool bOn, bool cOn)
    {
        nlohmann::json json = {
            {"name", "Canvas"},
            {"rect", {{"size", {1080, 1920}}}},
            {"components", {{{"type", "Canvas"}}, {{"type", "ToggleGroup"}, {"allowSwitchOff", allowSwitchOff}}}},
            {"children", {ToggleEntry("A", -200, aOn), ToggleEntry("B", 0, bOn), ToggleEntry("C", 200, cOn)}}};
        Node &root = engine::NodeTemplate("Test/Toggles", json).Instantiate();
        // The listeners copy the name pointer, which stays valid because it points to a string
        // literal.
        for (const char *name : {"A", "B", "C"})
        {
            Toggle(root, name)
                .onValueChanged
                .Connect([this, name](bool on) { changes.push_back(std::string(name) + (on ? "+" : "-")); })
                .Release();
        }
        return root;
    }
    // Inside the fixture this method hides the class name, so the type has to be written
    // engine::Toggle.
    engine::Toggle &Toggle(Node &root, const char *name)
    {
        return testing_support::ComponentOf<engine::Toggle>(root, name);
    }
    // Gives "010" when only B is on. Every call also requires each Check node to be active exactly
    // when its toggle is on, so comparing the string covers the graphics too.
    std::string States(Node &root)
    {
        std::string out;
        for (const char *name : {"A", "B", "C"})
        {
            const bool on = Toggle(root, name).GetIsOn();
            const Node *check = root.Find(std::string(name) + "/Check");
            EXPECT_TRUE(check != nullptr && check->ActiveSelf() == on) << name;
            out += on ? '1' : '0';
        }
        return out;
    }

    std::vector<std::string> changes;
};

TEST_F(ToggleTest, GroupKeepsOneOn)
{
    Node &root = BuildGroup(false, true, false, false);
    Step();
    testing_support::PointerDriver pointer(Eng());
    EXPECT_EQ(States(root), "100");

    pointer.Click(ScreenPoint({0, 0}));
    EXPECT_EQ(States(root), "010");
    // The toggle that loses its place reports first, then the new one.
    EXPECT_EQ(changes, (std::vector<std::string>{"A-", "B+"}));

    changes.clear();
    pointer.Click(ScreenPoint({0, 0})); // the last one on stays on
    EXPECT_EQ(States(root), "010");
    EXPECT_TRUE(changes.empty());

    // Setting from code obeys the group as a click does: B goes off without being touched.
    Toggle(root, "C").SetIsOn(true);
    EXPECT_EQ(States(root), "001");
}

TEST_F(ToggleTest, GroupThatAllowsSwitchOff)
{
    Node &root = BuildGroup(true, false, true, false);
    Step();
    testing_support::PointerDriver pointer(Eng());
    pointer.Click(ScreenPoint({0, 0}));
    EXPECT_EQ(States(root), "000");
    pointer.Click(ScreenPoint({200, 0}));
    EXPECT_EQ(States(root), "001");
    // Nothing was on when C was clicked, so no other toggle reports going off.
    EXPECT_EQ(changes, (std::vector<std::string>{"B-", "C+"}));
}

TEST_F(ToggleTest, GroupStartsInAValidState)
{
    struct Case
    {
        bool allowSwitchOff, a, b, c;
        const char *expected;
    };
    // With none on, the first toggle is switched on unless switching off is allowed. With several
    // on, the first of them stays, so B and C give "010". Allowing switch-off permits none on but
    // never two, so A and C still give "100".
    const Case cases[] = {
        {false, false, false, false, "100"},
        {false, false, true, true, "010"},
        {true, false, false, false, "000"},
        {true, true, false, true, "100"},
    };
    for (const Case &c : cases)
    {
        Node &root = BuildGroup(c.allowSwitchOff, c.a, c.b, c.c);
        Step();
        EXPECT_EQ(States(root), c.expected);
        // The next case builds nodes with the same names at the same places, so this scene has to
        // go first.
        Eng().UnloadScene();
    }
}

TEST_F(ToggleTest, ClickFlipsALoneToggleUnlessNotInteractable)
{
    Node &canvas = testing_support::MakeCanvas("Canvas");
    Node &node = testing_support::MakeImage(canvas, "Toggle", {0, 0});
    Node &check = testing_support::MakeImage(node, "Check", {0, 0}, {50, 50});
    auto &toggle = node.AddComponent<engine::Toggle>();
    toggle.SetGraphic(&check);
    Step();
    testing_support::PointerDriver pointer(Eng());

    // A new toggle starts on, so the first click turns it off. The click lands on the checkmark,
    // which lies over the centre, and has to reach the toggle on its parent.
    pointer.Click(ScreenPoint({0, 0}));
    EXPECT_FALSE(toggle.GetIsOn());
    EXPECT_FALSE(check.ActiveSelf());
    pointer.Click(ScreenPoint({0, 0})); // the checkmark is hidden, so the toggle's own image takes the click
    EXPECT_TRUE(toggle.GetIsOn());
    toggle.SetInteractable(false);
    pointer.Click(ScreenPoint({0, 0}));
    EXPECT_TRUE(toggle.GetIsOn());
}

} // namespace
