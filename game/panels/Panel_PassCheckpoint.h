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

    bool isWin() const
    {
        return m_isWin;
    }
    /// Where the native advertisement goes: the "ImageBc" image, or null.
    engine::Image *adBcImage() const
    {
        return m_adBcImage.Get();
    }

  private:
    void InitData();
    void FindObj(bool win);

    bool m_isWin = false;
    engine::Ref<engine::Image> m_adBcImage;
};
