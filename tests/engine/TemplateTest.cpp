/*
 * Builds node trees from JSON templates and checks the result, then checks which assets the cache
 * may load and keep. Linker is a test component, registered under the name the JSON uses, that
 * reads two references and a number and notes whether its label was already set in Awake. The
 * fixture writes its files under a temporary asset root that is given to the engine before it
 * starts. Entries that cannot be read lead to warnings or a null result, which the tests see
 * through a log subscription or the returned pointer.
 */
#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/NodeTemplate.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/TemplateReader.h"
#include "engine/TextAsset.h"
#include "engine/ui/Text.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <fstream>

using engine::Node;
using engine::Ref;

namespace
{

class Linker : public engine::Component
{
  public:
    Ref<engine::Text> label;
    Ref<Node> target;
    int speed = 0;
    bool labelSeenInAwake = false;
    void Deserialize(engine::TemplateReader &reader) override
    {
        reader.ReadRef("label", label);
        reader.ReadRef("target", target);
        reader.Read("speed", speed);
    }

  protected:
    void Awake() override
    {
        // Records the order the engine keeps: references are resolved before Awake runs, so a
        // component may use them there.
        labelSeenInAwake = static_cast<bool>(label);
    }
};

} // namespace

// Templates name the component by this string in "type", not by its class name.
ENGINE_REGISTER_COMPONENT(Linker, "TestLinker")

namespace
{

class TemplateTest : public testing_support::EngineTest
{
  protected:
    void SetUp() override
    {
        assets = testing_support::MakeTempDir("morvessa-assets-");
        // The root has to be set before the base SetUp, which starts the engine with these
        // options.
        m_options.assetRoot = assets;
        testing_support::EngineTest::SetUp();
    }
    void TearDown() override
    {
        testing_support::EngineTest::TearDown();
        std::filesystem::remove_all(assets);
    }
    void WriteAsset(const std::string &path, const std::string &text)
    {
        std::filesystem::create_directories((assets / path).parent_path());
        std::ofstream(assets / path) << text;
    }
    std::filesystem::path assets;
};

TEST_F(TemplateTest, InstantiateBuildsAFreshTreeWithResolvedReferences)
{
    WriteAsset("Prefabs/Thing.json", R"({
      "name": "Thing", "tag": "m_Sphere", "position": [10, 20, 0], "rotation": 30, "scale": 2,
      "components": [{"type": "TestLinker", "label": "Body/Label", "target": "", "speed": 7}],
      "children": [
        {"name": "Body", "rect": {"size": [50, 60], "anchor": [0, 1]}, "children": [
          {"name": "Label", "active": false, "components": [{"type": "Text", "text": "2048", "fontSize": 40}]}
        ]}
      ]})");
    auto prefab = Eng().GetResources().Load<engine::NodeTemplate>("Prefabs/Thing");
    ASSERT_TRUE(prefab);
    Node &a = prefab->Instantiate();
    Node &b = prefab->Instantiate();
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.GetName(), "Thing");
    EXPECT_TRUE(a.CompareTag("m_Sphere"));
    EXPECT_EQ(a.GetLocalPosition(), engine::Vec3(10, 20, 0));
    EXPECT_EQ(a.GetLocalEulerAngles().z, 30.0f);
    EXPECT_EQ(a.GetLocalScale(), engine::Vec3(2, 2, 2));
    auto *linker = a.GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    EXPECT_EQ(linker->speed, 7);
    EXPECT_TRUE(linker->labelSeenInAwake);
    // An empty path means the node that holds the component.
    EXPECT_EQ(linker->target.Get(), &a);
    ASSERT_TRUE(linker->label);
    EXPECT_EQ(linker->label->GetText(), "2048");
    // The path is followed from the component's node down through its children, and an inactive
    // node is found too.
    EXPECT_EQ(&linker->label->GetNode(), a.Find("Body/Label"));
    EXPECT_FALSE(a.Find("Body/Label")->ActiveInHierarchy());
    EXPECT_EQ(a.Find("Body")->GetSizeDelta(), engine::Vec2(50, 60));
    // Each clone refers to its own nodes.
    EXPECT_EQ(b.GetComponent<Linker>()->target.Get(), &b);
    linker->label->SetText("changed");
    // Changing the text in a must not reach b, as it would if both references led to the same
    // label.
    EXPECT_EQ(b.GetComponent<Linker>()->label->GetText(), "2048");
}

TEST_F(TemplateTest, NestedTemplatesAndOverrides)
{
    WriteAsset("Prefabs/Inner.json", R"({"name": "Inner", "children": [{"name": "Leaf"}]})");
    WriteAsset(
        "Scene/Outer.json",
        R"({"name": "Outer", "children": [{"template": "Prefabs/Inner", "name": "Renamed", "position": [1, 2]}]})");
    Node *outer = Eng().GetResources().Instantiate("Scene/Outer");
    ASSERT_NE(outer, nullptr);
    Node *inner = outer->Find("Renamed");
    ASSERT_NE(inner, nullptr);
    // Name and position given beside "template" replace the nested template's own, while its
    // children stay; the missing z becomes 0.
    EXPECT_EQ(inner->GetLocalPosition(), engine::Vec3(1, 2, 0));
    EXPECT_NE(inner->Find("Leaf"), nullptr);
}

TEST_F(TemplateTest, BadEntriesWarnAndTheRestStillLoads)
{
    WriteAsset("Prefabs/Bad.json", R"({"name": "Bad", "components": [{"type": "NoSuchThing"},
      {"type": "Text", "fontSize": "big"}], "children": [{"name": "Ok"}]})");
    WriteAsset("Prefabs/Broken.json", "{ not json");
    std::vector<std::string> warnings;
    const auto id = engine::Log::Subscribe(
        [&](engine::LogLevel level, const std::string &line)
        {
            if (level == engine::LogLevel::Warning)
            {
                warnings.push_back(line);
            }
        });
    Node *bad = Eng().GetResources().Instantiate("Prefabs/Bad");
    EXPECT_EQ(Eng().GetResources().Instantiate("Prefabs/Broken"), nullptr);
    EXPECT_EQ(Eng().GetResources().Instantiate("Prefabs/Missing"), nullptr);
    engine::Log::Unsubscribe(id);
    ASSERT_NE(bad, nullptr);
    EXPECT_NE(bad->Find("Ok"), nullptr);
    ASSERT_NE(bad->GetComponent<engine::Text>(), nullptr);
    // The unreadable size is skipped and the component keeps 28 instead of being dropped.
    EXPECT_EQ(bad->GetComponent<engine::Text>()->GetFontSize(), 28);
    // The two bad components come first, in file order; at least one more line comes from the
    // loads that fail.
    ASSERT_GE(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("unknown component type \"NoSuchThing\""), std::string::npos);
    EXPECT_NE(warnings[1].find("\"fontSize\""), std::string::npos);
}

TEST_F(TemplateTest, ResourcesStayInsideTheAssetRootAndUnusedOnesStayWithinTheBudget)
{
    WriteAsset("File/number.txt", "1,2,3");
    // A real file just above the root: the null result then means the path was refused, not that
    // nothing was there.
    std::ofstream(assets.parent_path() / "outside.txt") << "secret";
    EXPECT_FALSE(Eng().GetResources().Load<engine::TextAsset>("../outside"));
    EXPECT_FALSE(Eng().GetResources().Load<engine::TextAsset>("/etc/hostname"));
    std::filesystem::remove(assets.parent_path() / "outside.txt");

    auto text = Eng().GetResources().Load<engine::TextAsset>("File/number");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), "1,2,3");
    EXPECT_EQ(text->GetName(), "number");
    EXPECT_EQ(Eng().GetResources().Load<engine::TextAsset>("File/number"), text);
    EXPECT_EQ(Eng().GetResources().LoadedCount(), 1u);
    Eng().GetResources().SetMemoryBudget(0);
    Eng().GetResources().UnloadUnusedAssets();
    EXPECT_EQ(Eng().GetResources().LoadedCount(), 1u); // still held here, whatever the budget
    // The bare address is kept, as a shared pointer would keep the asset in use.
    const engine::TextAsset *loaded = text.get();
    text.reset();
    // The budget is raised again before the unload; with 0 the unused asset would be dropped at
    // once.
    Eng().GetResources().SetMemoryBudget(engine::Resources::kDefaultMemoryBudget);
    Eng().GetResources().UnloadUnusedAssets();
    EXPECT_EQ(Eng().GetResources().Load<engine::TextAsset>("File/number").get(), loaded); // kept: not read again
    // The pointer returned above died with its statement, so nothing here holds the asset and a
    // budget of 0 frees it.
    Eng().GetResources().SetMemoryBudget(0);
    Eng().GetResources().UnloadUnusedAssets();
    EXPECT_EQ(Eng().GetResources().LoadedCount(), 0u);
}

} // namespace
