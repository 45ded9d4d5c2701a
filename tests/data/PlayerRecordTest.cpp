// The player record in memory, saved whole at the end of each frame that changed it.
#include "data/PlayerRecord.h"

#include "board/MainScene.h"
#include "data/DataManager.h"
#include "support/EngineTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

class PlayerRecordTest : public board_test::MainSceneFixture
{
  protected:
    void SetUp() override
    {
        report = testing_support::MakeTempDir("morvessa-report-") / "report.txt";
        PlayerRecord::ReportTo(report);
        MainSceneFixture::SetUp();
    }
    void TearDown() override
    {
        MainSceneFixture::TearDown();
        std::filesystem::remove_all(report.parent_path());
    }
    /// The records handed to the writer so far, oldest first.
    std::vector<ClassPlayerInfo> Handed() const
    {
        std::vector<ClassPlayerInfo> out;
        std::ifstream in(report);
        for (std::string line; std::getline(in, line);)
        {
            if (line.starts_with("handed "))
            {
                out.push_back(ClassPlayerInfo::FromLine(line.substr(line.find(' ', 7) + 1)));
            }
        }
        return out;
    }
    ClassPlayerInfo OnDisk() const
    {
        std::ifstream in(DataDir() / DataManager::kPlayerFile);
        std::string line;
        std::getline(in, line);
        return ClassPlayerInfo::FromLine(line);
    }
    static std::vector<double> Numbers(const ClassPlayerInfo &info)
    {
        std::vector<double> numbers;
        for (const SphereInfo &sphere : info.listSphereInfo)
        {
            numbers.push_back(sphere.num);
        }
        return numbers;
    }

    std::filesystem::path report;
};

TEST_F(PlayerRecordTest, AMergeIsOneRecordWithTheBoardAndTheScoreOfItsFrame)
{
    Show();
    Landed(8, {-300.0f, -600.0f});
    // A universal sphere resting on the board would come back as a normal 0: it is left out.
    ClassSphere *universal =
        Config::Instance()->CreateSphere(Board(), 0, {300.0f, -600.0f}, ClassSphere::Type::universal);
    universal->Rigidbody()->SetGravityScale(1.0f);
    using C = engine::RigidbodyConstraints2D;
    std::vector<ClassSphere *> pair;
    for (float x : {-100.0f, 100.0f})
    {
        pair.push_back(Config::Instance()->CreateSphere(Board(), 2, {x, 0.0f}, ClassSphere::Type::nomal));
        pair.back()->Rigidbody()->SetConstraints(C::FreezePositionX | C::FreezePositionY | C::FreezeRotation);
        pair.back()->Rigidbody()->SetGravityScale(1.0f);
    }
    Step(1);
    const std::size_t before = Handed().size();
    const int score = DataManager::getScore();

    Config::Merges().Push(*pair[1], *pair[0]);
    Step(1);
    const std::vector<ClassPlayerInfo> handed = Handed();
    ASSERT_EQ(handed.size(), before + 1) << "one record for the whole frame";
    EXPECT_EQ(handed.back().score, score + 10);
    EXPECT_EQ(handed.back().exp, 2);
    EXPECT_EQ(Numbers(handed.back()), (std::vector<double>{8, 4})) << "the survivor doubled, its partner gone";
    EXPECT_EQ(handed.back(), DataManager::getInfo());

    PlayerRecord::Get().SaveNow();
    EXPECT_EQ(OnDisk(), handed.back());
    Step(1);
    EXPECT_EQ(Handed().size(), before + 1) << "a frame that changed nothing writes nothing";
}

TEST_F(PlayerRecordTest, ALaunchedSphereIsSavedAtTheEndOfTheFrameItLands)
{
    Show();
    Advance(1.5);
    DragAim(360.0f);
    engine::Ref<ClassSphere> shot;
    for (ClassSphere *sphere : OnBoard())
    {
        shot = engine::Ref<ClassSphere>(sphere);
    }
    ASSERT_TRUE(shot);
    const std::size_t before = Handed().size();
    for (int i = 0; i < 600 && shot->Rigidbody()->GetGravityScale() == 0.0f; ++i)
    {
        EXPECT_TRUE(Numbers(DataManager::getInfo()).empty()) << "in flight: not saved";
        Step(1);
    }
    ASSERT_NE(shot->Rigidbody()->GetGravityScale(), 0.0f);
    const std::vector<ClassPlayerInfo> handed = Handed();
    ASSERT_GT(handed.size(), before);
    EXPECT_EQ(Numbers(handed.back()), std::vector<double>{shot->SphereNum()});
}

class PlayerRecordReadTest : public testing_support::EngineTest
{
};

TEST_F(PlayerRecordReadTest, TheFileIsReadOnceAndItsLinesAreLoggedThen)
{
    ClassPlayerInfo saved;
    saved.level = 4;
    saved.score = 70;
    {
        std::ofstream out(DataDir() / DataManager::kPlayerFile);
        out << saved.ToLine() << "\n";
    }
    testing_support::LogCapture log;
    EXPECT_EQ(DataManager::getLevel(), 4);
    std::filesystem::remove(DataDir() / DataManager::kPlayerFile);
    DataManager::addScore(10);
    EXPECT_EQ(DataManager::getScore(), 80) << "reads answer from memory";
    EXPECT_EQ(log.Count("readFile != null >>>>True"), 1);
    EXPECT_EQ(log.Count("res  >>>>" + saved.ToLine()), 1);
    Step(1);
    PlayerRecord::Get().SaveNow();
    std::ifstream in(DataDir() / DataManager::kPlayerFile);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(ClassPlayerInfo::FromLine(line).score, 80);
    EXPECT_EQ(log.Count("readFile != null >>>>True"), 1) << "read once";
}

} // namespace
