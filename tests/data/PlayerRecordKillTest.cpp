// The real game, killed with SIGKILL at random moments again and again on one data directory: what it
// left is always one whole player record, no older than the last one it reported on disk.
#include "data/ClassPlayerInfo.h"
#include "support/EngineTest.h"
#include "support/IntegrityCheck.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{

/// What one run of the game reported through its save report.
struct Round
{
    std::string read;
    /// Line of each record handed to the writer, by its number.
    std::vector<std::pair<std::uint64_t, std::string>> handed;
    std::uint64_t lastWritten = 0;
    /// Each write that finished, in order: its number, and the newest hand-off reported before it finished.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> writes;
};

std::optional<std::string> FirstLine(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
    {
        return std::nullopt;
    }
    return line;
}

void Parse(const std::string &line, Round &round)
{
    if (line.starts_with("read "))
    {
        round.read = line.substr(5);
    }
    else if (line.starts_with("handed "))
    {
        const std::size_t space = line.find(' ', 7);
        round.handed.emplace_back(std::stoull(line.substr(7, space - 7)), line.substr(space + 1));
    }
    else if (line.starts_with("written ") && line.ends_with(" ok"))
    {
        const std::uint64_t number = std::stoull(line.substr(8));
        round.lastWritten = std::max<std::uint64_t>(round.lastWritten, number);
        round.writes.emplace_back(number, round.handed.empty() ? 0 : round.handed.back().first);
    }
}

/// Starts the bot on `dir`, kills it `killAfter` after it first handed a record to its writer (a start
/// reads the file, then plays) and returns what it reported.
Round PlayAndKill(const std::filesystem::path &dir, std::uint32_t seed, std::chrono::milliseconds killAfter)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const std::string report = "/proc/self/fd/" + std::to_string(fds[1]);
    const std::string seedText = std::to_string(seed);
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(MORVESSA_EXE, MORVESSA_EXE, "--headless", "--autoplay", "100000", "--seed", seedText.c_str(),
              "--data-dir", dir.c_str(), "--save-report", report.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    Round round;
    std::string pending;
    std::optional<std::chrono::steady_clock::time_point> killAt;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool killed = false;
    for (;;)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!killed && (now >= giveUp || (killAt && now >= *killAt)))
        {
            kill(child, SIGKILL);
            killed = true;
        }
        pollfd in{fds[0], POLLIN, 0};
        const int wait = killed || !killAt
                             ? 50
                             : static_cast<int>(std::max<long>(
                                   0, std::chrono::duration_cast<std::chrono::milliseconds>(*killAt - now).count()));
        if (poll(&in, 1, wait) <= 0)
        {
            continue;
        }
        char buffer[8192];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
        {
            break; // the child is gone
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
        {
            Parse(pending.substr(0, end), round);
            if (!killAt && !round.handed.empty())
            {
                killAt = std::chrono::steady_clock::now() + killAfter;
            }
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(killed && WIFSIGNALED(status)) << "the game ended by itself, status " << status;
    return round;
}

TEST(PlayerRecordKillTest, TwoHundredKillsInARowEachLeaveOneWholeRecentRecord)
{
#ifdef MORVESSA_SANITIZED
    constexpr int kRounds = 25; // the sanitizer build starts the game several times slower
#else
    constexpr int kRounds = 200;
#endif
    const auto dir = testing_support::MakeTempDir("morvessa-kill-");
    std::mt19937 random(15);
    // Into play: the first launches and merges, each frame's record on its way to the disk.
    std::uniform_int_distribution<int> moment(0, 150);
    std::optional<std::string> before;
    int roundsWithWrites = 0;
    std::uint64_t worstLag = 0;
    for (int i = 0; i < kRounds; ++i)
    {
        SCOPED_TRACE("round " + std::to_string(i));
        const Round round =
            PlayAndKill(dir, static_cast<std::uint32_t>(i + 1), std::chrono::milliseconds(moment(random)));
        ASSERT_FALSE(round.read.empty()) << "killed before it read the player file";
        // The start read what the last kill left, or began a new player where nothing was left.
        EXPECT_EQ(round.read, before.value_or("new"));

        const std::optional<std::string> now = FirstLine(dir / "Config.txt");
        if (round.handed.empty())
        {
            EXPECT_EQ(now, before);
        }
        else
        {
            ASSERT_TRUE(now) << "no player file after records were handed";
            // One whole record that the game handed, no older than the last it reported on disk.
            const auto found = std::find_if(round.handed.rbegin(), round.handed.rend(),
                                            [&](const auto &entry) { return entry.second == *now; });
            const bool earlier = round.lastWritten == 0 && now == before;
            ASSERT_TRUE(found != round.handed.rend() || earlier) << *now;
            if (found != round.handed.rend())
            {
                EXPECT_GE(found->first, round.lastWritten);
                worstLag = std::max(worstLag, round.handed.back().first - found->first);
            }
            const ClassPlayerInfo record = ClassPlayerInfo::FromLine(*now);
            for (const SphereInfo &sphere : record.listSphereInfo)
            {
                const int e = static_cast<int>(std::round(std::log2(sphere.num)));
                EXPECT_TRUE(sphere.num >= 2 && std::ldexp(1.0, e) == sphere.num) << sphere.num;
            }
            // At most one write behind: a write takes the newest record handed to the writer when the write
            // before it finished (the newest reported may still be on its way to the writer: one less).
            for (std::size_t w = 1; w < round.writes.size(); ++w)
            {
                const std::uint64_t newestThen = round.writes[w - 1].second;
                EXPECT_GE(round.writes[w].first + 1, newestThen)
                    << "write " << round.writes[w].first << " after hand-off " << newestThen;
            }
            roundsWithWrites += round.lastWritten > 0 ? 1 : 0;
        }
        before = now;

        EXPECT_EQ(testing_support::IntegrityCheck(dir / "preferences.sqlite3"), "ok");
        for (const auto &entry : std::filesystem::directory_iterator(dir))
        {
            EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos) << entry.path();
        }
        if (HasFatalFailure())
        {
            break;
        }
    }
    // Most kills came during play, with records on disk already.
    EXPECT_GT(roundsWithWrites, kRounds / 2);
    RecordProperty("rounds_with_writes", roundsWithWrites);
    RecordProperty("worst_records_in_flight", static_cast<int>(worstLag));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
