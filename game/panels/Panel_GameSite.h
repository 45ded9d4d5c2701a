#pragma once

#include "engine/Ref.h"
#include "engine/Signal.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "ui/PanelBase.h"

#include <string_view>

/// The settings dialog: sound, music and vibration switches, the legal pages, the support mail,
/// quitting, and the update button.
class Panel_GameSite : public PanelBase
{
  public:
    /// Tips of the update button.
    static constexpr const char *kNewestTip = "当前已经是最高版本";
    static constexpr const char *kDownloadingTip = "正在下载中";

    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &panelArgs) override;
    void OnClick(engine::Node &target) override;

    engine::Toggle *Gametoggle() const
    {
        return m_Gametoggle.Get();
    }
    engine::Toggle *BGtoggle() const
    {
        return m_BGtoggle.Get();
    }
    engine::Toggle *Shocktoggle() const
    {
        return m_Shocktoggle.Get();
    }

  private:
    void InitData();
    void OnGameAudio(bool on);
    void OnBGAudio(bool on);
    void OnShock(bool on);
    /// "Btn_Update": by the download's state and the update check.
    void UpdateButton();

    engine::Ref<engine::Toggle> m_Gametoggle;
    engine::Ref<engine::Toggle> m_BGtoggle;
    engine::Ref<engine::Toggle> m_Shocktoggle;
    engine::Connection m_gameChanged;
    engine::Connection m_bgChanged;
    engine::Connection m_shockChanged;
};
