#pragma once

#include "engine/Ref.h"
#include "engine/ui/Image.h"
#include "ui/PanelBase.h"

/// Asks whether to start the board again; the restart is paid for with a rewarded video when one is
/// ready and free otherwise.
class Panel_Restart : public PanelBase
{
  public:
    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &panelArgs) override;
    void OnShowing() override;
    void OnClick(engine::Node &target) override;

    /// Where the native advertisement goes: the "Image2" image, or null.
    engine::Image *adBcImage() const
    {
        return m_adBcImage.Get();
    }

  private:
    void InitData();
    void FindObj();
    /// Takes the card away, starts the board again and closes.
    void Restart();

    engine::Ref<engine::Image> m_adBcImage;
};
