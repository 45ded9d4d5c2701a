#pragma once

#include "engine/Ref.h"
#include "engine/Signal.h"
#include "ui/PanelName.h"
#include "ui/ViewArgs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace engine
{
class Node;
}
class PanelBase;

/// Opens dialogs by name, one at a time: a request made while a panel is open waits in a queue that
/// is served when that panel has been destroyed. Each panel gets a full-screen mask, a place in the
/// panel layer and the opening animation of its show style; closing plays it backwards, then destroys it.
class PanelMgr
{
  public:
    /// How a panel opens; closing plays it backwards.
    enum class PanelShowStyle : std::int32_t
    {
        Nomal = 0,
        CenterScaleBigNomal = 1,
        UpToSlide = 2,
        DownToSlide = 3,
        LeftToSlide = 4,
        RightToSlide = 5,
        SomeplaceToSlide = 6,
    };
    static constexpr std::array<PanelShowStyle, 7> kAllShowStyles{
        PanelShowStyle::Nomal,           PanelShowStyle::CenterScaleBigNomal, PanelShowStyle::UpToSlide,
        PanelShowStyle::DownToSlide,     PanelShowStyle::LeftToSlide,         PanelShowStyle::RightToSlide,
        PanelShowStyle::SomeplaceToSlide};

    /// The black full-screen mask behind a panel: its opacity and whether a click on it closes the panel.
    enum class PanelMaskSytle : std::int32_t
    {
        None = 0,
        OpacityNone = 1,
        Opacity = 2,
        TranslucenceNone = 3,
        Translucence = 4,
        LucencyNone = 5,
        Lucency = 6,
    };

    /// A waiting request.
    struct CacheClass
    {
        PanelName panelName = PanelName::none;
        ViewArgs objectValue;
    };

    static PanelMgr &GetInstance();
    static bool hasInstance();
    /// Destroys the instance: part of the game's teardown (Game).
    static void Release();

    /// Raised after every opening and after every close request.
    std::function<void()> ActionShow;
    std::function<void()> ActionHide;
    /// A dialog starts showing (before its own OnShowing), and a dialog has been hidden (after its
    /// OnHideDone, as it is destroyed). Whatever must hold still or go quiet under dialogs listens.
    engine::Signal<void(PanelName), PanelMgr> PanelShowing;
    engine::Signal<void(PanelName), PanelMgr> PanelHidden;

    /// Opens the panel, or queues the request while another panel is open.
    void ShowPanel(PanelName panelName, ViewArgs panelArgs = {});
    /// Like ShowPanel, for a request that must not be lost: while a panel of this name is open it waits
    /// behind it, and a request of this name that is already waiting takes these arguments.
    void ShowPanelOrUpdateWaiting(PanelName panelName, ViewArgs panelArgs);
    /// Like ShowPanel, for a request that stands for something already paid for (a lucky red packet
    /// per video watched): it waits even behind an open or waiting panel of the same name.
    void QueuePanel(PanelName panelName, ViewArgs panelArgs);
    /// Starts closing the open panel registered under `type`: its closing animation, then destruction.
    void HidePanel(PanelName type);
    /// Destroys that panel now, without animation, then serves the queue.
    void DestroyPanel(PanelName type);
    /// Starts closing every open panel.
    void CloseAllPanel();
    /// Plays the style's animation forwards (`isOpen`) or backwards.
    void StartShowPanel(PanelBase &go, PanelShowStyle showStyle, bool isOpen);
    /// Creates the panel's mask and places the panel in the panel layer.
    void MaskStyle(PanelBase &go);
    /// Moves the panel to the top of the draw order.
    void ChangePanelDeth(PanelBase &panel);
    void Destroy();

    /// Whether a panel is registered under `type` (from its creation until its destruction).
    bool IsOpen(PanelName type);
    /// Whether any panel is open.
    bool AnyOpen();
    PanelBase *GetPanel(PanelName type);
    /// The panel opened last; null once destroyed.
    PanelBase *current() const
    {
        return m_current.Get();
    }
    const std::vector<CacheClass> &cachePanel() const
    {
        return m_cachePanel;
    }
    /// Open panels in draw order, last on top; a panel leaves it when its closing starts.
    std::vector<PanelBase *> panelsDethList() const;

    /// Black at the mask style's opacity.
    static float MaskAlpha(PanelMaskSytle style);
    /// Whether a click on a mask of that style closes its panel.
    static bool MaskCloses(PanelMaskSytle style);

  private:
    void PruneDead();
    void ShowNomal(PanelBase &go, bool isOpen);
    void CenterScaleBigNomal(PanelBase &go, bool isOpen);
    void TopAndDownToSlide(PanelBase &go, bool isTop, bool isOpen);
    void LeftAndRightToSlide(PanelBase &go, bool isRight, bool isOpen);
    void SomeplaceToSlide(PanelBase &go, bool isOpen);
    /// What the closing animation does when it ends: OnShowed after an opening, destruction after a closing.
    std::function<void()> FinishHandler(PanelBase &go, bool isOpen);

    std::map<PanelName, engine::Ref<PanelBase>> m_panels;
    std::vector<CacheClass> m_cachePanel;
    std::vector<engine::Ref<PanelBase>> m_panelsDethList;
    engine::Ref<PanelBase> m_current;
};
