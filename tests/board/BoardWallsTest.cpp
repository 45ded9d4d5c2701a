// The real game, headless: a sphere squeezed hard against the board's walls stays on the board.
#include "board/MainScene.h"
#include "data/ClassPlayerInfo.h"
#include "support/EngineTest.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{

int Wait(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A start that the kill soak once found: seed 1's game stopped after its 23rd record, its board put
// back, then seed 2 played on. About 740 frames later the pile under the base's left end wedged the
// 8 between the 4 in the corner and the 32 and drove it up through a base 40 units thick; it then fell
// upwards for ever.
constexpr const char *kWedgedStart =
    R"({"level":1,"exp":20,"maxScore":100,"levelScore":0,"score":100,"listSphereInfo":[)"
    R"({"id":1,"pos":[456.50225830078125,624.5588989257812],"num":4,"rig":null},)"
    R"({"id":4,"pos":[451.3480529785156,490.25030517578125],"num":8,"rig":null},)"
    R"({"id":6,"pos":[-456.5312805175781,624.5844116210938],"num":4,"rig":null},)"
    R"({"id":17,"pos":[-316.2637023925781,614.5179443359375],"num":16,"rig":null},)"
    R"({"id":18,"pos":[-159.9669647216797,619.5003662109375],"num":8,"rig":null},)"
    R"({"id":19,"pos":[-406.4430847167969,489.18267822265625],"num":32,"rig":null},)"
    R"({"id":20,"pos":[-241.36080932617188,496.9448547363281],"num":4,"rig":null}]})";

class BoardWallsSceneTest : public board_test::MainSceneFixture
{
};

// Where the wedge above left it: driven past the middle of the base's 40 units, and past the middle of
// a side wall's.
TEST_F(BoardWallsSceneTest, ASphereDrivenIntoAWallComesBackOutOnTheBoardSide)
{
    struct Case
    {
        engine::Vec2 at;
        const char *wall;
    };
    for (const Case c :
         {Case{{-34.0f, 716.0f}, "base"}, Case{{548.0f, 200.0f}, "right wall"}, Case{{-548.0f, 200.0f}, "left wall"}})
    {
        SCOPED_TRACE(c.wall);
        Show();
        ClassSphere &sphere = Landed(8, c.at);
        const engine::Ref<engine::Node> node(&sphere.GetNode());
        Advance(2.0);
        ASSERT_TRUE(node);
        const engine::Vec3 at = node->GetLocalPosition();
        EXPECT_LT(at.y, 690.0f);
        EXPECT_LT(std::abs(at.x), 522.0f);
        engine::Destroy(*node);
        Step(1);
    }
}

TEST(BoardWallsTest, ASphereWedgedUnderTheBaseIsNotPushedThroughIt)
{
    const auto dir = testing_support::MakeTempDir("morvessa-walls-");
    const auto bot = [&](const char *seed, const char *frames)
    {
        return std::vector<std::string>{MORVESSA_EXE, "--headless", "--autoplay", "100000",     "--seed",
                                        seed,         "--frames",   frames,       "--data-dir", dir.string()};
    };
    // The preferences of that first game (its special spheres, tips and dialogs shown) come with it.
    ASSERT_EQ(Wait(testing_support::Spawn(bot("1", "1450"), {}, dir / "out.txt")), 0);
    {
        std::ofstream record(dir / "Config.txt", std::ios::trunc);
        record << kWedgedStart << '\n';
    }
    std::filesystem::remove(dir / "morvessa.log");
    ASSERT_EQ(Wait(testing_support::Spawn(bot("2", "800"), {}, dir / "out.txt")), 0);

    // The save takes a sphere that left the field off the board, with this warning.
    const std::string log = Read(dir / "morvessa.log");
    const std::size_t left = log.find("left the field");
    EXPECT_EQ(left, std::string::npos) << log.substr(left == std::string::npos ? 0 : left - 40, 160);
    // The board the second game quit with lies under the base, between the side walls.
    std::ifstream in(dir / "Config.txt");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const ClassPlayerInfo record = ClassPlayerInfo::FromLine(line);
    ASSERT_FALSE(record.listSphereInfo.empty());
    for (const SphereInfo &sphere : record.listSphereInfo)
    {
        EXPECT_LT(sphere.pos[1], 690.0) << "sphere " << sphere.id << " at y " << sphere.pos[1];
        EXPECT_LT(std::abs(sphere.pos[0]), 522.0) << "sphere " << sphere.id << " at x " << sphere.pos[0];
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
