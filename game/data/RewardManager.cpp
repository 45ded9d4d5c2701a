/*
 * Picks the table row that decides what a red packet pays. The table is parsed once, at the first
 * search, and shared through mCurrentList until ResetRunState. FindRow chooses by balance before
 * the first withdrawal and by reward position after it. peekNextReward and getNextReward both go
 * through it, but only the latter changes the wallet's flag and position.
 */
#include "data/RewardManager.h"

#include "core/LogUtil.h"
#include "data/DataManager.h"
#include "data/Wallet.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/TextAsset.h"

#include <nlohmann/json.hpp>

std::optional<std::vector<RewardInfo>> RewardManager::mCurrentList;

namespace
{

RewardInfo Fallback()
{
    RewardInfo row;
    row.reward = 0.01;
    return row;
}

} // namespace

std::string RewardManager::readFile()
{
    auto asset = engine::Engine::Get().GetResources().Load<engine::TextAsset>("File/number");
    std::string text = asset ? asset->GetText() : std::string();
    LogUtil::D("number", text);
    return text;
}

std::vector<RewardInfo> RewardManager::getAllReward()
{
    std::vector<RewardInfo> rows;
    // With exceptions off, bad text parses to a discarded value, which is no array, so the list is
    // empty and the fallback pays.
    const nlohmann::json table = nlohmann::json::parse(readFile(), nullptr, false);
    if (table.is_array())
    {
        for (const auto &entry : table)
        {
            if (auto row = RewardInfo::FromJson(entry))
            {
                rows.push_back(*row);
            }
            else
            {
                LogUtil::Error("number", "skipped a malformed row: " + entry.dump());
            }
        }
    }
    LogUtil::D("number", std::to_string(rows.size()));
    return rows;
}

bool RewardManager::Withdrawn()
{
    return Wallet::CashCount() > 0;
}

// Returns the first match in table order, so the order of the rows matters. An empty table is
// cached too and not read again.
std::optional<std::size_t> RewardManager::FindRow(float currentMoney)
{
    if (!mCurrentList)
    {
        mCurrentList = getAllReward();
    }
    const auto &rows = *mCurrentList;
    const bool withdrawn = Withdrawn();
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // Both sides are compared as float: 0.7f is about 0.69999999, so against the double 0.7 a
        // balance equal to the limit would still count as below it.
        const bool applies =
            withdrawn ? rows[i].id > Wallet::RewardPosition() : static_cast<float>(rows[i].money) > currentMoney;
        if (applies)
        {
            return i;
        }
    }
    return std::nullopt;
}

RewardInfo RewardManager::peekNextReward(float currentMoney)
{
    const auto index = FindRow(currentMoney);
    if (!index)
    {
        return Fallback();
    }
    RewardInfo row = (*mCurrentList)[*index];
    if (Withdrawn())
    {
        row.reward = row.withdraw;
    }
    return row;
}

RewardInfo RewardManager::getNextReward(float currentMoney)
{
    const auto index = FindRow(currentMoney);
    if (!Withdrawn())
    {
        // An opened red packet is paid by this row; a flag left set would move the position at the
        // first red packet after the first withdrawal, skipping a row.
        Wallet::SetRedOpen(false);
        return index ? (*mCurrentList)[*index] : Fallback();
    }
    if (!index)
    {
        return Fallback();
    }
    // A reference, so the new reward stays in the cached table; repeating it changes nothing
    // because withdraw is untouched.
    RewardInfo &row = (*mCurrentList)[*index];
    row.reward = row.withdraw;
    if (Wallet::RedOpen())
    {
        // With ids counting from 1, index 0 stores position 1, and the next search takes id 2.
        Wallet::MoveRewardPosition(static_cast<int>(*index + 1));
        Wallet::SetRedOpen(false);
    }
    return row;
}

void RewardManager::ResetRunState()
{
    mCurrentList.reset();
}
