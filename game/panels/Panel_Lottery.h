#pragma once

#include "data/RewardInfo.h"
#include "engine/Ref.h"
#include "engine/ui/Image.h"
#include "ui/PanelBase.h"

#include <optional>

/// The lucky red packet: shows the next reward of the reward table, credits it and offers to close or
/// to go on to the balance. Opened with false it shows (and pays) the result at once; opened with
/// true it shows a closed packet that a rewarded video opens.
class Panel_Lottery : public PanelBase
{
  public:
    using PanelBase::Close;

    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &panelArgs) override;
    void OnClick(engine::Node &target) override;
    void Close() override;

    /// The reward shown and credited; none while the packet is closed.
    const std::optional<RewardInfo> &reward() const
    {
        return mReward;
    }

  private:
    void InitData();
    void FindObj();
    /// The opened packet (credits the next reward) or the closed one.
    void showResult(bool opened);
    /// Has the main scene animate the credited amount into its balance.
    void RefreshMoney();

    engine::Ref<engine::Node> Luck;
    engine::Ref<engine::Node> Result;
    bool isOpen = false;
    std::optional<RewardInfo> mReward;
    engine::Ref<engine::Image> adBcImage;
};
