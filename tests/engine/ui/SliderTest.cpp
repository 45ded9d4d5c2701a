/*
 * Checks how a slider turns a pointer position into a value, and how that value moves the anchors
 * of its fill and handle. Build makes the slider from a template, adjusted for direction, rounding
 * and interactability, and connects a listener that appends to the fixture's changes. Tests then
 * step a frame, press or drag in canvas points, and compare value, anchors and notifications.
 */
#include "engine/ui/Slider.h"

#include "engine/Node.h"
#include "engine/NodeTemplate.h"
#include "support/EngineTest.h"
#include "support/PointerDriver.h"
#include "support/UiBuilder.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace
{

using engine::Node;
using testing_support::ScreenPoint;

class SliderTest : public testing_support::EngineTest
{
  protected:
    /// A 400 × 40 slider at the canvas centre (horizontal) or 40 × 400 (vertical), value range 0..10.
    Node &Build(bool wholeNumbers, const char *direction, bool interactable = true)
    {
        const bool vertical = std::string(direction) == "BottomToTop" || std::string(direction) == "TopToBottom";
        nlohmann::json canvas = nlohmann::json::parse(R"({
          "name": "Canvas", "rect": {"size": [1080, 1920]}, "components": [{"type": "Canvas"}],
          "children": [
            {"name": "Slider", "rect": {"size": [400, 40]},
             "components": [{"type": "Image"},
                            {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 5,
                             "fillRect": "Slider/Fill Area/Fill", "handleRect": "Slider/Handle Slide Area/Handle"}],
             "children": [
               {"name": "Fill Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                              "components": [{"type": "Image"}]}]},
               {"name": "Handle Slide Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                "children": [{"name": "Handle", "rect": {"size": [20, 20]}, "components": [{"type": "Image"}]}]}]}
          ]})");
        // The indexes follow the template above: the canvas's first child is the slider node, and
        // its second component, after the Image, is the Slider.
        nlohmann::json &slider = canvas["children"][0];
        if (vertical)
        {
            slider["rect"]["size"] = {40, 400};
        }
        nlohmann::json &fields = slider["components"][1];
        fields["wholeNumbers"] = wholeNumbers;
        fields["direction"] = direction;
        fields["interactable"] = interactable;
        Node &root = engine::NodeTemplate("Test/Slider", canvas).Instantiate();
        auto &s = testing_support::ComponentOf<engine::Slider>(root, "Slider");
        // Connected after the template is instantiated, so changes holds only what happens later
        // and not the starting value of 5.
        s.onValueChanged.Connect([this](float v) { changes.push_back(v); }).Release();
        return root;
    }

    std::vector<float> changes;
};

TEST_F(SliderTest, DraggingSetsTheValueAndTheFillFollows)
{
    struct Case
    {
        const char *name;
        bool whole;
        const char *direction;
        engine::Vec2 to;
        float value;
    };
    // With the slider 400 long and centred, x = 100 is (100 + 200) / 400 = 0.75 of the way, so
    // 7.5. At x = -130 it is 70 / 400 = 0.175, so 1.75, or 2 when whole numbers are asked for.
    // From right to left 0.75 becomes 0.25, so 2.5.
    const Case cases[] = {
        {"left to right", false, "LeftToRight", {100, 0}, 7.5f},
        {"whole numbers round", false, "LeftToRight", {-130, 0}, 1.75f},
        {"whole numbers round", true, "LeftToRight", {-130, 0}, 2.0f},
        {"past the end clamps", false, "LeftToRight", {900, 0}, 10.0f},
        {"right to left", false, "RightToLeft", {100, 0}, 2.5f},
        {"bottom to top", false, "BottomToTop", {0, 100}, 7.5f},
    };
    testing_support::PointerDriver pointer(Eng());
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Node &root = Build(c.whole, c.direction);
        Step();
        auto &slider = testing_support::ComponentOf<engine::Slider>(root, "Slider");
        // Held by reference, so the checks after the drag read the anchors as they are then.
        const engine::UiRect &fill = root.Find("Slider/Fill Area/Fill")->GetRect();
        const engine::UiRect &handle = root.Find("Slider/Handle Slide Area/Handle")->GetRect();
        EXPECT_EQ(slider.GetValue(), 5.0f);
        const bool vertical = std::string(c.direction) == "BottomToTop";
        const bool reversed = std::string(c.direction) == "RightToLeft";
        // The edge that moves is the far end of the fill: its max anchor as a rule, but its min
        // anchor from right to left, where the fill grows from the right side.
        const auto fillEdge = [&]
        { return vertical ? fill.anchorMax.y : (reversed ? fill.anchorMin.x : fill.anchorMax.x); };
        EXPECT_EQ(fillEdge(), 0.5f); // placed from the template's value, before any input

        pointer.Drag(ScreenPoint({0, 0}), ScreenPoint(c.to), 3);
        EXPECT_FLOAT_EQ(slider.GetValue(), c.value);
        // A drag in several moves may raise several changes, so only the last one is compared.
        ASSERT_FALSE(changes.empty());
        EXPECT_FLOAT_EQ(changes.back(), c.value);

        const float n = slider.GetNormalizedValue();
        // Anchors are measured from the left or bottom, so a reversed slider at 0.25 has its edge
        // at 0.75. The whole-number case expects 0.2, not 0.175: fill and handle follow the
        // rounded value, not the pointer.
        const float along = reversed ? 1.0f - n : n;
        EXPECT_FLOAT_EQ(fillEdge(), along);
        EXPECT_FLOAT_EQ(vertical ? handle.anchorMin.y : handle.anchorMin.x, along);
        EXPECT_FLOAT_EQ(vertical ? handle.anchorMax.y : handle.anchorMax.x, along);
        // The fixture's list outlives the scene, so it is emptied here or the next case could pass
        // on an old change.
        changes.clear();
        Eng().UnloadScene();
    }
}

TEST_F(SliderTest, PressJumpsToThePointWithoutWaitingForADrag)
{
    Node &root = Build(false, "LeftToRight");
    Step();
    testing_support::PointerDriver pointer(Eng());
    auto &slider = testing_support::ComponentOf<engine::Slider>(root, "Slider");
    pointer.Down(ScreenPoint({-100, 0}));
    // (-100 + 200) / 400 = 0.25, which is 2.5 on the 0 to 10 range. Four units further right gives
    // 104 / 400 = 0.26, so 2.6.
    EXPECT_FLOAT_EQ(slider.GetValue(), 2.5f);
    pointer.Move(ScreenPoint({-96, 0})); // under the drag threshold: a slider follows anyway
    EXPECT_FLOAT_EQ(slider.GetValue(), 2.6f);
    pointer.Up(ScreenPoint({-96, 0}));
    // One change for the press and one for the move. Letting go at the same point adds none.
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(SliderTest, NotInteractableIgnoresThePointer)
{
    Node &root = Build(false, "LeftToRight", false);
    Step();
    testing_support::PointerDriver pointer(Eng());
    // On an interactable slider this drag would end at 350 / 400 × 10 = 8.75.
    pointer.Drag(ScreenPoint({0, 0}), ScreenPoint({150, 0}));
    EXPECT_EQ(testing_support::ComponentOf<engine::Slider>(root, "Slider").GetValue(), 5.0f);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SliderTest, ValueIsKeptInRange)
{
    Node &root = Build(false, "LeftToRight");
    auto &slider = testing_support::ComponentOf<engine::Slider>(root, "Slider");
    slider.SetValue(42.0f);
    EXPECT_EQ(slider.GetValue(), 10.0f);
    // Lowering the maximum below the value pulls the value down and notifies, just as setting it
    // does.
    slider.SetMaxValue(4.0f);
    EXPECT_EQ(slider.GetValue(), 4.0f);
    slider.SetValueWithoutNotify(1.0f);
    EXPECT_EQ(changes, (std::vector<float>{10.0f, 4.0f}));
    // 1 out of the new maximum of 4 is 0.25. The fill moves even though no listener is told, and
    // without a frame being stepped.
    EXPECT_FLOAT_EQ(root.Find("Slider/Fill Area/Fill")->GetRect().anchorMax.x, 0.25f);
}

} // namespace
