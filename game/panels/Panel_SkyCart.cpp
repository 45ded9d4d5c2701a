/*
 * Closes on either button, but "Btn_Close" is switched on only by a timer that OnInit starts
 * through InitData. The open button calls the host first and then closes the panel in the same
 * click.
 */
#include "panels/Panel_SkyCart.h"

#include "analytics/AndroidSend.h"
#include "panels/DialogParts.h"

namespace
{
constexpr const char *kShowClose = "ShowClose";
}

void Panel_SkyCart::OnInitFront()
{
    PanelBase::OnInitFront();
    _type = PanelName::Panel_SkyCart;
    _openDuration = 0.5f;
    _showStyle = PanelMgr::PanelShowStyle::Nomal;
    _maskStyle = PanelMgr::PanelMaskSytle::TranslucenceNone;
    _cache = false;
}

void Panel_SkyCart::OnInitSkinFront()
{
    PanelBase::OnInitSkinFront();
    mainSkinPath = "Panel/Panel_SkyCart";
}

void Panel_SkyCart::OnInit(const ViewArgs &panelArgs)
{
    PanelBase::OnInit(panelArgs);
    InitData();
    dialog_parts::StretchSkinToCanvas(*this);
}

void Panel_SkyCart::InitData()
{
    // Invoke gets nothing but the name and the delay, so the operation has to be exposed under
    // that name before the timer is set.
    ExposeOperation(kShowClose, [this] { ShowClose(); });
    Invoke(kShowClose, kCloseDelay);
}

void Panel_SkyCart::ShowClose()
{
    dialog_parts::SetNodeActive(skin(), "Btn_Close", true);
}

void Panel_SkyCart::OnClick(engine::Node &target)
{
    const std::string &name = target.GetName();
    if (name == "Btn_Open")
    {
        AndroidSend::OpenAli();
        Close();
    }
    else if (name == "Btn_Close")
    {
        Close();
    }
}
