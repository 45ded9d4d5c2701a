// The server's store in process, on an SQLite file: units of work from many threads at once, and the
// schema's version.
#include "Store.h"

#include "Database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using devserver::Store;

class StoreFile : public testing::Test
{
  protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("morvessa-store-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        fs::remove_all(m_dir);
    }
    std::string Path() const
    {
        return (m_dir / "store.sqlite3").string();
    }

  private:
    fs::path m_dir;
};

// Units that arrive while another runs share its transaction; each must still end durable on its own
// (or rolled back on its own), and none may wait for a commit that nobody makes.
TEST_F(StoreFile, UnitsFromManyThreadsAtOnceAreEachCommittedOrRolledBackAlone)
{
    constexpr int kThreads = 12;
    constexpr int kUnits = 30;
    std::atomic<int> committed{0};
    {
        Store store(Path());
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [&, t]
                {
                    for (int i = 0; i < kUnits; ++i)
                    {
                        try
                        {
                            Store::Unit unit(store);
                            if (i % 7 == 3)
                            {
                                // A request that never touches the store.
                                unit.Commit();
                                continue;
                            }
                            store.AddReport("thread-" + std::to_string(t), true, std::to_string(i), i);
                            if (i % 5 == 4)
                            {
                                throw std::runtime_error("the request failed after writing");
                            }
                            unit.Commit();
                            ++committed;
                        }
                        catch (const std::runtime_error &)
                        {
                        }
                    }
                });
        }
        for (auto &thread : threads)
        {
            thread.join();
        }
        EXPECT_EQ(store.Reports().size(), static_cast<std::size_t>(committed.load()));
    }
    int expected = 0;
    for (int i = 0; i < kUnits; ++i)
    {
        expected += i % 7 != 3 && i % 5 != 4 ? 1 : 0;
    }
    ASSERT_EQ(committed.load(), expected * kThreads);
    // On the disk, for the next process.
    Store reopened(Path());
    EXPECT_EQ(reopened.Reports().size(), static_cast<std::size_t>(committed.load()));
}

TEST_F(StoreFile, ADatabaseNewerThanTheServerIsRefusedAndAnOlderOneMovesForward)
{
    std::int64_t current = 0;
    {
        Store store(Path());
        current = store.SchemaVersion();
        ASSERT_GT(current, 3);
    }
    {
        auto database = devserver::Database::Open(Path());
        database->Connect()->Run("UPDATE meta SET value = ? WHERE key = 'schema_version'", {current + 1});
    }
    try
    {
        Store newer(Path());
        ADD_FAILURE() << "a database newer than the server was opened";
    }
    catch (const Store::Error &e)
    {
        EXPECT_NE(std::string(e.what()).find("newer than this server"), std::string::npos) << e.what();
    }

    // A file as version 3 left it, with a player in it.
    const std::string old = Path() + "-3";
    {
        auto database = devserver::Database::Open(old);
        auto c = database->Connect();
        c->Exec("CREATE TABLE meta(key TEXT PRIMARY KEY, value BIGINT NOT NULL)");
        for (std::size_t step = 0; step < 3; ++step)
        {
            database->Migrations()[step](*c);
        }
        c->Run("INSERT INTO meta(key, value) VALUES('schema_version', 3)");
        c->Run("INSERT INTO accounts(device_id, session, create_time, login_time, secret_hash) VALUES(?, ?, 1, 1, ?)",
               {std::string("old-device"), std::string("old-session"), std::string("old-hash")});
    }
    Store moved(old);
    EXPECT_EQ(moved.SchemaVersion(), current);
    const auto player = moved.FindByDevice("old-device");
    ASSERT_TRUE(player.has_value());
    EXPECT_EQ(player->session, "old-session");
    EXPECT_TRUE(player->secretProven) << "a player from before holds its secret already; no sign-in may take it over";
    auto c = devserver::Database::Open(old)->Connect();
    EXPECT_THROW(c->Run("SELECT * FROM peer_sign_ins"), Store::Error) << "version 4 dropped it";
}

// Statements sent together (PostgreSQL pipelines them, with the transaction's BEGIN): a failure among
// them is reported as the failure it is, and the connection stays fit for the next request. Under
// scripts/with-postgres it runs on PostgreSQL too.
TEST_F(StoreFile, AFailedStatementAmongOnesSentTogetherThrowsAndTheConnectionGoesOn)
{
    std::vector<std::string> targets = {Path()};
    if (const char *pg = std::getenv("MORVESSA_PG_URL"); pg != nullptr && *pg != '\0')
    {
        targets.emplace_back(pg);
    }
    for (const std::string &target : targets)
    {
        SCOPED_TRACE(target.substr(0, 10));
        auto database = devserver::Database::Open(target);
        auto c = database->Connect();
        c->Exec("CREATE TEMP TABLE batch_probe(k TEXT PRIMARY KEY)");
        c->Run("INSERT INTO batch_probe(k) VALUES(?)", {std::string("taken")});
        c->Begin();
        EXPECT_THROW(c->RunAll({{"INSERT INTO batch_probe(k) VALUES(?)", {std::string("new")}},
                                {"INSERT INTO batch_probe(k) VALUES(?)", {std::string("taken")}},
                                {"SELECT COUNT(*) FROM batch_probe", {}}}),
                     devserver::SqlConnection::Error);
        c->Rollback();
        c->Begin();
        auto answers = c->RunAll({{"INSERT INTO batch_probe(k) VALUES(?)", {std::string("later")}},
                                  {"SELECT k FROM batch_probe ORDER BY k", {}}});
        c->Commit();
        ASSERT_EQ(answers.size(), 2u);
        std::vector<std::string> keys;
        while (answers[1].Next())
        {
            keys.push_back(answers[1].Text());
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"later", "taken"})) << "the failed batch left nothing";
        EXPECT_FALSE(c->Broken());
    }
}

} // namespace
