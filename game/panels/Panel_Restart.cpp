/*
 * Shows the current and best score and lets the player start the board again. OnInit fills the
 * labels and finds the image that OnShowing later hands to the native advertisement. The restart
 * button goes through a rewarded video if one is ready and straight to Restart if not; closing the
 * dialog leaves the board alone.
 */
#include "panels/Panel_Restart.h"

#include "ads/AdManager.h"
#include "analytics/StatisticUtil.h"
#include "board/Config.h"
#include "core/StringAddUnit.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "panels/DialogParts.h"

#include <string>

void Panel_Restart::OnInitFront()
{
    PanelBase::OnInitFront();
    _type = PanelName::Panel_Restart;
    _openDuration = 0.5f;
    _showStyle = PanelMgr::PanelShowStyle::Nomal;
    _maskStyle = PanelMgr::PanelMaskSytle::TranslucenceNone;
    _cache = false;
}

void Panel_Restart::OnInitSkinFront()
{
    PanelBase::OnInitSkinFront();
    mainSkinPath = "Panel/Panel_Restart";
}

void Panel_Restart::OnInit(const ViewArgs &panelArgs)
{
    PanelBase::OnInit(panelArgs);
    dialog_parts::StretchSkinToCanvas(*this);
    InitData();
}

void Panel_Restart::InitData()
{
    StatisticUtil::sendEvent("restart_dialog_show");
    FindObj();
}

void Panel_Restart::FindObj()
{
    engine::Node *root = skin();
    dialog_parts::SetLabel(root, "NowText", StringAddUnit::Numdispose(static_cast<float>(DataManager::getScore())));
    dialog_parts::SetLabel(root, "Max_Text", StringAddUnit::Numdispose(static_cast<float>(DataManager::getMaxScore())));
    m_adBcImage = dialog_parts::FindImage(root, "Image2");
    if (engine::Image *backdrop = m_adBcImage.Get())
    {
        // The image is shown or hidden by the server configuration's cash_out flag; a skin without
        // "Image2" skips this.
        backdrop->GetNode().SetActive(HttpDataManager::GetConfigInfo().cash_out);
    }
}

void Panel_Restart::OnShowing()
{
    PanelBase::OnShowing();
    // The click arrives on the ad network's thread; the analytics reporter takes calls from any.
    dialog_parts::ShowNativeAd(m_adBcImage.Get(),
                               [](const std::string &) { StatisticUtil::sendEvent("restart_dialog_click_native"); });
}

void Panel_Restart::OnClick(engine::Node &target)
{
    const std::string &name = target.GetName();
    if (name == "Btn_Continue")
    {
        StatisticUtil::sendEvent("restart_dialog_click_restart");
        AdManager *ads = AdManager::Instance();
        if (ads != nullptr && ads->hasRewardAd())
        {
            StatisticUtil::sendEvent("restart_dialog_rv_show");
            // The reward arrives after this click has returned, so the callback carries a Ref and
            // checks it: if the dialog has closed meanwhile, the board is not restarted under the
            // player.
            const engine::Ref<Panel_Restart> self(this);
            ads->showRewardAd(AdManager::OnMainThread(
                [self]
                {
                    if (self && !self->isClosing())
                    {
                        self->Restart();
                    }
                }));
            // The dialog stays open until the reward arrives, so a video that pays nothing leaves
            // the board as it was and the button can be tapped again.
            return;
        }
        // No video ready: the restart is free.
        Restart();
    }
    else if (name == "Btn_Close")
    {
        StatisticUtil::sendEvent("restart_dialog_click_close");
        dialog_parts::RemoveNativeAd();
        Close();
    }
}

void Panel_Restart::Restart()
{
    // Both ways of restarting end here, so the advertisement is removed before the dialog it
    // belongs to closes; Btn_Close does the same for itself.
    dialog_parts::RemoveNativeAd();
    Config::RaiseRetryEvent();
    Close();
}
