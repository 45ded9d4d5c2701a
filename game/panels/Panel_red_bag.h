#pragma once

#include "board/RedBagPanel.h"
#include "data/RewardInfo.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "ui/PanelBase.h"

#include <optional>

namespace engine
{
class Node;
class Text;
} // namespace engine

/// The cash red packet. Locked it costs a rewarded video to open (the very first one, at a balance of
/// 0, is free); opened it pays the next row of the reward table at once; the floating envelope's packet
/// ("fly", its video already watched) pays when the player takes it. Giving up a locked packet puts a
/// floating envelope on the board and, every few give-ups, is the moment for an interstitial.
class Panel_red_bag : public PanelBase
{
  public:
    static constexpr int INDEX_LOCK = RedBagPanel::INDEX_LOCK;
    static constexpr int INDEX_OPEN = RedBagPanel::INDEX_OPEN;
    static constexpr int INDEX_FLY = RedBagPanel::INDEX_FLY;
    /// Seconds before a state's close button shows.
    static constexpr float kCloseDelay = 2.0f;

    /// RedBagPanel::Show: the red packet in `state`.
    static void Show(int state)
    {
        RedBagPanel::Show(state);
    }

    using PanelBase::Close;

    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &panelArgs) override;
    void OnClick(engine::Node &target) override;
    void Close() override;

    int currentIndex() const
    {
        return mCurrentIndex;
    }
    /// The row being paid; absent until an opened or fly state is shown.
    const std::optional<RewardInfo> &reward() const
    {
        return mReward;
    }
    int rednum() const
    {
        return Rednum;
    }
    int numb() const
    {
        return _Numb;
    }

    /// The count of red packets opened by video at which the notification prompt is offered: the
    /// configuration's, or the host channel's own (the last matching entry).
    static int getShowNt();

  private:
    void InitData();
    void FindObj();
    void showResult();
    void showClose(int state);
    engine::Routine ShowCloseLater(int state);
    void showTip();
    engine::Routine CloseTipLater();
    void closePanel();
    void refreshMoney();
    void m_ShowNotice();
    /// The steps after a locked packet's video has paid, on the main thread.
    void OpenByVideo();
    /// Pays `mReward` into the balance.
    void Credit();

    int mCurrentIndex = INDEX_LOCK;
    engine::Ref<engine::Node> mLock;
    engine::Ref<engine::Node> mOpen;
    engine::Ref<engine::Node> mFly;
    engine::Ref<engine::Text> open_reward;
    engine::Ref<engine::Text> over_money;
    engine::Ref<engine::Text> fly_reward;
    engine::Ref<engine::Text> mTotal;
    engine::Ref<engine::Text> mTotal_;
    engine::Ref<engine::Node> mTip;
    std::optional<RewardInfo> mReward;
    int Rednum = 0;
    int _Numb = 0;
    /// Whether a locked packet's video is on screen: its reward opens this packet once.
    bool m_videoShowing = false;
    engine::RoutineId m_tipRoutine = 0;
};
