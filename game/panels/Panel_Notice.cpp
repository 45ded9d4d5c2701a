/*
 * Reports the prompt's appearance and the player's answer to analytics, and passes a yes on to the
 * host through AndroidSend before closing.
 */
#include "panels/Panel_Notice.h"

#include "analytics/AndroidSend.h"
#include "analytics/StatisticUtil.h"
#include "engine/Node.h"

#include <string>

void Panel_Notice::OnInitFront()
{
    PanelBase::OnInitFront();
    _type = PanelName::Panel_Notice;
    _openDuration = 0.5f;
    _showStyle = PanelMgr::PanelShowStyle::Nomal;
    _maskStyle = PanelMgr::PanelMaskSytle::OpacityNone;
    _cache = false;
}

void Panel_Notice::OnInitSkinFront()
{
    PanelBase::OnInitSkinFront();
    mainSkinPath = "Panel/Panel_Notice";
}

void Panel_Notice::OnInit(const ViewArgs &panelArgs)
{
    PanelBase::OnInit(panelArgs);
    StatisticUtil::sendEvent("notification_show");
}

// Buttons are told apart by node name alone, so a rename in the skin must be repeated here; a
// click on another node does nothing.
void Panel_Notice::OnClick(engine::Node &target)
{
    const std::string &name = target.GetName();
    if (name == "Btn_Close")
    {
        StatisticUtil::sendEvent("notification_close_click");
        Close();
    }
    else if (name == "Btn_Go")
    {
        StatisticUtil::sendEvent("notification_allow_click");
        AndroidSend::setNotice();
        Close();
    }
}
