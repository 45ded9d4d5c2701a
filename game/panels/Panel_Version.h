#pragma once

#include "engine/Signal.h"
#include "ui/PanelBase.h"

#include <cstdint>
#include <string>

/// The update dialog: the update information's title and text, the download with its progress, and
/// "later" only while the update may be put off.
class Panel_Version : public PanelBase
{
  public:
    static constexpr const char *kDownloadingTip = "正在下载中";
    static constexpr const char *kStartTip = "开始下载最新版本";

    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &panelArgs) override;
    void OnClick(engine::Node &target) override;

    /// True when the player may put the update off (the first argument; true without one).
    bool isForce = true;

    /// The progress line for `received` of `total` bytes (`total` 0: the length is not known).
    static std::string ProgressText(std::uint64_t received, std::uint64_t total);

  private:
    void InitData();
    void FindObj();
    /// Follows the download on "m_Progress".
    void ShowProgress();

    engine::Connection m_progress;
};
