#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"
#include "ui/PanelBase.h"

/// A developer's dialog that clears the board, the scores or the level. Players never see it: the
/// settings dialog offers it only when the setting "dev.panel_gold" is on.
class Panel_Gold : public PanelBase
{
  public:
    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &panelArgs) override;
    void OnClick(engine::Node &target) override;

    /// The board's sphere parent.
    engine::Ref<engine::Node> SphereParent;
};
