/*
 * Brings the game up and keeps its progress on disk. Start prepares the stores, asks the server
 * for a login and the configuration, and then hands over to the loading scene. Pausing and
 * quitting share one save path, and Update turns a storage failure into a tip.
 */
#include "board/Main.h"

#include "board/Config.h"
#include "core/LogUtil.h"
#include "core/LogicMgr.h"
#include "data/DataManager.h"
#include "data/PlayerRecord.h"
#include "engine/StorageStatus.h"
#include "net/HttpClient.h"
#include "ui/LogicTips.h"
#include "ui/SceneBase.h"
#include "ui/SceneMgr.h"

#include <string>

namespace
{
void SaveBoard()
{
    // Config saves first, so anything it hands to the player record is part of the write below.
    // That write happens even when there is no Config.
    if (Config *config = Config::Instance())
    {
        config->Save();
    }
    // Leaving the game waits for the disk: what the player leaves is what comes back.
    PlayerRecord::Get().SaveNow();
}
} // namespace

void Main::CreateNewPlayer()
{
    ClassPlayerInfo info;
    info.level = 1;
    info.score = 0;
    info.maxScore = 0;
    info.listSphereInfo.clear();
    DataManager::saveInfo(info);
}

void Main::Start()
{
    DataManager::setCreateTime();
    Config::SetFirst();
    if (HttpClient *client = HttpClient::Instance())
    {
        client->login();
        client->getConfig();
    }
    // A returning player's record must not be replaced, so the level 1 record is written only when
    // this check finds no file.
    if (!Config::isExistsFile())
    {
        CreateNewPlayer();
    }
    SceneMgr::GetInstance().SwitchingScene(SceneType::Scene_Load, {});
}

void Main::Update()
{
    if (!engine::StorageStatus::TakeNewFailure())
    {
        return;
    }
    if (LogicMgr *logic = LogicMgr::GetInstance())
    {
        if (LogicTips *tips = logic->GetLogic<LogicTips>())
        {
            tips->AddTips(kCannotSaveTip);
        }
    }
}

void Main::OnApplicationPause(bool paused)
{
    LogUtil::D("Main", std::string("进入") + (paused ? "后" : "前") + "台");
    if (paused)
    {
        SaveBoard();
    }
}

void Main::OnApplicationQuit()
{
    SaveBoard();
}
