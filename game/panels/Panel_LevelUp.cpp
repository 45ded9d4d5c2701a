#include "panels/Panel_LevelUp.h"

#include "ads/AdManager.h"
#include "analytics/AfStatisticUtil.h"
#include "analytics/AndroidSend.h"
#include "analytics/StatisticUtil.h"
#include "board/Config.h"
#include "core/LogUtil.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "panels/DialogParts.h"
#include "ui/AudioMgr.h"

#include <string>

void Panel_LevelUp::OnInitFront()
{
    PanelBase::OnInitFront();
    _type = PanelName::Panel_LevelUp;
    _openDuration = 0.5f;
    _showStyle = PanelMgr::PanelShowStyle::Nomal;
    _maskStyle = PanelMgr::PanelMaskSytle::TranslucenceNone;
    _cache = false;
}

void Panel_LevelUp::OnInitSkinFront()
{
    PanelBase::OnInitSkinFront();
    mainSkinPath = "Panel/Panel_LevelUp";
}

void Panel_LevelUp::OnInit(const ViewArgs &panelArgs)
{
    PanelBase::OnInit(panelArgs);
    dialog_parts::StretchSkinToCanvas(*this);
    InitData();
}

void Panel_LevelUp::InitData()
{
    // Stays true until Close clears it, so every way out has to pass through Close.
    Config::isLevelShow = true;
    StatisticUtil::sendEvent("grade_dialog_show");
    AfStatisticUtil::senEvent("Level_upgrade");
    StatisticUtil::levelAdd();
    FindObj();
    AudioMgr::Instance().PlayAudios("04", 1.0f);
}

void Panel_LevelUp::FindObj()
{
    // Raised before it is read, so the label and the events carry the new level: going from 4 to
    // 5, they all say 5. A second call of FindObj for the same dialog would raise it again.
    DataManager::addLevel(1);
    const int level = DataManager::getLevel();
    StatisticUtil::maxLevelSet(level);
    dialog_parts::SetLabel(skin(), "LeveNumber", std::to_string(level));
    AndroidSend::sendToutiao("Levelup", level);
    m_adBcImage = dialog_parts::FindImage(skin(), "ImageBc");
    // Levels 1 to 7 each have an event, "highlevel_over1" to "highlevel_over7"; level 8 sends
    // none.
    if (level >= 1 && level <= 7)
    {
        AfStatisticUtil::senEvent("highlevel_over" + std::to_string(level));
    }
    if (engine::Image *backdrop = m_adBcImage.Get())
    {
        // This setting only shows or hides the backdrop image; OnShowing does not consult it.
        backdrop->GetNode().SetActive(HttpDataManager::GetConfigInfo().cash_out);
    }
}

void Panel_LevelUp::OnShowing()
{
    PanelBase::OnShowing();
    dialog_parts::ShowNativeAd(m_adBcImage.Get());
}

void Panel_LevelUp::OnClick(engine::Node &target)
{
    const std::string &name = target.GetName();
    if (name == "Btn_Continue")
    {
        // Counted before closePanel, which reads the number to decide on the interstitial. Both
        // buttons count.
        DataManager::addLevelNum();
        StatisticUtil::sendEvent("grade_dialog_click_continue");
    }
    else if (name == "Btn_Close")
    {
        DataManager::addLevelNum();
    }
    else
    {
        return;
    }
    dialog_parts::RemoveNativeAd();
    // Set before the event, so its listeners meet the reset experience.
    DataManager::getExp(1);
    Config::RaiseLevelUp();
    closePanel();
}

void Panel_LevelUp::closePanel()
{
    Close();
    const std::string setting = HttpDataManager::GetConfigInfo().upgrade_dialog_close_show_inter;
    const std::optional<int> every = InterstitialEvery(setting);
    const int levelNum = DataManager::getLevelNum();
    // Logs the parsed number, or the raw text when there is none: "3.7" logs 3, "abc" logs abc.
    LogUtil::D("level", every ? std::to_string(*every) : setting);
    LogUtil::D("level_num", levelNum);
    if (AdManager *ads = AdManager::Instance(); ads != nullptr && InterstitialDue(setting, levelNum))
    {
        ads->showInterstitialAd([](const std::string &) {});
    }
}

void Panel_LevelUp::Close()
{
    PanelBase::Close();
    Config::isLevelShow = false;
    // Comes after the flag is cleared, so a listener that tests it no longer finds the level
    // dialog open.
    if (Config::showRedBag.HasConnections())
    {
        Config::RaiseShowRedBag();
    }
}

std::optional<int> Panel_LevelUp::InterstitialEvery(std::string_view setting)
{
    // The same 4 stands in InterstitialDue and both must change together; with an empty setting,
    // closes 4, 8 and 12 are due.
    return dialog_parts::InterstitialEvery(setting, 4);
}

bool Panel_LevelUp::InterstitialDue(std::string_view setting, int levelNum)
{
    return dialog_parts::InterstitialDue(setting, 4, levelNum);
}
