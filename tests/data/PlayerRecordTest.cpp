// The player record in memory, saved whole at the end of each frame that changed it.
#include "data/PlayerRecord.h"

#include "board/MainScene.h"
#include "data/DataManager.h"
#include "engine/Preferences.h"
#include "engine/StorageStatus.h"
#include "support/EngineTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Plays on a real board and watches saving from outside, through the report file that PlayerRecord
// writes. Handed() shows what went to the writer, OnDisk() what reached the player file, and
// DataManager::getInfo() what is held in memory.
class PlayerRecordTest : public board_test::MainSceneFixture
{
  protected:
    void SetUp() override
    {
        // The report is set up before the base fixture starts the game, so records handed over
        // during that start are listed too. Tests therefore compare against a count taken
        // beforehand instead of expecting an empty list.
        report = testing_support::MakeTempDir("morvessa-report-") / "report.txt";
        PlayerRecord::ReportTo(report);
        MainSceneFixture::SetUp();
    }
    void TearDown() override
    {
        // The game is shut down first, so the report's directory still exists for anything
        // reported on the way out.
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
                // A line reads "handed <number> <record>". The search starts at 7, just past
                // "handed ", and stops at the space after the number: in "handed 12 {...}" that
                // space is at 9 and the record begins at 10.
                out.push_back(ClassPlayerInfo::FromLine(line.substr(line.find(' ', 7) + 1)));
            }
        }
        return out;
    }
    // Reads the first line of the player file. A record that was handed over may not have been
    // written yet, so call PlayerRecord's SaveNow() before relying on this.
    ClassPlayerInfo OnDisk() const
    {
        std::ifstream in(DataDir() / DataManager::kPlayerFile);
        std::string line;
        std::getline(in, line);
        return ClassPlayerInfo::FromLine(line);
    }
    // Keeps the order of the saved list, so comparisons against it also check which sphere comes
    // first.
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
    // A gravity scale other than 0 marks a sphere as landed. Without this the universal sphere
    // would be left out for being in flight, and the test would not show that its type is what
    // excludes it.
    universal->Rigidbody()->SetGravityScale(1.0f);
    using C = engine::RigidbodyConstraints2D;
    std::vector<ClassSphere *> pair;
    for (float x : {-100.0f, 100.0f})
    {
        pair.push_back(Config::Instance()->CreateSphere(Board(), 2, {x, 0.0f}, ClassSphere::Type::nomal));
        // Frozen in place 200 apart, the two cannot fall or roll into each other, so the one merge
        // is the one pushed below. The gravity scale still makes them count as landed.
        pair.back()->Rigidbody()->SetConstraints(C::FreezePositionX | C::FreezePositionY | C::FreezeRotation);
        pair.back()->Rigidbody()->SetGravityScale(1.0f);
    }
    // Lets the spheres just placed be recorded first, so that the count and score taken next are a
    // baseline for the merge alone.
    Step(1);
    const std::size_t before = Handed().size();
    const int score = DataManager::getScore();

    // The merge is queued here and carried out in the next step. Board, score and experience all
    // change in that frame, yet one record must hold the three together: 2 and 2 become 4, the
    // score rises by 10 and exp becomes 2.
    Config::Merges().Push(*pair[1], *pair[0]);
    Step(1);
    const std::vector<ClassPlayerInfo> handed = Handed();
    ASSERT_EQ(handed.size(), before + 1) << "one record for the whole frame";
    EXPECT_EQ(handed.back().score, score + 10);
    EXPECT_EQ(handed.back().exp, 2);
    EXPECT_EQ(Numbers(handed.back()), (std::vector<double>{8, 4})) << "the survivor doubled, its partner gone";
    EXPECT_EQ(handed.back(), DataManager::getInfo());

    // Afterwards the newest record is on disk, so the file can be compared with the last hand-off
    // without waiting.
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
    // A Ref, not a plain pointer, because the sphere is followed over many frames and the Ref
    // turns false if it is destroyed. The loop leaves it on the last sphere that OnBoard lists.
    engine::Ref<ClassSphere> shot;
    for (ClassSphere *sphere : OnBoard())
    {
        shot = engine::Ref<ClassSphere>(sphere);
    }
    ASSERT_TRUE(shot);
    const std::size_t before = Handed().size();
    // The gravity scale stays 0 during flight. It is tested before the body runs, so the board is
    // checked only while the sphere is still flying. The 600 steps bound the wait if it does not
    // land.
    for (int i = 0; i < 600 && shot->Rigidbody()->GetGravityScale() == 0.0f; ++i)
    {
        EXPECT_TRUE(Numbers(DataManager::getInfo()).empty()) << "in flight: not saved";
        Step(1);
    }
    // Tells a landing apart from a loop that simply ran out of steps.
    ASSERT_NE(shot->Rigidbody()->GetGravityScale(), 0.0f);
    const std::vector<ClassPlayerInfo> handed = Handed();
    // More than one record may have been handed over by now, so the count is only required to grow
    // and the newest record is the one compared.
    ASSERT_GT(handed.size(), before);
    EXPECT_EQ(Numbers(handed.back()), std::vector<double>{shot->SphereNum()});
}

TEST_F(PlayerRecordTest, ASphereThatLeftTheFieldIsTakenOffTheBoardAndNotSaved)
{
    Show();
    // Stays inside the field, to show that removing the other sphere leaves the rest of the board
    // in the record.
    Landed(4, {-300.0f, 600.0f});
    ClassSphere &gone = Landed(8, {0.0f, 0.0f});
    // The plain reference must not be used once the sphere is destroyed; the Ref can still be
    // asked, and is then false.
    const engine::Ref<ClassSphere> goneRef(gone);
    Step(1);
    testing_support::LogCapture log;
    // Far above the field, whose top edge is at y 960. The node is moved by hand, not by play, so
    // the test announces the board change itself.
    gone.GetNode().SetAnchoredPosition({0.0f, 4.8e6f});
    Config::BoardChanged();
    Step(2);
    EXPECT_EQ(Numbers(DataManager::getInfo()), std::vector<double>{4});
    EXPECT_FALSE(goneRef) << "taken off the board";
    const auto warnings = log.Texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // The warning names the sphere's number and its place. Just the leading digits of y are
    // matched, which leaves room for a small movement during the step.
    EXPECT_NE(warnings[0].find("(8) left the field at (0, 48"), std::string::npos) << warnings[0];
}

// Covers reading the player file at a start. The file is read when DataManager is first asked for
// the record, not when the engine starts, so a test can put its bytes in place beforehand and
// capture the log of the read.
class PlayerRecordReadTest : public testing_support::EngineTest
{
  protected:
    std::filesystem::path PlayerFile() const
    {
        return DataDir() / DataManager::kPlayerFile;
    }
    /// The files set aside beside the player file.
    std::vector<std::filesystem::path> Aside() const
    {
        std::vector<std::filesystem::path> out;
        for (const auto &entry : std::filesystem::directory_iterator(DataDir()))
        {
            if (entry.path().filename().string().starts_with("Config.txt.damaged-"))
            {
                out.push_back(entry.path());
            }
        }
        return out;
    }
    static std::string Bytes(const std::filesystem::path &file)
    {
        // Binary mode keeps zero bytes and line ends as they are, since the copies set aside are
        // compared byte for byte.
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Write(const std::string &bytes) const
    {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before a restart reads it.
        std::ofstream(PlayerFile(), std::ios::binary | std::ios::trunc) << bytes;
    }
};

/// A record with a board of `count` spheres in range, one beside the next.
ClassPlayerInfo Board(std::size_t count)
{
    ClassPlayerInfo info;
    info.level = 6;
    info.exp = 12;
    info.maxScore = 900;
    info.levelScore = 1;
    info.score = 450;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Twenty to a row from x -500 to 450, with rows 50 apart going down from y 700. Sphere 256
        // lands at (300, 100), so a board one over the limit still has its positions in range.
        // Past 680 spheres the rows drop below y -960; the 100,000 case is refused for its size
        // instead.
        const double x = -500.0 + static_cast<double>(i % 20) * 50.0;
        const double y = 700.0 - static_cast<double>(i / 20) * 50.0;
        // Numbers repeat 2, 4, ... 1024 every ten spheres, and ids start at 1. The first sphere is
        // thus 2 at (-500, 700), which the cases that edit the text rely on.
        info.listSphereInfo.push_back({static_cast<std::int32_t>(i + 1), {x, y}, static_cast<double>(2 << (i % 10))});
    }
    return info;
}

// Runs a table of file contents through a start. Besides the record that is read, each case checks
// the error line, the copy set aside, the file left in place, the size of the log and two
// unrelated preferences.
TEST_F(PlayerRecordReadTest, AFileThatIsNotARecordInRangeIsSetAsideAndTheRestKept)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const ClassPlayerInfo fourteen = Board(14);
    const std::string line = fourteen.ToLine();
    // One sphere of the fourteen changed by `edit`: the other thirteen come back.
    const auto oneSphere = [&fourteen](const std::function<void(SphereInfo &)> &edit)
    {
        ClassPlayerInfo info = fourteen;
        // Index 5 is the sphere with id 6 and number 64. The expected board below drops the same
        // index, so the two must be changed together.
        edit(info.listSphereInfo[5]);
        return info.ToLine();
    };
    ClassPlayerInfo thirteen = fourteen;
    thirteen.listSphereInfo.erase(thirteen.listSphereInfo.begin() + 5);
    const auto with = [&fourteen](const std::function<void(ClassPlayerInfo &)> &edit)
    {
        // Returns the record rather than its text, so it serves both for building a file, through
        // ToLine(), and for stating what should be read.
        ClassPlayerInfo info = fourteen;
        edit(info);
        return info;
    };
    ClassPlayerInfo atTheLimit = fourteen;
    atTheLimit.level = atTheLimit.exp = atTheLimit.maxScore = atTheLimit.score = kMax;
    atTheLimit.levelScore = ClassPlayerInfo::kMaxLevelScore;
    // Both corners of the field count as inside, and 1073741824 is 2^30, the largest number
    // accepted. The refused neighbours are cases of their own: x -540.5, 2^31 and an id of
    // INT_MIN, one below -kMax.
    atTheLimit.listSphereInfo = {{-kMax, {-540.0, 960.0}, 2.0}, {kMax, {540.0, -960.0}, 1073741824.0}};
    const std::string manySpheres = Board(ClassPlayerInfo::kMaxSpheres + 1).ToLine();

    struct Case
    {
        const char *what;
        std::string bytes;
        /// The record the game plays on, and writes back when it differs from the file.
        ClassPlayerInfo read;
        /// Part of the error line; empty: nothing set aside, no error.
        std::string error;
    };
    // Damage costs as little as it can. Text that is no record, or is over the size limit, gives a
    // new player; a counter out of range falls back alone; a bad sphere is dropped alone, but a
    // board over the limit is dropped whole. The random bytes are built with their length, 6,
    // because a zero byte among them would otherwise end the string early.
    const Case cases[] = {
        {"a whole record", line + "\n", fourteen, ""},
        {"a record at the ends of its ranges", atTheLimit.ToLine(), atTheLimit, ""},
        {"a board of exactly the limit", Board(ClassPlayerInfo::kMaxSpheres).ToLine(),
         Board(ClassPlayerInfo::kMaxSpheres), ""},
        {"empty", "", ClassPlayerInfo{}, "(it is empty)"},
        {"whitespace only", " \t \n", ClassPlayerInfo{}, "(not JSON)"},
        {"a blank first line", "\n" + line + "\n", ClassPlayerInfo{}, "(its first line is blank)"},
        {"truncated in the middle of the record", line.substr(0, line.size() / 2), ClassPlayerInfo{}, "(not JSON)"},
        {"random bytes", std::string("\x93\x01\xff{\0\x7f", 6), ClassPlayerInfo{}, "(not JSON)"},
        // A value of the wrong type is a value out of range: it alone takes its default, the rest is kept.
        {"a field of the wrong type", R"({"level":"many"})", ClassPlayerInfo{}, R"((out of range: level "many"))"},
        {"a level of 1.5", [&line] { return R"({"level":1.5,)" + line.substr(line.find(R"("exp")")); }(),
         with([](ClassPlayerInfo &i) { i.level = 1; }), "(out of range: level 1.5)"},
        {"a level of 2^40", [&line] { return R"({"level":1099511627776,)" + line.substr(line.find(R"("exp")")); }(),
         with([](ClassPlayerInfo &i) { i.level = 1; }), "(out of range: level 1099511627776)"},
        {"a position of three numbers",
         [&line]
         {
             std::string text = line;
             const std::string first = R"("pos":[-500,700])";
             const auto at = text.find(first);
             // If the way ToLine() prints positions changes, the case gets text that is not JSON
             // and fails, instead of passing without having tested a position.
             return at == std::string::npos ? std::string("pattern not found")
                                            : text.replace(at, first.size(), R"("pos":[-500,700,1])");
         }(),
         [&fourteen]
         {
             ClassPlayerInfo info = fourteen;
             // The edit hits the first position in the text, so here the first sphere is lost, not
             // the sixth.
             info.listSphereInfo.erase(info.listSphereInfo.begin());
             return info;
         }(),
         "(out of range: 1 of 14 spheres)"},
        {"levelScore 60", with([](ClassPlayerInfo &i) { i.levelScore = 60; }).ToLine(),
         with([](ClassPlayerInfo &i) { i.levelScore = 0; }), "(out of range: levelScore 60)"},
        {"negative counters",
         with(
             [](ClassPlayerInfo &i)
             {
                 // Three bad fields at once must share one error line, in this order. The lowest
                 // level is 1, while exp and score may go down to 0.
                 i.level = 0;
                 i.exp = -3;
                 i.score = std::numeric_limits<std::int32_t>::min();
             })
             .ToLine(),
         with(
             [](ClassPlayerInfo &i)
             {
                 i.level = 1;
                 i.exp = 0;
                 i.score = 0;
             }),
         "(out of range: level 0, exp -3, score -2147483648"},
        {"a number past the 32-bit limit", R"({"level":3,"score":2147483648})",
         []
         {
             // The short text gives no other fields, so the rest keep the defaults of a new
             // record. Level 3 survives although the score beside it is one past the 32-bit
             // maximum.
             ClassPlayerInfo info;
             info.level = 3;
             return info;
         }(),
         "(out of range: score 2147483648)"},
        {"an id of INT_MIN", oneSphere([](SphereInfo &s) { s.id = std::numeric_limits<std::int32_t>::min(); }),
         thirteen, "(out of range: 1 of 14 spheres)"},
        {"a number that is not a power of two", oneSphere([](SphereInfo &s) { s.num = 96.0; }), thirteen,
         "1 of 14 spheres"},
        {"a special sphere's hidden 0", oneSphere([](SphereInfo &s) { s.num = 0.0; }), thirteen, "1 of 14 spheres"},
        {"the number 1", oneSphere([](SphereInfo &s) { s.num = 1.0; }), thirteen, "1 of 14 spheres"},
        {"2^31", oneSphere([](SphereInfo &s) { s.num = 2147483648.0; }), thirteen, "1 of 14 spheres"},
        {"a number written as \"inf\"",
         [&line]
         {
             std::string text = line;
             // The comma is part of the pattern so that it matches 2 but not 256. The first match
             // is the first sphere, which is the one missing from the expected board.
             const std::string first = R"("num":2,)";
             return text.replace(text.find(first), first.size(), R"("num":"inf",)");
         }(),
         [&fourteen]
         {
             ClassPlayerInfo info = fourteen;
             info.listSphereInfo.erase(info.listSphereInfo.begin());
             return info;
         }(),
         "1 of 14 spheres"},
        {"a sphere flown out of the field", oneSphere([](SphereInfo &s) { s.pos[1] = 4.8e6; }), thirteen,
         "1 of 14 spheres"},
        {"a sphere past the side wall", oneSphere([](SphereInfo &s) { s.pos[0] = -540.5; }), thirteen,
         "1 of 14 spheres"},
        {"a board over the limit", manySpheres, with([](ClassPlayerInfo &i) { i.listSphereInfo.clear(); }),
         "(out of range: a board of more than 256 spheres)"},
        {"100,000 spheres", Board(100'000).ToLine(), ClassPlayerInfo{}, "(over 1048576 bytes: "},
        {"a 20 MB field", R"({"level":3,"note":")" + std::string(20 << 20, 'x') + R"("})", ClassPlayerInfo{},
         "(over 1048576 bytes: "},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the copies left by earlier cases, so that the count of one below belongs to this
        // case.
        for (const auto &old : Aside())
        {
            std::filesystem::remove(old);
        }
        Write(c.bytes);
        // After this restart the record is read from the new file. The second restart makes the
        // two preferences come back from the store, not from memory. The value 2 also differs from
        // the fallback 3 used in the check, so a lost value cannot pass.
        RestartEngine();
        engine::Preferences::Get().SetInt("GravityNum", 2);
        engine::Preferences::Get().SetFloat("key_current_money", 12.5f);
        RestartEngine();
        // Starts after the restarts, so what it holds comes from reading the player file in the
        // next line.
        testing_support::LogCapture log;

        EXPECT_EQ(DataManager::getInfo(), c.read);
        const auto errors = log.Texts(engine::LogLevel::Error);
        const auto aside = Aside();
        if (c.error.empty())
        {
            // The message is evaluated only when the check fails, that is when there is an error
            // to show, so front() is not called on an empty list.
            EXPECT_TRUE(errors.empty()) << errors.front();
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(Bytes(PlayerFile()), c.bytes) << "a record in range is not rewritten";
        }
        else
        {
            // An ASSERT, since errors[0] is read next. It ends the whole test, so the remaining
            // cases do not run after such a failure.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
            EXPECT_LT(errors[0].size(), 300u) << "the file is not in the log";
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(Bytes(aside[0]), c.bytes) << "kept whole for a person to look at";
            EXPECT_NE(errors[0].find(aside[0].filename().string()), std::string::npos);
            // What the game plays on is on disk already.
            EXPECT_EQ(ClassPlayerInfo::FromLine(Bytes(PlayerFile())), c.read);
        }
        // Adds up three log levels, because the text of the record is also logged when it is read.
        // With the 20 MB case this catches a file that is copied into the log at a level other
        // than error.
        std::size_t logged = 0;
        for (const auto level : {engine::LogLevel::Info, engine::LogLevel::Warning, engine::LogLevel::Error})
        {
            for (const std::string &text : log.Texts(level))
            {
                logged += text.size();
            }
        }
        EXPECT_LT(logged, 64u * 1024) << "the log stays small";
        // The rest of the player's data is untouched.
        EXPECT_EQ(engine::Preferences::Get().GetInt("GravityNum", 3), 2);
        // An exact comparison is sound here, as 12.5 has an exact binary form.
        EXPECT_EQ(engine::Preferences::Get().GetFloat("key_current_money"), 12.5f);
    }
}

TEST_F(PlayerRecordReadTest, ADirectoryInThePlayerFilesPlaceIsLeftAloneAndNotWrittenOver)
{
    std::filesystem::create_directory(PlayerFile());
    // Makes the directory non-empty and gives it contents that can be compared at the end.
    std::ofstream(PlayerFile() / "inside") << "x";
    RestartEngine();
    testing_support::LogCapture log;
    EXPECT_EQ(DataManager::getInfo(), ClassPlayerInfo{});
    const auto errors = log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot be read (it is a directory); it is left as it is and this game is not saved"),
              std::string::npos)
        << errors[0];
    // The game plays on in memory; nothing is written, so nothing fails later either.
    DataManager::addScore(10);
    // Both ways to save are tried, the end of a changed frame and an explicit SaveNow(). The error
    // count below covers the whole capture, so it stays at 1 only if neither adds an error.
    Step(2);
    PlayerRecord::Get().SaveNow();
    EXPECT_EQ(DataManager::getScore(), 10);
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(PlayerFile()));
    EXPECT_EQ(Bytes(PlayerFile() / "inside"), "x");
    EXPECT_TRUE(Aside().empty());
    EXPECT_TRUE(engine::StorageStatus::TakeNewFailure()) << "the player is told the game cannot save";
}

TEST_F(PlayerRecordReadTest, TheFileIsReadOnceAndItsLinesAreLoggedThen)
{
    ClassPlayerInfo saved;
    saved.level = 4;
    saved.score = 70;
    {
        // The inner block closes the stream, so the line is in the file before the first read. No
        // restart is needed, because nothing has asked for the record yet.
        std::ofstream out(DataDir() / DataManager::kPlayerFile);
        out << saved.ToLine() << "\n";
    }
    testing_support::LogCapture log;
    EXPECT_EQ(DataManager::getLevel(), 4);
    // With the file gone, a second read could not return the saved score, so the 80 below (70 +
    // 10) must come from memory.
    std::filesystem::remove(DataDir() / DataManager::kPlayerFile);
    DataManager::addScore(10);
    EXPECT_EQ(DataManager::getScore(), 80) << "reads answer from memory";
    EXPECT_EQ(log.Count("readFile != null >>>>True"), 1);
    EXPECT_EQ(log.Count("res  >>>>" + saved.ToLine()), 1);
    // The step hands over the changed record and SaveNow() gets it to disk. The file comes back
    // although it was removed, since a save writes the whole record and needs nothing from the old
    // file.
    Step(1);
    PlayerRecord::Get().SaveNow();
    std::ifstream in(DataDir() / DataManager::kPlayerFile);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(ClassPlayerInfo::FromLine(line).score, 80);
    EXPECT_EQ(log.Count("readFile != null >>>>True"), 1) << "read once";
}

} // namespace
