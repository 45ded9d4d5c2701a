#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devserver
{

/// The game's own reward rules, read from the reward table the game ships ("File/number.json" in the
/// resource folders it is given) and the wheel's prize table ("File/lottery.json"), so that the server
/// can tell which balances an honest game could have reached from the state the server holds.
class RewardRules
{
  public:
    /// One row of the reward table, amounts in cents.
    struct Row
    {
        std::int32_t id = 0;
        std::int64_t rewardCents = 0;
        std::int64_t moneyCents = 0;
        std::int64_t withdrawCents = 0;
    };

    /// What the server holds of an account when a sync asks for more money.
    struct State
    {
        std::int64_t balanceCents = 0;
        /// The reward position (1-based row position of the last paid row after the first withdrawal).
        std::int32_t position = 0;
        /// The client moved the position to the row it is about to pay, before the credit came.
        bool rowOpened = false;
        bool withdrawn = false;
        bool freeRedUsed = false;
        /// Set to the last withdrawal's amount while no credit has landed since it: a red packet the
        /// client opened while that withdrawal was on its way was paid by the table it still saw, at
        /// its balance before the debit.
        std::int64_t inFlightWithdrawalCents = 0;
        /// Confirmed videos not yet spent on a credit.
        std::int64_t videos = 0;
        /// Wheel spins the server knows of and that have not paid yet.
        std::int32_t spinChances = 0;
        /// What is left of today's caps.
        std::int32_t redPacketsLeft = 0;
        std::int32_t spinsLeft = 0;
        std::int64_t creditCentsLeft = 0;
    };

    /// How a claimed balance is reached: the credits it takes and what they spend.
    struct Explanation
    {
        std::int32_t redPackets = 0;
        std::int32_t spins = 0;
        std::int64_t videosSpent = 0;
        std::int32_t chancesSpent = 0;
        bool freeRedSpent = false;
        std::int32_t position = 0;
        bool rowOpened = false;
    };

    /// Reads the tables from the first of `folders` that has each. A missing reward table leaves it
    /// empty (every red packet then pays the 0.01 fallback, as in the game); a broken one is an error.
    static std::optional<RewardRules> Load(const std::vector<std::filesystem::path> &folders, std::string &error);

    /// The amount the next red packet pays from `state` and the row position it pays (0: the fallback).
    std::pair<std::int64_t, std::int32_t> NextRedPacket(std::int64_t balanceCents, std::int32_t position,
                                                        bool withdrawn) const;
    /// The position the client moves to when it opens the next red packet after the first withdrawal.
    std::int32_t NextPosition(std::int32_t position) const;

    /// The credits that take `state` to `claimedCents` with the reward position at `claimedPosition`, in an
    /// order the game could have made them, spending as few videos as it can; nothing when no such order
    /// exists within the state's videos, chances and caps.
    std::optional<Explanation> Explain(const State &state, std::int64_t claimedCents,
                                       std::int32_t claimedPosition) const;

    const std::vector<Row> &Rows() const
    {
        return m_rows;
    }
    /// The wheel's cash prize in cents (0: the wheel pays no cash).
    std::int64_t WheelCashCents() const
    {
        return m_wheelCashCents;
    }

  private:
    std::vector<Row> m_rows;
    std::int64_t m_wheelCashCents = 0;
};

} // namespace devserver
