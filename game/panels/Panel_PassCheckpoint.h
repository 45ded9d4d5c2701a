#pragma once

#include "engine/Ref.h"
#include "engine/ui/Image.h"
#include "ui/PanelBase.h"

/// The round's result: a passed checkpoint (argument true) or a lost game (false). A lost game is
/// continued with a rewarded video, or restarted for free when no video is ready.
class Panel_PassCheckpoint : public PanelBase
{
  public:
    using PanelBase::Close;

    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &panelArgs) override;
    void OnShowing() override;
    void OnClick(engine::Node &target) override;
    void Close() override;

    /// What the lost game's button reads: it continues with a video when one is ready, else restarts.
    static constexpr const char *kContinueLabel = "看视频继续";
    static constexpr const char *kRestartLabel = "重新开始";

    bool isWin() const
    {
        return m_isWin;
    }
    /// Where the native advertisement goes: the "ImageBc" image, or null.
    engine::Image *adBcImage() const
    {
        return m_adBcImage.Get();
    }

  protected:
    void Update() override;

  private:
    void InitData();
    void FindObj(bool win);
    /// Names the lost game's button after what a tap on it does now.
    void ShowLoseAction();

    bool m_isWin = false;
    engine::Ref<engine::Image> m_adBcImage;
};
