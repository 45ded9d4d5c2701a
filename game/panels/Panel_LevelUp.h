#pragma once

#include "engine/Ref.h"
#include "engine/ui/Image.h"
#include "ui/PanelBase.h"

#include <optional>
#include <string_view>

/// Opens when the experience bar is full: raises the player level by one and shows it. Closing it
/// resets the experience, lets a held-back red packet through and, every few closes, is the moment
/// for an interstitial.
class Panel_LevelUp : public PanelBase
{
  public:
    using PanelBase::Close;

    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &panelArgs) override;
    void OnShowing() override;
    void OnClick(engine::Node &target) override;
    void Close() override;

    /// Where the native advertisement goes: the "ImageBc" image, or null.
    engine::Image *adBcImage() const
    {
        return m_adBcImage.Get();
    }

    /// The interstitial frequency of the setting "upgrade_dialog_close_show_inter": 4 when empty, the
    /// decimal number truncated towards zero otherwise, nothing when it is not a number.
    static std::optional<int> InterstitialEvery(std::string_view setting);
    /// Whether the close numbered `levelNum` is followed by an interstitial.
    static bool InterstitialDue(std::string_view setting, int levelNum);

  private:
    void InitData();
    void FindObj();
    void closePanel();

    engine::Ref<engine::Image> m_adBcImage;
};
