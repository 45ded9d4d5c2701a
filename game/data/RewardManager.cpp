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

IRewardInputs *RewardManager::s_inputs = nullptr;

void RewardManager::SetInputs(IRewardInputs *inputs)
{
    s_inputs = inputs;
}

RewardInfo RewardManager::getNextReward(float currentMoney)
{
    if (!mCurrentList)
    {
        mCurrentList = getAllReward();
    }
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
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        RewardInfo &row = rows[i];
        if (row.id <= position)
        {
            continue;
        }
        row.reward = row.withdraw;
        if (s_inputs->RedOpen())
        {
            DataManager::setRedint(static_cast<int>(i + 1));
            s_inputs->SpendRedOpen();
        }
        return row;
    }
    return Fallback();
}
