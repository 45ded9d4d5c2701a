#pragma once

#include "ui/PanelBase.h"

/// The sky-cart promotion: its open button hands over to the host application, which shows the
/// promotion; the close button appears after 3 s.
class Panel_SkyCart : public PanelBase
{
  public:
    /// Seconds before "Btn_Close" shows.
    static constexpr float kCloseDelay = 3.0f;

    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &panelArgs) override;
    void OnClick(engine::Node &target) override;

  private:
    void InitData();
    void ShowClose();
};
