#include "panels/Panel_Gold.h"

#include "board/Config.h"
#include "board/ObjectPool.h"
#include "data/DataManager.h"
#include "panels/DialogParts.h"

#include <vector>

REGISTER_PANEL(Panel_Gold)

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
        std::vector<engine::Node *> spheres;
        for (std::size_t i = 0; i < board->ChildCount(); ++i)
        {
            spheres.push_back(board->GetChild(i));
        }
        for (engine::Node *sphere : spheres)
        {
            pool->Unspawn(*sphere);
        }
    }
    else if (name == "Btn_ClearM")
    {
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
        DataManager::getLevel(1);
        Config::RaiseLevelUp();
    }
    else if (name == "Btn_Close")
    {
        Close();
    }
}
