#pragma once

#include "ui/PanelBase.h"

/// The notification prompt: asks the player to let the game send notifications, and hands over to
/// the host's notification settings when the player agrees.
class Panel_Notice : public PanelBase
{
  public:
    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &panelArgs) override;
    void OnClick(engine::Node &target) override;
};
