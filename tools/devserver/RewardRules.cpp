/*
 * Loads two JSON tables as amounts in cents and uses them to decide whether a claimed balance can
 * be reached from a given account state. Load fills the rows and the wheel prize; the const
 * methods then only read them. Explain is the search: it starts from the state, takes amounts from
 * NextRedPacket and the wheel prize, follows each credit the state's limits allow, and keeps the
 * matching path that spends the fewest videos. Row positions returned here are 1-based, with 0 for
 * the fallback.
 */
#include "RewardRules.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

namespace devserver
{

namespace
{

constexpr std::int64_t kFallbackCents = 1;
/// Past this many states a claim counts as unexplained: no honest sync needs that many.
constexpr std::size_t kMaxStates = 200000;

// Rounds because decimal fractions are inexact in a double: 0.29 * 100 comes out just below 29, so
// a plain cast would give 28.
std::int64_t ToCents(const nlohmann::json &value)
{
    return std::llround(value.get<double>() * 100.0);
}

/// The text of the first `folders/name` that exists; nothing when none does.
std::optional<std::string> ReadFirst(const std::vector<std::filesystem::path> &folders, const std::string &name,
                                     std::filesystem::path &found)
{
    // Folder order is priority: a file in an earlier folder hides the same name in later ones, and
    // one that cannot be opened is passed over.
    for (const auto &folder : folders)
    {
        std::ifstream in(folder / name, std::ios::binary);
        if (in)
        {
            std::ostringstream text;
            text << in.rdbuf();
            found = folder / name;
            return text.str();
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<RewardRules> RewardRules::Load(const std::vector<std::filesystem::path> &folders, std::string &error)
{
    RewardRules rules;
    std::filesystem::path found;
    if (const auto text = ReadFirst(folders, "File/number.json", found))
    {
        // With exceptions off, malformed text yields a discarded value that is not an array, so a
        // syntax error and a wrong top-level type share the error return below.
        const auto table = nlohmann::json::parse(*text, nullptr, false);
        if (!table.is_array())
        {
            error = found.string() + " is not a JSON array";
            return std::nullopt;
        }
        for (const auto &entry : table)
        {
            // is_object() must come first because value() throws on other types. An absent key
            // reads as null and fails its type test instead of throwing.
            const bool ok = entry.is_object() && entry.value("id", nlohmann::json()).is_number_integer() &&
                            entry.value("reward", nlohmann::json()).is_number() &&
                            entry.value("money", nlohmann::json()).is_number() &&
                            entry.value("withdraw", nlohmann::json()).is_number();
            if (!ok)
            {
                // The game skips such a row too.
                continue;
            }
            // Positions count the kept rows, in file order: if the second of three entries is
            // skipped, the third becomes position 2.
            rules.m_rows.push_back(Row{entry["id"].get<std::int32_t>(), ToCents(entry["reward"]),
                                       ToCents(entry["money"]), ToCents(entry["withdraw"])});
        }
    }
    if (const auto text = ReadFirst(folders, "File/lottery.json", found))
    {
        const auto table = nlohmann::json::parse(*text, nullptr, false);
        if (!table.is_object() || !table.contains("cells") || !table["cells"].is_array())
        {
            error = found.string() + " has no array \"cells\"";
            return std::nullopt;
        }
        for (const auto &cell : table["cells"])
        {
            if (cell.is_object() && cell.contains("cash") && cell["cash"].is_number())
            {
                // The largest cash cell wins: 0.3 and 0.5 give 50. Without a cash cell the prize
                // stays 0, and Explain then tries no spins.
                rules.m_wheelCashCents = std::max(rules.m_wheelCashCents, ToCents(cell["cash"]));
            }
        }
    }
    return rules;
}

std::pair<std::int64_t, std::int32_t> RewardRules::NextRedPacket(std::int64_t balanceCents, std::int32_t position,
                                                                 bool withdrawn) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
    {
        const Row &row = m_rows[i];
        // Before the first withdrawal the balance picks the row, and the comparison is strict:
        // with thresholds of 30 and 100 cents, a balance of 30 already gets the second row.
        if (!withdrawn && row.moneyCents > balanceCents)
        {
            return {row.rewardCents, static_cast<std::int32_t>(i + 1)};
        }
        if (withdrawn && row.id > position)
        {
            return {row.withdrawCents, static_cast<std::int32_t>(i + 1)};
        }
    }
    // Reached when the table is empty or no row lies beyond the balance or position. Row 0 tells
    // callers that no row was paid.
    return {kFallbackCents, 0};
}

std::int32_t RewardRules::NextPosition(std::int32_t position) const
{
    // The balance of 0 has no effect here, since the withdrawn branch looks at row ids alone.
    const auto [cents, row] = NextRedPacket(0, position, true);
    return row;
}

std::optional<RewardRules::Explanation> RewardRules::Explain(const State &state, std::int64_t claimedCents,
                                                             std::int32_t claimedPosition) const
{
    // A walk over every order of credits the game could have made from the server's state; the
    // balance only grows along it, so it ends. Each node: balance, position, row opened, red packets,
    // spins, free red packet spent.
    using Node = std::tuple<std::int64_t, std::int32_t, bool, std::int32_t, std::int32_t, bool>;
    // Different orders of credits can arrive at the same node; each is expanded once.
    std::set<Node> seen;
    std::vector<Node> open{{state.balanceCents, state.position, state.rowOpened, 0, 0, false}};
    std::optional<Explanation> best;
    // Each paid red packet costs a video, a spin only beyond the known chances: 2 packets and 5
    // spins with 3 chances need 2 + 2 = 4. The floor of 0 keeps unused chances from paying for red
    // packets.
    const auto videosFor = [&state](std::int32_t paidRed, std::int32_t spins)
    { return std::int64_t{paidRed} + std::max<std::int64_t>(0, std::int64_t{spins} - state.spinChances); };

    while (!open.empty())
    {
        const Node node = open.back();
        open.pop_back();
        if (!seen.insert(node).second)
        {
            continue;
        }
        // Discards a match already found as well, so a claim past the limit is always unexplained.
        if (seen.size() > kMaxStates)
        {
            return std::nullopt;
        }
        // Named copies, not a structured binding: the lambdas below capture them, which clang 14 refuses.
        const std::int64_t balance = std::get<0>(node);
        const std::int32_t position = std::get<1>(node);
        const bool opened = std::get<2>(node);
        const std::int32_t red = std::get<3>(node);
        const std::int32_t spins = std::get<4>(node);
        const bool free = std::get<5>(node);
        // The red packet count includes the free one, which must not be charged a video.
        const std::int32_t paidRed = red - (free ? 1 : 0);
        const std::int64_t videos = videosFor(paidRed, spins);
        const auto consider = [&](std::int32_t endPosition, bool endOpened)
        {
            if (balance != claimedCents || endPosition != claimedPosition)
            {
                return;
            }
            // On a tie in videos the explanation found first stays.
            if (best && best->videosSpent <= videos)
            {
                return;
            }
            Explanation e;
            e.redPackets = red;
            e.spins = spins;
            e.videosSpent = videos;
            e.chancesSpent = std::min(spins, state.spinChances);
            e.freeRedSpent = free;
            e.position = endPosition;
            e.rowOpened = endOpened;
            best = e;
        };
        // Runs for the starting node too, so a claim equal to the current balance and position is
        // explained with no credits at all.
        consider(position, opened);
        // The client may already have moved to the next row it is about to pay.
        if (state.withdrawn && !opened && NextPosition(position) != 0)
        {
            consider(NextPosition(position), true);
        }

        const auto push = [&](std::int64_t amount, std::int32_t nextPosition, bool nextOpened, std::int32_t nextRed,
                              std::int32_t nextSpins, bool nextFree)
        {
            const std::int64_t next = balance + amount;
            // Dropping amounts of 0 or less keeps the balance growing, which the walk needs to
            // end. Going past the claim can never lead back to it. The day's cap is measured from
            // the starting balance: from 500 with 100 left, 600 is kept and 601 dropped.
            if (amount <= 0 || next > claimedCents || next - state.balanceCents > state.creditCentsLeft)
            {
                return;
            }
            open.emplace_back(next, nextPosition, nextOpened, nextRed, nextSpins, nextFree);
        };

        // A red packet: the first one at a balance of 0 is free, every other needs a confirmed video.
        if (red < state.redPacketsLeft)
        {
            // The free packet skips the video check, and the flag carried in the node keeps it
            // from being taken twice on one path.
            const bool takesFree = !state.withdrawn && balance == 0 && !state.freeRedUsed && !free;
            if (takesFree || videosFor(paidRed + 1, spins) <= state.videos)
            {
                const std::int32_t nextRed = red + 1;
                if (!state.withdrawn)
                {
                    push(NextRedPacket(balance, position, false).first, position, false, nextRed, spins,
                         free || takesFree);
                }
                else if (opened)
                {
                    // Pays the row the position was moved to.
                    const auto index = static_cast<std::size_t>(position) - 1;
                    // The position >= 1 test is needed because position 0 makes the unsigned index
                    // wrap around. A position beyond the table pays the fallback. The push then
                    // clears the opened flag, as that row is now paid.
                    const std::int64_t amount =
                        position >= 1 && index < m_rows.size() ? m_rows[index].withdrawCents : kFallbackCents;
                    push(amount, position, false, nextRed, spins, free);
                }
                else
                {
                    // The same amount is pushed twice, once with the old position and once with
                    // the paid row's, so a claim carrying either one can match. The fallback has
                    // no row to move to.
                    const auto [amount, row] = NextRedPacket(balance, position, true);
                    push(amount, position, false, nextRed, spins, free);
                    if (row != 0)
                    {
                        push(amount, row, false, nextRed, spins, free);
                    }
                    if (state.inFlightWithdrawalCents > 0)
                    {
                        // Adds the debit back to pick the row: a balance of 20 with 30 withdrawn
                        // is looked up as 50.
                        push(NextRedPacket(balance + state.inFlightWithdrawalCents, position, false).first, position,
                             false, nextRed, spins, free);
                    }
                }
            }
        }
        // A wheel prize: a spin against a chance the server knows of, or one a video paid for.
        if (m_wheelCashCents > 0 && spins < state.spinsLeft && videosFor(paidRed, spins + 1) <= state.videos)
        {
            // A spin leaves the position and the opened row as they were, so it can fall between
            // opening a row and paying it.
            push(m_wheelCashCents, position, opened, red, spins + 1, free);
        }
    }
    return best;
}

} // namespace devserver
