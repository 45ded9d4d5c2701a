// The economy soak: the bot plays day after day against the reference server, the server's clock moved
// forward a day between sessions, and at the end every cent on both sides is accounted for. The second
// run does the same while the server is stopped and started again and the game is killed.

#include "engine/Device.h"
#include "support/DevServer.h"
#include "support/EngineTest.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;

fs::path SoakDir()
{
    return fs::path(MORVESSA_TEST_ASSET_DIR).parent_path() / "soak";
}

std::string ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::int64_t Cents(double yuan)
{
    return std::llround(yuan * 100.0);
}

// The sanitizer build plays fewer days: the same checks, a shorter game.
#ifdef MORVESSA_SANITIZED
constexpr int kDays = 6;
constexpr int kLaunches = 100;
#else
constexpr int kDays = 20;
constexpr int kLaunches = 150;
#endif
// Kills and outages fall between these player-file writes of a session: a session of kLaunches takes about
// two writes for every three launches, so even the latest lands well before its end.
constexpr int kEarliestEvent = 5;
constexpr int kLatestEvent = kLaunches / 3;

/// What the soak plays: `days` sessions of `launches` each; on the days listed the game is killed
/// part-way (and the day is played again to its end), or the server is killed for a while mid-session.
struct SoakPlan
{
    int days = 0;
    int launches = 0;
    std::set<int> killDays;
    std::set<int> serverDownDays;
};

/// The sums of the bot's summary lines.
struct BotTotals
{
    int launches = 0;
    int redPackets = 0;
    int spins = 0;
    int withdrawals = 0;
    int sessions = 0;
};

class EconomySoak
{
  public:
    EconomySoak()
        // The server reads its reward tables from the folders the game is given, in the same order.
        : m_server(SoakDir() / "server", {"--assets", (SoakDir() / "assets").string(), "--assets", MORVESSA_ASSET_DIR}),
          m_data(testing_support::MakeTempDir("morvessa-soak-")),
          m_archive(testing_support::MakeTempDir("morvessa-soak-analytics-"))
    {
    }
    ~EconomySoak()
    {
        std::error_code ec;
        if (testing::Test::HasFailure())
        {
            // Kept for a person to look at: the game's data, its analytics and the server's ledger.
            const fs::path kept = fs::temp_directory_path() / ("morvessa-soak-failed-" + std::to_string(::getpid()));
            fs::create_directories(kept, ec);
            fs::copy(m_data, kept / "data", fs::copy_options::recursive, ec);
            fs::copy(m_archive, kept / "analytics", fs::copy_options::recursive, ec);
            std::ofstream(kept / "server.log") << m_server.Log();
            const std::string device = engine::Device::GetDeviceUniqueIdentifier(m_data);
            std::ofstream(kept / "ledger.json")
                << m_server.Ledger(m_server.Account(device)["user_id"].get<std::int64_t>()).dump(1);
            std::cout << "the soak's files are kept in " << kept << '\n';
        }
        fs::remove_all(m_data, ec);
        fs::remove_all(m_archive, ec);
    }

    void Play(const SoakPlan &plan)
    {
        // Kills and outages are placed by the game's own progress, the records its player file has taken, so
        // they land mid-session however fast the machine plays.
        std::mt19937 random(13);
        for (int day = 0; day < plan.days; ++day)
        {
            m_server.SetClockOffset(std::int64_t{day} * 86400);
            const std::string seed = std::to_string(day + 1);
            if (plan.killDays.contains(day))
            {
                const pid_t game = Spawn(BotArgs(plan.launches, seed));
                const int writes = std::uniform_int_distribution(kEarliestEvent, kLatestEvent)(random);
                ASSERT_TRUE(WaitForWrites(game, writes)) << "the game ended before the kill on day " << day;
                ::kill(game, SIGKILL);
                ASSERT_EQ(Wait(game), 128 + SIGKILL) << "the game ended before the kill on day " << day;
                ArchiveAnalytics();
            }
            const pid_t game = Spawn(BotArgs(plan.launches, seed));
            if (plan.serverDownDays.contains(day))
            {
                const int down = std::uniform_int_distribution(kEarliestEvent, kLatestEvent / 2)(random);
                const int up = down + std::uniform_int_distribution(kEarliestEvent, kLatestEvent / 2)(random);
                ASSERT_TRUE(WaitForWrites(game, down)) << "the game ended before the outage on day " << day;
                // As a crash would: a clean stop waits for the game's open connections.
                m_server.Kill();
                // The game plays on through the outage: it has to, or the outage tested nothing.
                const bool playedThrough = WaitForWrites(game, up);
                m_server.Start();
                ASSERT_TRUE(playedThrough) << "the outage on day " << day << " did not overlap play";
            }
            ASSERT_EQ(Wait(game), 0) << "day " << day;
            ArchiveAnalytics();
            Count(ReadAll(m_data / "stdout.txt"));
        }
        // A last start without the bot: its sign-in settles what the last session left unconfirmed, and
        // then nothing is in flight.
        m_server.SetClockOffset(std::int64_t{plan.days} * 86400);
        std::vector<std::string> args = GameArgs();
        args.insert(args.end(), {"--frames", "240"});
        ASSERT_EQ(Wait(Spawn(args)), 0);
        ArchiveAnalytics();
    }

    /// Checks every equality of the economy and returns the figures of the run.
    nlohmann::json CheckTheBooks()
    {
        const std::string device = engine::Device::GetDeviceUniqueIdentifier(m_data);
        const nlohmann::json account = m_server.Account(device);
        const std::int64_t user = account["user_id"];
        const std::int64_t serverCents = account["balance_cents"];

        // Both sides hold the same account, to the cent.
        EXPECT_EQ(testing_support::DevServer::ClientAccount(m_data), m_server.SharedAccount(device));

        // What the rules allow one credit to be: a row of the reward table (before or after the first
        // withdrawal), or a cent (the wheel's cash prize, and the table's answer past its last row).
        std::set<std::int64_t> allowed{1};
        for (const auto &row : nlohmann::json::parse(ReadAll(SoakDir() / "assets" / "File" / "number.json")))
        {
            allowed.insert(Cents(row["reward"].get<double>()));
            allowed.insert(Cents(row["withdraw"].get<double>()));
        }
        const std::vector<std::int64_t> credits = AnalyticsCredits();
        for (const std::int64_t credit : credits)
        {
            EXPECT_TRUE(allowed.contains(credit)) << "a credit of " << credit << " cents";
        }

        // The server's ledger: every balance sync is one or more of the client's credits, in order (a sync
        // sent after an outage carries all the credits made meanwhile); withdrawals are the only debits.
        const nlohmann::json ledger = m_server.Ledger(user);
        std::size_t next = 0;
        std::int64_t credited = 0;
        std::int64_t withdrawn = 0;
        std::int64_t running = 0;
        int withdrawRows = 0;
        for (const auto &row : ledger)
        {
            const std::int64_t delta = row["delta_cents"];
            const std::string cause = row["cause"];
            running += delta;
            EXPECT_EQ(running, row["balance_cents"].get<std::int64_t>()) << row.dump();
            EXPECT_GE(row["balance_cents"].get<std::int64_t>(), 0) << row.dump();
            if (cause == "withdraw")
            {
                EXPECT_LT(delta, 0) << row.dump();
                withdrawn -= delta;
                ++withdrawRows;
                continue;
            }
            EXPECT_EQ(cause, "sync") << row.dump();
            EXPECT_GT(delta, 0) << "a sync that takes money: " << row.dump();
            std::int64_t covered = 0;
            while (covered < delta && next < credits.size())
            {
                covered += credits[next++];
            }
            EXPECT_EQ(covered, delta) << "a sync that is not the client's next credits: " << row.dump();
            credited += delta;
        }
        EXPECT_EQ(next, credits.size()) << "credits the server never got";
        EXPECT_EQ(credited - withdrawn, serverCents);

        // Withdrawals: the first exactly 100, later ones 200 or more, at most one a server day, each booked
        // once.
        const nlohmann::json paid = m_server.Admin("GET", "/admin/withdrawals?user_id=" + std::to_string(user));
        std::set<std::int64_t> ids;
        std::set<std::int64_t> days;
        std::int64_t paidCents = 0;
        int hundreds = 0;
        int twoHundreds = 0;
        for (std::size_t i = 0; i < paid.size(); ++i)
        {
            const std::int64_t amount = paid[i]["amount_cents"];
            EXPECT_TRUE(i == 0 ? amount == 10000 : amount >= 20000) << paid[i].dump();
            EXPECT_TRUE(ids.insert(paid[i]["id"].get<std::int64_t>()).second) << paid[i].dump();
            EXPECT_TRUE(days.insert(paid[i]["day"].get<std::int64_t>()).second) << "two on one day: " << paid.dump();
            paidCents += amount;
            hundreds += amount == 10000 ? 1 : 0;
            twoHundreds += amount == 20000 ? 1 : 0;
        }
        EXPECT_EQ(static_cast<int>(paid.size()), withdrawRows);
        EXPECT_EQ(paidCents, withdrawn);

        // The server refused nothing of the honest game's and suspected nothing.
        EXPECT_EQ(m_server.Fraud(), nlohmann::json::array());
        EXPECT_EQ(m_server.Log().find("403 PUT /lw/user/info"), std::string::npos) << m_server.Log();
        EXPECT_EQ(m_server.Log().find("403 PUT /lw/withdraw/cash"), std::string::npos) << m_server.Log();
        EXPECT_EQ(m_server.Log().find("403 PUT /lw/user/active/days"), std::string::npos) << m_server.Log();

        return {{"sessions", m_totals.sessions},
                {"launches", m_totals.launches},
                {"red_packets", m_totals.redPackets},
                {"spins", m_totals.spins},
                {"withdrawals_seen_by_bot", m_totals.withdrawals},
                {"withdrawals_paid", paid.size()},
                {"withdrawals_100", hundreds},
                {"withdrawals_200", twoHundreds},
                {"credits", credits.size()},
                {"credited_cents", credited},
                {"withdrawn_cents", withdrawn},
                {"client", testing_support::DevServer::ClientAccount(m_data)},
                {"server_balance_cents", serverCents}};
    }

  private:
    std::vector<std::string> GameArgs() const
    {
        const std::string root = m_server.BaseUrl();
        return {MORVESSA_EXE, "--headless",
                "--settings", testing_support::DevServer::SettingsFile().string(),
                "--set",      "server.type=RELEASE",
                "--set",      "server.release_url=" + root,
                "--set",      "wechat.oauth_url=" + root + "/wx",
                "--set",      "adnet.reward_callback_url=" + root + "/adnet/reward",
                "--data-dir", m_data.string(),
                "--assets",   (SoakDir() / "assets").string(),
                "--assets",   MORVESSA_ASSET_DIR};
    }

    std::vector<std::string> BotArgs(int launches, const std::string &seed) const
    {
        std::vector<std::string> args = GameArgs();
        args.insert(args.end(),
                    {"--autoplay", std::to_string(launches), "--seed", seed, "--save-report", SaveReport().string()});
        return args;
    }

    /// Each session's own report of its player-file writes.
    fs::path SaveReport() const
    {
        return m_archive / "save-report.txt";
    }

    pid_t Spawn(std::vector<std::string> args) const
    {
        std::error_code ec;
        fs::remove(SaveReport(), ec);
        return testing_support::Spawn(std::move(args), {}, m_data / "stdout.txt");
    }

    /// Waits until the session has had `count` player records written, true then; false once it has ended
    /// first (or after a cap far beyond any session, so a hang fails instead of blocking the run).
    bool WaitForWrites(pid_t game, int count) const
    {
        const auto cap = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (std::chrono::steady_clock::now() < cap)
        {
            std::istringstream lines(ReadAll(SaveReport()));
            int written = 0;
            for (std::string line; std::getline(lines, line);)
            {
                written += line.starts_with("written ") && line.ends_with(" ok") ? 1 : 0;
            }
            if (written >= count)
            {
                return true;
            }
            int status = 0;
            if (::waitpid(game, &status, WNOHANG) != 0)
            {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    static int Wait(pid_t pid)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    /// The analytics files rotate at a size: each session's are moved aside, so no credit is lost to
    /// the rotation.
    void ArchiveAnalytics()
    {
        for (const char *name : {"analytics.2.jsonl", "analytics.1.jsonl", "analytics.jsonl"})
        {
            if (fs::exists(m_data / name))
            {
                fs::rename(m_data / name, m_archive / (std::to_string(m_archived++) + ".jsonl"));
            }
        }
    }

    /// The credits the client's analytics recorded, in order: each credit sets the "money_number" user
    /// property to its amount (a withdrawal's debit sets it negative).
    std::vector<std::int64_t> AnalyticsCredits() const
    {
        std::vector<std::int64_t> credits;
        for (int i = 0; i < m_archived; ++i)
        {
            std::istringstream lines(ReadAll(m_archive / (std::to_string(i) + ".jsonl")));
            for (std::string line; std::getline(lines, line);)
            {
                // A killed game may leave its last line cut short.
                const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
                if (record.is_discarded() || record.value("call", "") != "user_set")
                {
                    continue;
                }
                const auto &props = record["properties"];
                if (props.contains("money_number") && props["money_number"].get<double>() > 0)
                {
                    credits.push_back(Cents(props["money_number"].get<double>()));
                }
            }
        }
        return credits;
    }

    void Count(const std::string &out)
    {
        static const std::regex summary("autoplay: launches ([0-9]+),.* red packets ([0-9]+), withdrawals ([0-9]+), "
                                        "spins ([0-9]+),");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, summary)) << out;
        m_totals.launches += std::stoi(m[1].str());
        m_totals.redPackets += std::stoi(m[2].str());
        m_totals.withdrawals += std::stoi(m[3].str());
        m_totals.spins += std::stoi(m[4].str());
        ++m_totals.sessions;
    }

    testing_support::DevServer m_server;
    fs::path m_data;
    fs::path m_archive;
    int m_archived = 0;
    BotTotals m_totals;
};

void Report(const nlohmann::json &figures)
{
    std::cout << "economy soak: " << figures.dump() << '\n';
    testing::Test::RecordProperty("figures", figures.dump());
}

TEST(EconomySoak, EveryCentOnBothSidesIsACreditTheRulesAllowOrAWithdrawal)
{
    EconomySoak soak;
    soak.Play({kDays, kLaunches, {}, {}});
    if (testing::Test::HasFatalFailure())
    {
        return;
    }
    const nlohmann::json figures = soak.CheckTheBooks();
    Report(figures);
    EXPECT_GE(figures["launches"].get<int>(), kDays * kLaunches);
    EXPECT_EQ(figures["withdrawals_seen_by_bot"], figures["withdrawals_paid"]);
#ifndef MORVESSA_SANITIZED
    // The tuned configuration reaches the newcomer 100 and a 200 within the run.
    EXPECT_GE(figures["withdrawals_100"].get<int>(), 1);
    EXPECT_GE(figures["withdrawals_200"].get<int>(), 1);
#endif
}

TEST(EconomySoak, TheBooksStillAgreeAfterServerOutagesAndKilledGames)
{
    EconomySoak soak;
    soak.Play({kDays, kLaunches, {1, kDays / 2, kDays - 2}, {2, kDays - 3}});
    if (testing::Test::HasFatalFailure())
    {
        return;
    }
    const nlohmann::json figures = soak.CheckTheBooks();
    Report(figures);
#ifndef MORVESSA_SANITIZED
    EXPECT_GE(figures["withdrawals_100"].get<int>(), 1);
#endif
}

} // namespace
