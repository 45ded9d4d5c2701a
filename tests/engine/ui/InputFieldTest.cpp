/*
 * Drives one text field, built from a template with a five-character limit, a label and a
 * placeholder, through typing, deleting, losing focus and being set from code. The fixture
 * connects listeners that append to values and ends, so a test can check which notifications were
 * raised, in what order, and that none came unasked. Typed text counts only after a click has
 * focused the field.
 */
#include "engine/ui/InputField.h"

#include "engine/Node.h"
#include "engine/NodeTemplate.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Text.h"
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

class InputFieldTest : public testing_support::EngineTest
{
  protected:
    void SetUp() override
    {
        // The base goes first because the template, the pointer driver and Step below need the
        // running engine.
        EngineTest::SetUp();
        const auto json = nlohmann::json::parse(R"({
          "name": "Canvas", "rect": {"size": [1080, 1920]}, "components": [{"type": "Canvas"}],
          "children": [
            {"name": "Name", "rect": {"size": [400, 80]},
             "components": [{"type": "Image"}, {"type": "InputField", "characterLimit": 5,
                             "textComponent": "Name/Text", "placeholder": "Name/Placeholder"}],
             "children": [
               {"name": "Text", "rect": {"size": [380, 70]}, "components": [{"type": "Text"}]},
               {"name": "Placeholder", "rect": {"size": [380, 70]},
                "components": [{"type": "Text", "text": "Your name"}]}]}
          ]})");
        root = &engine::NodeTemplate("Test/InputField", json).Instantiate();
        field = &testing_support::ComponentOf<engine::InputField>(*root, "Name");
        field->onValueChanged.Connect([this](const std::string &t) { values.push_back(t); }).Release();
        field->onEndEdit.Connect([this](const std::string &t) { ends.push_back(t); }).Release();
        pointer = std::make_unique<testing_support::PointerDriver>(Eng());
        Step();
    }
    void TearDown() override
    {
        // The driver was made from the engine, so it is released before the base tears the engine
        // down.
        pointer.reset();
        EngineTest::TearDown();
    }
    std::string Label()
    {
        return testing_support::ComponentOf<engine::Text>(*root, "Name/Text").GetText();
    }
    // A missing node reads as not shown, the same as a hidden one.
    bool PlaceholderShown()
    {
        const Node *placeholder = root->Find("Name/Placeholder");
        return placeholder != nullptr && placeholder->ActiveSelf();
    }

    Node *root = nullptr;
    engine::InputField *field = nullptr;
    std::unique_ptr<testing_support::PointerDriver> pointer;
    std::vector<std::string> values;
    std::vector<std::string> ends;
};

TEST_F(InputFieldTest, TakesTypedTextOnceFocused)
{
    EXPECT_TRUE(PlaceholderShown());
    pointer->Type("ignored");
    EXPECT_EQ(field->GetText(), "");

    pointer->Click(ScreenPoint({0, 0}));
    EXPECT_TRUE(field->IsFocused());
    pointer->Type("Zoë");
    EXPECT_EQ(field->GetText(), "Zoë");
    EXPECT_EQ(Label(), "Zoë");
    EXPECT_FALSE(PlaceholderShown());

    pointer->Key(engine::InputKey::Backspace); // takes the whole two-byte ë
    EXPECT_EQ(field->GetText(), "Zo");
    pointer->Type("\t日本語です"); // no control characters; five characters at most
    // "Zo" leaves room for three more, so the tab and the last two characters are dropped. The
    // limit counts characters: this text is 5 of them but 2 + 3 × 3 = 11 bytes in UTF-8.
    EXPECT_EQ(field->GetText(), "Zo日本語");
    pointer->Type("x");
    // Typing "x" into the full field changed nothing, so it raised nothing either.
    EXPECT_EQ(values, (std::vector<std::string>{"Zoë", "Zo", "Zo日本語"}));

    // One press more than there are characters, so the last one meets an empty field.
    for (int i = 0; i < 6; ++i)
    {
        pointer->Key(engine::InputKey::Backspace);
    }
    EXPECT_EQ(field->GetText(), "");
    EXPECT_TRUE(PlaceholderShown());
    EXPECT_TRUE(ends.empty());
}

TEST_F(InputFieldTest, EditEndsOnReturnOrWhenSomethingElseIsPressed)
{
    pointer->Click(ScreenPoint({0, 0}));
    pointer->Type("abc");
    pointer->Key(engine::InputKey::Return);
    EXPECT_EQ(ends, (std::vector<std::string>{"abc"}));
    EXPECT_FALSE(field->IsFocused());
    pointer->Type("d");
    EXPECT_EQ(field->GetText(), "abc");

    pointer->Click(ScreenPoint({0, 0})); // focus again
    pointer->Type("d");
    // The field is 80 high and centred, so it ends at y = 40 and this click falls well outside it.
    pointer->Click(ScreenPoint({0, 600}));
    EXPECT_EQ(ends, (std::vector<std::string>{"abc", "abcd"}));
    EXPECT_EQ(engine::EventSystem::Get().GetSelectedNode(), nullptr);
    pointer->Type("e");
    EXPECT_EQ(field->GetText(), "abcd");
}

TEST_F(InputFieldTest, SetTextKeepsTheLimit)
{
    field->SetText("abcdefgh");
    EXPECT_EQ(field->GetText(), "abcde");
    EXPECT_EQ(Label(), "abcde");
    // Skips the listeners but still has to refresh the placeholder, which is why values keeps only
    // the cut "abcde".
    field->SetTextWithoutNotify("");
    EXPECT_TRUE(PlaceholderShown());
    EXPECT_EQ(values, (std::vector<std::string>{"abcde"}));
}

} // namespace
