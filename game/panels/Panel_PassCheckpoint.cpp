#include "panels/Panel_PassCheckpoint.h"

#include "ads/AdManager.h"
#include "analytics/StatisticUtil.h"
#include "board/Config.h"
#include "core/StringAddUnit.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "panels/DialogParts.h"
#include "ui/AudioMgr.h"

#include <any>
#include <cstdint>
#include <string>

void Panel_PassCheckpoint::OnInitFront()
{
    PanelBase::OnInitFront();
    _type = PanelName::Panel_PassCheckpoint;
    _openDuration = 0.5f;
    _showStyle = PanelMgr::PanelShowStyle::Nomal;
    _maskStyle = PanelMgr::PanelMaskSytle::TranslucenceNone;
    _cache = false;
}

void Panel_PassCheckpoint::OnInitSkinFront()
{
    PanelBase::OnInitSkinFront();
    mainSkinPath = "Panel/Panel_PassCheckpoint";
}

void Panel_PassCheckpoint::OnInit(const ViewArgs &panelArgs)
{
    PanelBase::OnInit(panelArgs);
    dialog_parts::StretchSkinToCanvas(*this);
    InitData();
}

void Panel_PassCheckpoint::InitData()
{
    Config::isOpenCheckpoint = true;
    if (!panelArgs().empty())
    {
        // Callers always pass the flag; anything but a bool reads as a lost game.
        const bool *flag = std::any_cast<bool>(&panelArgs()[0]);
        m_isWin = flag != nullptr && *flag;
        FindObj(m_isWin);
    }
    StatisticUtil::sendEventWithLevel(m_isWin ? "pass_succeed_dialog_show" : "pass_fail_dialog_show");
    if (m_isWin)
    {
        StatisticUtil::gradeAdd();
    }
    else
    {
        StatisticUtil::failAdd();
    }
}

void Panel_PassCheckpoint::FindObj(bool win)
{
    engine::Node *root = skin();
    m_adBcImage = dialog_parts::FindImage(root, "ImageBc");
    dialog_parts::SetNodeActive(root, "Win", win);
    dialog_parts::SetNodeActive(root, "Lose", !win);
    const std::int32_t score = DataManager::getScore();
    const std::int32_t best = DataManager::getMaxScore();
    dialog_parts::SetLabel(root, win ? "Now_Text" : "Lose_Now_Text", StringAddUnit::addUnit(score));
    dialog_parts::SetLabel(root, win ? "Data_Text" : "Lose_Data_Text", StringAddUnit::addUnit(best));
    if (win)
    {
        // The sphere has already moved the board on to the next checkpoint: announce which one was
        // passed and what the board now asks for.
        dialog_parts::SetLabel(root, "Win_Checkpoint_Text",
                               "成功通过第 " + std::to_string(DataManager::getLevelScore()) + " 关");
        dialog_parts::SetLabel(root, "Win_Target_Text", StringAddUnit::addUnit(Config::getLevelScore()));
    }
    if (!win)
    {
        ShowLoseAction();
    }
    AudioMgr::Instance().PlayAudios(win ? "03" : "05", 1.0f);
    if (engine::Image *backdrop = m_adBcImage.Get())
    {
        backdrop->GetNode().SetActive(HttpDataManager::GetConfigInfo().cash_out);
    }
}

void Panel_PassCheckpoint::OnShowing()
{
    PanelBase::OnShowing();
    dialog_parts::ShowNativeAd(m_adBcImage.Get());
}

void Panel_PassCheckpoint::Update()
{
    // A video may finish loading, or be used up, while the dialog shows.
    if (!m_isWin)
    {
        ShowLoseAction();
    }
}

void Panel_PassCheckpoint::ShowLoseAction()
{
    engine::Node *root = skin();
    engine::Node *button = root != nullptr ? ComponentEx::SeachTrs<engine::Node>(*root, "Btn_Lose_Continue") : nullptr;
    AdManager *ads = AdManager::Instance();
    const bool video = ads != nullptr && ads->hasRewardAd();
    dialog_parts::SetLabel(button, "Label", video ? kContinueLabel : kRestartLabel);
}

void Panel_PassCheckpoint::OnClick(engine::Node &target)
{
    const std::string &name = target.GetName();
    if (name == "Btn_Continue")
    {
        StatisticUtil::sendEventWithLevel("pass_succeed_dialog_click_continue");
        dialog_parts::RemoveNativeAd();
        Close();
    }
    else if (name == "Btn_Lose_Continue")
    {
        StatisticUtil::sendEventWithLevel("pass_fail_dialog_click_restart");
        AdManager *ads = AdManager::Instance();
        if (ads != nullptr && ads->hasRewardAd())
        {
            // The video pays for going on with this game; until it does, the dialog stays.
            const engine::Ref<Panel_PassCheckpoint> self(this);
            ads->showRewardAd(AdManager::OnMainThread(
                [self]
                {
                    if (self && !self->isClosing())
                    {
                        dialog_parts::RemoveNativeAd();
                        self->Close();
                    }
                }));
            return;
        }
        // Without a video the lost game is not continued: the board starts again.
        Config::RaiseRetryEvent();
        dialog_parts::RemoveNativeAd();
        Close();
    }
    else if (name == "Btn_Close")
    {
        // Closing a lost game must not continue it for free: it ends as the free path does.
        if (!m_isWin)
        {
            Config::RaiseRetryEvent();
        }
        dialog_parts::RemoveNativeAd();
        Close();
    }
}

void Panel_PassCheckpoint::Close()
{
    PanelBase::Close();
    Config::isOpenCheckpoint = false;
    Config::RaiseJudgeLevelUp();
}
