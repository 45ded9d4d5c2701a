#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace devserver
{

/// The lottery state exactly as the client last uploaded it, parsed.
struct Lottery
{
    std::int64_t lotteryNum = 0;
    double allDebrisNum = 0;
    std::int64_t redmergaNum = 0;
    std::int64_t redmergalotteryNum = 0;
    std::int64_t showVideoNum = 0;
    std::int32_t nextRedNum = 0;
    std::int32_t isOne = 0;
    std::int32_t aliShow = 0;
};

struct Account
{
    std::int64_t userId = 0;
    std::string deviceId;
    std::string session;
    /// Only Store::ChangeBalance writes it, so that every change has its ledger row.
    std::int64_t balanceCents = 0;
    std::int32_t coin = 0;
    std::int32_t rvCount = 0;
    std::int32_t activeDays = 0;
    /// The server day on which the last active day was counted; -1 before the first.
    std::int64_t lastActiveDay = -1;
    bool lucky = false;
    std::string wxOpenId;
    std::int64_t createTime = 0;
    std::int64_t loginTime = 0;
    Lottery lottery;
};

struct LedgerEntry
{
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::int64_t deltaCents = 0;
    std::int64_t balanceCents = 0;
    std::string cause;
    std::int64_t time = 0;
};

struct Withdrawal
{
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::int64_t amountCents = 0;
    std::int64_t day = 0;
    std::int64_t time = 0;
    std::int32_t status = 0;
};

struct Report
{
    std::int64_t id = 0;
    std::string kind;
    bool accepted = false;
    std::string detail;
    std::int64_t time = 0;
};

/// The reference server's SQLite database: accounts, the money ledger, withdrawals, issued WeChat
/// tokens, received reports, user tags and the clock offset. Every statement is prepared with
/// bound parameters. A database failure throws Store::Error; the request that met it fails.
class Store
{
  public:
    class Error : public std::runtime_error
    {
      public:
        using std::runtime_error::runtime_error;
    };

    /// Opens (creating when missing) the database at `path`; ":memory:" for a private one.
    explicit Store(const std::filesystem::path &path);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    std::optional<Account> FindByDevice(const std::string &deviceId);
    std::optional<Account> FindBySession(const std::string &session);
    std::optional<Account> FindById(std::int64_t userId);
    std::vector<Account> Accounts();
    /// A new account with a zero balance.
    Account Create(const std::string &deviceId, const std::string &session, std::int64_t now);
    /// Writes every field but the balance.
    void Save(const Account &account);
    /// Sets the balance and records the change with its cause in the same transaction; no row when
    /// the balance does not change.
    void ChangeBalance(std::int64_t userId, std::int64_t balanceCents, const std::string &cause, std::int64_t now);
    std::vector<LedgerEntry> Ledger(std::int64_t userId);

    /// Pays out: the withdrawal and its ledger row in one transaction.
    void Withdraw(std::int64_t userId, std::int64_t amountCents, std::int64_t day, std::int64_t now);
    std::vector<Withdrawal> Withdrawals(std::int64_t userId);

    void AddWxToken(const std::string &token, const std::string &openId, std::int64_t now);
    std::optional<std::string> WxOpenIdForToken(const std::string &token);

    void AddReport(const std::string &kind, bool accepted, const std::string &detail, std::int64_t now);
    std::vector<Report> Reports();

    /// The user tags of an id as a JSON array text, or nothing when none were set.
    std::optional<std::string> Tags(const std::string &gtUid);
    void SetTags(const std::string &gtUid, const std::string &tagsJson);

    std::int64_t ClockOffset();
    void SetClockOffset(std::int64_t seconds);

  private:
    void Exec(const char *sql);
    /// `column` is one of the fixed key columns, never outside text.
    std::optional<Account> FindWhere(const char *column, const std::variant<std::int64_t, std::string> &key);
    std::int64_t BalanceOf(std::int64_t userId);
    void ChangeBalanceInTransaction(std::int64_t userId, std::int64_t balanceCents, const std::string &cause,
                                    std::int64_t now);

    sqlite3 *m_db = nullptr;
};

} // namespace devserver
