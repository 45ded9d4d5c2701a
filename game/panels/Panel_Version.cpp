/*
 * Offers an update, follows its download and reacts to the two buttons. OnInit reaches FindObj,
 * which reads the argument, fills the labels and connects to the download's progress signal; from
 * then on each signal redraws the progress line from the shared Download object. The panel keeps
 * no download state of its own, so a download already running or finished when the dialog opens is
 * shown correctly.
 */
#include "panels/Panel_Version.h"

#include "analytics/StatisticUtil.h"
#include "board/Config.h"
#include "data/HttpDataManager.h"
#include "net/Download.h"
#include "panels/DialogParts.h"

#include <any>

void Panel_Version::OnInitFront()
{
    PanelBase::OnInitFront();
    _type = PanelName::Panel_Version;
    _openDuration = 0.5f;
    _showStyle = PanelMgr::PanelShowStyle::Nomal;
    _maskStyle = PanelMgr::PanelMaskSytle::TranslucenceNone;
    _cache = false;
}

void Panel_Version::OnInitSkinFront()
{
    PanelBase::OnInitSkinFront();
    mainSkinPath = "Panel/Panel_Version";
}

void Panel_Version::OnInit(const ViewArgs &panelArgs)
{
    PanelBase::OnInit(panelArgs);
    dialog_parts::StretchSkinToCanvas(*this);
    InitData();
}

void Panel_Version::InitData()
{
    FindObj();
    StatisticUtil::sendEvent("update_dialog_show");
}

void Panel_Version::FindObj()
{
    if (!panelArgs().empty())
    {
        // The pointer form of any_cast gives null when the first argument is not a bool, so a
        // wrong type leaves the default of true instead of throwing.
        if (const bool *force = std::any_cast<bool>(&panelArgs().front()))
        {
            isForce = *force;
        }
    }
    engine::Node *root = skin();
    // Despite the name, true here shows the button that lets the player put the update off.
    dialog_parts::SetNodeActive(root, "Btn_Last", isForce);
    const UpdateConfig info = HttpDataManager::GetUpdateInfo();
    dialog_parts::SetLabel(root, "m_Text", info.des);
    dialog_parts::SetLabel(root, "m_TextBG", info.title);

    if (Download *download = Download::Instance())
    {
        const engine::Ref<Panel_Version> self(this);
        m_progress = download->onProgress.Connect(
            [self]
            {
                // The signal can outlive the dialog, so the handler tests its reference before
                // touching the panel.
                if (self)
                {
                    self->ShowProgress();
                }
            });
    }
    // The signal only tells of later progress; this first call draws the state the download is
    // already in.
    ShowProgress();
}

std::string Panel_Version::ProgressText(std::uint64_t received, std::uint64_t total)
{
    // An unknown length cannot give a percentage, and dividing by it would be a division by zero.
    // The size is cut to whole units: 2560 bytes read as 2 KB.
    if (total == 0)
    {
        return "已下载 " + std::to_string(received / 1024) + " KB";
    }
    // Capping at the total keeps the line at 100% or below. The division rounds down, so 199 of
    // 200 bytes read as 99%.
    return "已下载 " + std::to_string(std::min<std::uint64_t>(received, total) * 100 / total) + "%";
}

void Panel_Version::ShowProgress()
{
    const Download *download = Download::Instance();
    std::string line;
    // A finished download is tested first, then a failure, then a running one. With none of them
    // the line stays empty, which also clears an older text.
    if (download != nullptr && download->downType == Download::DownType::DownDone)
    {
        line = "下载完成，请安装";
    }
    else if (download != nullptr && !download->failure.empty())
    {
        line = "下载失败，请稍后重试";
    }
    else if (download != nullptr && download->downType == Download::DownType::DownIng)
    {
        line = ProgressText(download->received, download->total);
    }
    dialog_parts::SetLabel(skin(), "m_Progress", line);
}

void Panel_Version::OnClick(engine::Node &target)
{
    const std::string &name = target.GetName();
    if (name == "Btn_Last")
    {
        StatisticUtil::sendEvent("update_dialog_click_next");
        Close();
    }
    else if (name == "Btn_Now")
    {
        StatisticUtil::sendEvent("update_dialog_click_update");
        Download *download = Download::Instance();
        // A missing download counts as not started, but the start branch asks for the object as
        // well, so nothing is called on null. The finished branch can then only be reached with an
        // object.
        const Download::DownType state = download != nullptr ? download->downType : Download::DownType::DownStart;
        if (state == Download::DownType::DownIng)
        {
            dialog_parts::AddTip(kDownloadingTip);
        }
        else if (state == Download::DownType::DownStart && download != nullptr)
        {
            download->StayDow();
            dialog_parts::AddTip(kStartTip);
            ShowProgress();
        }
        else if (state == Download::DownType::DownDone)
        {
            download->StayDow(); // to the installer again
        }
        // A required update keeps the dialog up.
        if (Config::isUpdate() == Config::kUpdateOptional)
        {
            Close();
        }
    }
}
