#include "panels/Panel_Gold.h"

#include "board/Config.h"
#include "board/ObjectPool.h"
#include "data/DataManager.h"
#include "panels/DialogParts.h"

void Panel_Gold::OnInitFront()
{
    PanelBase::OnInitFront();
    _type = PanelName::Panel_Gold;
    _openDuration = 0.5f;
    _showStyle = GetShowStyle();
    _maskStyle = PanelMgr::PanelMaskSytle::Translucence;
    _cache = false;
}

void Panel_Gold::OnInitSkinFront()
{
    PanelBase::OnInitSkinFront();
    mainSkinPath = "Panel/Panel_Gold";
}

void Panel_Gold::OnInit(const ViewArgs &panelArgs)
{
    PanelBase::OnInit(panelArgs);
    dialog_parts::StretchSkinToCanvas(*this);
    // Taken once at opening, so the clear button works on the board that was current then.
    SphereParent = Config::SphereParent;
}

void Panel_Gold::OnClick(engine::Node &target)
{
    const std::string &name = target.GetName();
    if (name == "Btn_ClearT")
    {
        engine::Node *board = SphereParent.Get();
        ObjectPool *pool = ObjectPool::Instance();
        if (board == nullptr || pool == nullptr)
        {
            return;
        }
        pool->UnspawnChildren(*board);
    }
    else if (name == "Btn_ClearM")
    {
        // The result is dropped: the call is made for its argument, and the event follows so that
        // listeners find the change made.
        DataManager::getMaxScore(0);
        Config::RaiseSetInfo();
    }
    else if (name == "Btn_ClearN")
    {
        DataManager::getScore(0);
        Config::RaiseSetInfo();
    }
    else if (name == "Btn_ClearG")
    {
        // The level restarts at 1, not 0, and has its own event.
        DataManager::getLevel(1);
        Config::RaiseLevelUp();
    }
    else if (name == "Btn_Close")
    {
        Close();
    }
}
