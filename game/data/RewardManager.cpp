#include "data/RewardManager.h"

#include "core/LogUtil.h"
#include "data/DataManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/StaticReset.h"
#include "engine/TextAsset.h"
#include "net/HttpClient.h"

#include <nlohmann/json.hpp>

ENGINE_REGISTER_COMPONENT(RewardManager, "RewardManager")

std::optional<std::vector<RewardInfo>> RewardManager::mCurrentList;

namespace
{

[[maybe_unused]] const bool s_reset = engine::StaticReset::Register([] { RewardManager::mCurrentList.reset(); });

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

<<<<<<< HEAD
std::optional<std::size_t> RewardManager::FindRow(float currentMoney)
=======
IRewardInputs *RewardManager::s_inputs = nullptr;

void RewardManager::SetInputs(IRewardInputs *inputs)
{
    s_inputs = inputs;
}

RewardInfo RewardManager::getNextReward(float currentMoney)
>>>>>>> main
{
    if (!mCurrentList)
    {
        mCurrentList = getAllReward();
    }
<<<<<<< HEAD
    const auto &rows = *mCurrentList;
=======
    auto &rows = *mCurrentList;
    if (s_inputs == nullptr || s_inputs->CashCount() <= 0)
    {
        for (const auto &row : rows)
        {
            if (static_cast<float>(row.money) > currentMoney)
            {
                return row;
            }
        }
        return Fallback();
    }
    const int position = DataManager::getRedint();
>>>>>>> main
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const bool applies = Config::CashCount <= 0 ? static_cast<float>(rows[i].money) > currentMoney
                                                    : rows[i].id > DataManager::getRedint();
        if (applies)
        {
            return i;
        }
<<<<<<< HEAD
=======
        row.reward = row.withdraw;
        if (s_inputs->RedOpen())
        {
            DataManager::setRedint(static_cast<int>(i + 1));
            s_inputs->SpendRedOpen();
        }
        return row;
>>>>>>> main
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
    if (Config::CashCount > 0)
    {
        row.reward = row.withdraw;
    }
    return row;
}

RewardInfo RewardManager::getNextReward(float currentMoney)
{
    const auto index = FindRow(currentMoney);
    if (Config::CashCount <= 0)
    {
        // An opened red packet is paid by this row; a flag left set would move the position at the
        // first red packet after the first withdrawal, skipping a row.
        Config::Redopen = false;
        return index ? (*mCurrentList)[*index] : Fallback();
    }
    if (!index)
    {
        return Fallback();
    }
    RewardInfo &row = (*mCurrentList)[*index];
    row.reward = row.withdraw;
    if (Config::Redopen)
    {
        DataManager::setRedint(static_cast<int>(*index + 1));
        if (HttpClient *client = HttpClient::Instance())
        {
            client->SynData();
        }
        Config::Redopen = false;
    }
    return row;
}
