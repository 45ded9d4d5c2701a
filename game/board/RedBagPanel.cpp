/*
 * Opens the red-packet dialog through PanelMgr, with a separate call for INDEX_FLY that can update
 * a waiting request.
 */
#include "board/RedBagPanel.h"

#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"

void RedBagPanel::Show(int state)
{
    PanelMgr &panels = PanelMgr::GetInstance();
    if (state == INDEX_FLY)
    {
        panels.ShowPanelOrUpdateWaiting(PanelName::Panel_red_bag, {state});
        return;
    }
    panels.ShowPanel(PanelName::Panel_red_bag, {state});
}
