#include "engine/Resources.h"

#include "engine/TextAsset.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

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

} // namespace
