/*
 * Ties the managers' lifetime to a Game object. Construction registers the types, creates four
 * singletons and hooks data milestones up to the statistics reporter; destruction unhooks,
 * releases the four in reverse, then resets the state left in statics. The registered types stay.
 */
#include "start/Game.h"

#include "ads/ThreadManager.h"
#include "analytics/AndroidSend.h"
#include "analytics/StatisticUtil.h"
#include "board/Config.h"
#include "board/MergeQueue.h"
#include "core/LogUtil.h"
#include "core/LogicMgr.h"
#include "core/MsgDispatcher.h"
#include "core/Singleton.h"
#include "data/DataManager.h"
#include "data/IOperate.h"
#include "data/MoneyManager.h"
#include "data/PlayerRecord.h"
#include "data/RewardManager.h"
#include "data/Wallet.h"
#include "start/GameTypes.h"
#include "ui/AudioMgr.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"
#include "ui/SceneBase.h"
#include "ui/SceneMgr.h"

#include <optional>

Game::Game()
{
    GameTypes::Register();

    Singleton<IOperate>::Instance();
    AudioMgr::Instance();
    SceneMgr::GetInstance();
    PanelMgr::GetInstance();

    m_milestones = DataManager::Milestones().Connect(&StatisticUtil::OnDataMilestone);
}

Game::~Game()
{
    // Disconnected first, so that no milestone raised while the managers are being released
    // reaches the reporter.
    m_milestones.Disconnect();

    PanelMgr::Release();
    SceneMgr::Release();
    AudioMgr::Release();
    Singleton<IOperate>::Release();

    // The run state the layers keep in statics, highest layer first.
    MergeQueue::ResetRunState();
    Config::ResetRunState();
    ThreadManager::ResetRunState();
    AndroidSend::ResetRunState();
    // Works after AudioMgr::Release because it touches only the static SetMusic signal, not the
    // instance.
    AudioMgr::ResetRunState();
    RewardManager::ResetRunState();
    MoneyManager::ResetRunState();
    Wallet::ResetRunState();
    PlayerRecord::ReportTo(std::nullopt);
    MsgDispatcher::mMsgHandlerDict().clear();
    LogicMgr::isDestroying = false;
    LogUtil::isLog = true;
}
