#pragma once

#include "ui/PanelMgr.h"
#include "ui/PanelName.h"
#include "ui/ViewArgs.h"
#include "ui/ViewBase.h"
#include "ui/ViewRegistry.h"

#include <random>
#include <vector>

/// The base of dialogs, which PanelMgr opens and closes. While a dialog is up the music stops (and the
/// board, which hears PanelMgr announce the dialog, holds still).
class PanelBase : public ViewBase
{
  public:
    bool cache() const
    {
        return _cache;
    }
    void setCache(bool value)
    {
        _cache = value;
    }
    PanelName type() const
    {
        return _type;
    }
    /// Informational: the mask style decides whether a click on the mask closes the panel.
    bool isClickMaskColse() const
    {
        return _isClickMaskColse;
    }
    void setIsClickMaskColse(bool value)
    {
        _isClickMaskColse = value;
    }
    PanelMgr::PanelShowStyle GetPanelShowStyle() const
    {
        return _showStyle;
    }
    void SetPanelShowStyle(PanelMgr::PanelShowStyle style)
    {
        _showStyle = style;
    }
    PanelMgr::PanelMaskSytle GetPanelMaskStyle() const
    {
        return _maskStyle;
    }
    void SetPanelMaskStyle(PanelMgr::PanelMaskSytle style)
    {
        _maskStyle = style;
    }
    float GetOpenDuration() const
    {
        return _openDuration;
    }
    void SetOpenDuration(float seconds)
    {
        _openDuration = seconds;
    }
    const ViewArgs &panelArgs() const
    {
        return _panelArgs;
    }
    /// True from the moment the panel manager starts closing this panel (a button, the mask, a close
    /// of all panels) until it is gone. Two taps can land in one frame, before the closed dialog is
    /// destroyed: from then on its buttons no longer reach OnClick, and a late callback (a video's
    /// reward, a server answer) that would act on the dialog checks this first.
    bool isClosing() const
    {
        return _closing;
    }

    /// Stores the arguments, then Init().
    virtual void OnInit(const ViewArgs &panelArgs);
    /// Stops the music; derived panels call the base first.
    virtual void OnShowing();
    virtual void OnResetArgs(const ViewArgs &panelArgs);
    virtual void OnShowed();
    /// Closes this panel with its animation; derived panels call the base first.
    virtual void Close();
    virtual void Close(PanelName panel);
    /// Destroys this panel without the closing animation.
    virtual void CloseImmediate();
    virtual void OnHideFront();
    /// The reverse of OnShowing: the music plays again.
    virtual void OnHideDone();

    /// One of the seven show styles, uniformly at random.
    PanelMgr::PanelShowStyle GetShowStyle();

  protected:
    bool TakesInput() const override
    {
        return !_closing;
    }

    bool _cache = false;
    PanelName _type = PanelName::none;
    bool _isClickMaskColse = true;
    std::vector<PanelMgr::PanelShowStyle> PanelStyles;
    std::mt19937 random;
    PanelMgr::PanelShowStyle _showStyle = PanelMgr::PanelShowStyle::CenterScaleBigNomal;
    PanelMgr::PanelMaskSytle _maskStyle = PanelMgr::PanelMaskSytle::None;
    float _openDuration = 0.2f;
    ViewArgs _panelArgs;

  private:
    friend class PanelMgr;
    bool _closing = false;
};

using PanelRegistry = ViewRegistry<PanelBase>;
