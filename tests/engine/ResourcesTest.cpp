/*
 * Builds small resource trees in temporary directories and checks how loads find files, how long
 * loaded assets stay in memory, and what happens to files that are refused. Assets are named by a
 * path without its extension. The memory test watches two assets through weak pointers, so that it
 * does not keep them alive itself, and holds a third one as the contrast. The order of loads
 * matters there, because loading an asset again makes it recent and so decides what a later unload
 * drops.
 */
#include "engine/Resources.h"

#include "engine/NodeTemplate.h"
#include "engine/Sprite.h"
#include "engine/TextAsset.h"
#include "support/EngineTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

// Creates the folders on the way and closes the file before returning, so a load right after it
// finds the whole text.
void Write(const std::filesystem::path &file, const std::string &text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(ResourcesTest, RootsAreSearchedInOrderAndPathsStayInsideThem)
{
    const auto game = testing_support::MakeTempDir("morvessa-res-game-");
    const auto extra = game / "extra"; // "../secret" from here would be the game root's file
    Write(game / "File/both.txt", "game");
    Write(extra / "File/both.txt", "extra");
    Write(extra / "File/only.txt", "extra only");
    // This file exists, so a null result for "../secret" means that the path was refused, not that
    // nothing was there.
    Write(game / "secret.txt", "outside the roots' paths");

    engine::Resources resources({game, extra});
    const struct
    {
        const char *path;
        const char *text; // null: absent
    } cases[] = {
        {"File/both", "game"}, // the first root wins
        {"File/only", "extra only"},
        {"File/none", nullptr},
        {"../" /* leaves the roots */ "secret", nullptr},
    };
    for (const auto &c : cases)
    {
        const auto asset = resources.Load<engine::TextAsset>(c.path);
        if (c.text == nullptr)
        {
            EXPECT_EQ(asset, nullptr) << c.path;
        }
        else
        {
            ASSERT_NE(asset, nullptr) << c.path;
            EXPECT_EQ(asset->GetText(), c.text) << c.path;
        }
    }
    std::filesystem::remove_all(game);
}

TEST(ResourcesTest, UnusedAssetsStayUntilTheBudgetIsPassedThenTheLeastRecentlyLoadedGoFirst)
{
    const auto root = testing_support::MakeTempDir("morvessa-res-budget-");
    for (const char *name : {"a", "b", "c"})
    {
        Write(root / "File" / (std::string(name) + ".txt"), std::string(1000, *name));
    }
    engine::Resources resources(root);
    const std::weak_ptr<engine::TextAsset> a = resources.Load<engine::TextAsset>("File/a");
    const std::weak_ptr<engine::TextAsset> b = resources.Load<engine::TextAsset>("File/b");
    const auto held = resources.Load<engine::TextAsset>("File/c");
    // Without this load the order would be a, b, c, and a would go first. With it the order is b,
    // c, a, which leaves b as the oldest that nobody holds.
    ASSERT_TRUE(resources.Load<engine::TextAsset>("File/a")); // a is now the more recent of the unused two
    const std::size_t all = resources.LoadedBytes();
    EXPECT_GT(all, 3000u);

    resources.UnloadUnusedAssets(); // the default budget holds them all
    EXPECT_FALSE(a.expired());
    EXPECT_FALSE(b.expired());

    // The budget is one byte short of the total, so dropping a single asset of at least 1000 bytes
    // is enough, and a has to stay.
    resources.SetMemoryBudget(all - 1); // one must go: the least recently loaded unused one
    resources.UnloadUnusedAssets();
    EXPECT_FALSE(a.expired());
    EXPECT_TRUE(b.expired());

    resources.SetMemoryBudget(0); // every unused asset goes; a held one never does
    resources.UnloadUnusedAssets();
    EXPECT_TRUE(a.expired());
    EXPECT_EQ(resources.LoadedCount(), 1u);
    // The same pointer, and not an equal copy, shows that the held asset is still in the cache.
    EXPECT_EQ(resources.Load<engine::TextAsset>("File/c"), held);
    std::filesystem::remove_all(root);
}

TEST(ResourcesTest, AFileThatCannotBeLoadedIsRefusedOnceAndNotReadAgain)
{
    const auto root = testing_support::MakeTempDir("morvessa-res-bad-");
    // A PNG header declaring 60,000 x 60,000 pixels, and a template past the size limit.
    const unsigned char huge[] = {0x89, 'P', 'N', 'G',  '\r', '\n', 0x1a, '\n', 0,    0, 0, 13, 'I', 'H', 'D',
                                  'R',  0,   0,   0xea, 0x60, 0,    0,    0xea, 0x60, 8, 6, 0,  0,   0};
    std::filesystem::create_directories(root / "Sphere");
    std::ofstream(root / "Sphere/huge.png", std::ios::binary).write(reinterpret_cast<const char *>(huge), sizeof huge);
    // The name alone fills the limit, and the braces and quotes around it push the file past it.
    Write(root / "Prefabs/big.json", "{\"name\": \"" + std::string(engine::NodeTemplate::kMaxFileBytes, 'x') + "\"}");

    testing_support::LogCapture log;
    engine::Resources resources(root);
    for (int spawn = 0; spawn < 3; ++spawn)
    {
        EXPECT_EQ(resources.Load<engine::Sprite>("Sphere/huge"), nullptr);
        EXPECT_EQ(resources.Load<engine::NodeTemplate>("Prefabs/big"), nullptr);
    }
    const auto warnings = log.Texts(engine::LogLevel::Warning);
    // Three rounds over two files make six loads but two warnings, as a refusal is remembered. The
    // sprite is asked for first, so its warning comes first.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("60000 x 60000"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("over the limit"), std::string::npos) << warnings[1];
    EXPECT_LT(warnings[1].size(), 300u); // not the template itself
    EXPECT_EQ(resources.LoadedCount(), 0u);
    std::filesystem::remove_all(root);
}

} // namespace
