/*
 * Supplies the default steps PanelMgr runs on a dialog: keep the arguments, stop the music, close
 * through the manager by type, and bring the music back on destruction.
 */
#include "ui/PanelBase.h"

#include "ui/AudioMgr.h"

#include <chrono>

void PanelBase::OnInit(const ViewArgs &panelArgs)
{
    _panelArgs = panelArgs;
    Init();
}

void PanelBase::OnShowing()
{
    AudioMgr::Instance().PlayBGAudios(false, 1.0f);
}

void PanelBase::OnResetArgs(const ViewArgs &panelArgs)
{
    _panelArgs = panelArgs;
}

void PanelBase::OnShowed()
{
}

void PanelBase::Close()
{
    // PanelMgr finds the panel by type(), so `_type`, which starts as none, must be set by the end
    // of OnInit.
    PanelMgr::GetInstance().HidePanel(type());
}

void PanelBase::Close(PanelName panel)
{
    PanelMgr::GetInstance().HidePanel(panel);
}

void PanelBase::CloseImmediate()
{
    PanelMgr::GetInstance().DestroyPanel(type());
}

void PanelBase::OnHideFront()
{
    // DestroyPanel skips a panel whose cache flag is set.
    _cache = false;
}

void PanelBase::OnHideDone()
{
    AudioMgr::Instance().PlayBGAudios(true, 1.0f);
}

PanelMgr::PanelShowStyle PanelBase::GetShowStyle()
{
    PanelStyles.assign(PanelMgr::kAllShowStyles.begin(), PanelMgr::kAllShowStyles.end());
    random.seed(static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<std::size_t> pick(0, PanelStyles.size() - 1);
    return PanelStyles[pick(random)];
}
