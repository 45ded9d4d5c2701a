/*
 * Builds buttons in code and from a JSON template, drives them by pointer or by Press, and counts
 * what their listeners and named operations do. Where a pointer is used, the scene is put together
 * first, a frame is stepped, and the press then goes to a canvas point where the button's image
 * lies. Listeners write to locals captured by reference, so those locals must outlive the last
 * press.
 */
#include "engine/ui/Button.h"

#include "engine/Node.h"
#include "engine/NodeTemplate.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "support/EngineTest.h"
#include "support/PointerDriver.h"
#include "support/UiBuilder.h"

#include <nlohmann/json.hpp>

namespace
{

using engine::Node;
using testing_support::ScreenPoint;

class ButtonTest : public testing_support::EngineTest
{
};

TEST_F(ButtonTest, ClicksCountOnlyWhenInteractableAndLeft)
{
    struct Case
    {
        const char *name;
        bool interactable;
        bool groupInteractable;
        engine::PointerButton button;
        int clicks;
    };
    // The first row is the one that clicks. The others change a single condition from it, so a
    // stray click there points to the condition that was ignored.
    const Case cases[] = {
        {"interactable", true, true, engine::PointerButton::Left, 1},
        {"not interactable", false, true, engine::PointerButton::Left, 0},
        {"under a group that is not interactable", true, false, engine::PointerButton::Left, 0},
        {"right button", true, true, engine::PointerButton::Right, 0},
        {"middle button", true, true, engine::PointerButton::Middle, 0},
    };
    testing_support::PointerDriver pointer(Eng());
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Node &canvas = testing_support::MakeCanvas("Canvas");
        canvas.AddComponent<engine::CanvasGroup>().SetInteractable(c.groupInteractable);
        auto &button = testing_support::MakeImage(canvas, "Btn", {0, 0}).AddComponent<engine::Button>();
        button.SetInteractable(c.interactable);
        int clicks = 0;
        button.onClick.Connect([&] { ++clicks; }).Release();
        Step();
        pointer.Click(ScreenPoint({0, 0}), c.button);
        EXPECT_EQ(clicks, c.clicks);
        // The button sits at the same point in every case and its listener refers to this round's
        // clicks, so the scene goes before the next one is built.
        Eng().UnloadScene();
    }
}

TEST_F(ButtonTest, ListenersMayRemoveThemselvesWhileRaised)
{
    Node &canvas = testing_support::MakeCanvas("Canvas");
    auto &button = testing_support::MakeImage(canvas, "Btn", {0, 0}).AddComponent<engine::Button>();
    std::vector<int> calls;
    engine::Connection first, second;
    first = button.onClick.Connect(
        [&]
        {
            calls.push_back(1);
            first.Disconnect();
        });
    second = button.onClick.Connect([&] { calls.push_back(2); });
    button.onClick
        .Connect(
            [&]
            {
                calls.push_back(3);
                second.Disconnect();
            })
        .Release();
    // The first press calls 1, which drops itself, then 2, then 3, which drops 2. The second press
    // finds only 3, giving 1, 2, 3, 3. Listener 3 disconnects second again there, so a repeated
    // Disconnect must do no harm.
    button.Press();
    button.Press();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 3}));
}

/// Stands for the game's console: a component exposing an operation by name.
class Console : public engine::Component
{
  public:
    int hidden = 0;

  protected:
    void Awake() override
    {
        ExposeOperation("Hide", [this] { ++hidden; });
    }
};

TEST_F(ButtonTest, TemplateWiresTargetGraphicAndOperations)
{
    // Btn_Hide has no image of its own: the press lands on its child Bg and has to reach the
    // button above. The onClick entry "Missing" names an operation that nothing here exposes, and
    // it must not keep "Hide" from running.
    const auto json = nlohmann::json::parse(R"({
      "name": "Canvas", "rect": {"size": [1080, 1920]}, "components": [{"type": "Canvas"}],
      "children": [
        {"name": "Console", "rect": {"size": [600, 600]}},
        {"name": "Btn_Hide", "rect": {"anchoredPosition": [0, 500], "size": [200, 100]},
         "components": [{"type": "Button", "targetGraphic": "Btn_Hide/Bg",
                         "onClick": [{"target": "Console", "operation": "Hide"}, {"operation": "Missing"}]}],
         "children": [{"name": "Bg", "rect": {"size": [200, 100]},
                       "components": [{"type": "Image", "color": "#FF8000"}]}]},
        {"name": "Btn_Off", "rect": {"anchoredPosition": [0, -500], "size": [200, 100]},
         "components": [{"type": "Image"}, {"type": "Button", "interactable": false,
                         "onClick": [{"target": "Console", "operation": "Hide"}]}]}
      ]})");
    Node &root = engine::NodeTemplate("Test/Buttons", json).Instantiate();
    Node *consoleNode = root.Find("Console");
    ASSERT_NE(consoleNode, nullptr);
    // Added after the template is instantiated, so wiring a button can't depend on the operation
    // being there already.
    auto &console = consoleNode->AddComponent<Console>();
    auto *button = &testing_support::ComponentOf<engine::Button>(root, "Btn_Hide");
    auto *bg = &testing_support::ComponentOf<engine::Image>(root, "Btn_Hide/Bg");
    EXPECT_EQ(button->GetTargetGraphic(), bg);
    int clicks = 0;
    button->onClick.Connect([&] { ++clicks; }).Release();
    Step();

    testing_support::PointerDriver pointer(Eng());
    // #FF8000 as fractions: FF gives 255/255 = 1, 80 gives 128/255 (about 0.502) and 00 gives 0.
    const engine::Color base{1.0f, 128.0f / 255.0f, 0.0f, 1.0f};
    pointer.Down(ScreenPoint({0, 500}));
    const engine::Color pressed = bg->GetColor();
    EXPECT_NEAR(pressed.r, base.r * engine::Selectable::kPressedTint.r, 1e-4f);
    EXPECT_NEAR(pressed.g, base.g * engine::Selectable::kPressedTint.g, 1e-4f);
    pointer.Up(ScreenPoint({0, 500}));
    EXPECT_EQ(bg->GetColor(), base);
    EXPECT_EQ(console.hidden, 1);
    EXPECT_EQ(clicks, 1);

    pointer.Click(ScreenPoint({0, -500}));
    EXPECT_EQ(console.hidden, 1);
    // Btn_Off names no targetGraphic, yet the image on its own node carries the disabled alpha, so
    // that image is the default target.
    EXPECT_EQ(testing_support::ComponentOf<engine::Image>(root, "Btn_Off").GetColor().a,
              engine::Selectable::kDisabledTint.a);
}

} // namespace
