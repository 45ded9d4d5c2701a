#pragma once

#include "engine/ui/Button.h"

#include <functional>

/// The game's extended button: the standard button plus callbacks by pointer button and click count
/// and for enter, exit, press, release and loss of selection. The callbacks fire whether or not the
/// button is interactable; only the standard click event honours that.
class ButtonEx : public engine::Button
{
  public:
    using Callback = std::function<void(engine::Node &button)>;

    Callback onLeftClick;
    /// The second click of a quick double click (the first one is a left click).
    Callback onDoubleClick;
    Callback onMiddleClick;
    Callback onRightClick;
    Callback onEnter;
    Callback onExit;
    Callback onUp;
    Callback onDown;
    Callback onDeselect;

    void OnPointerClick(engine::PointerEventData &data) override;
    void OnPointerEnter(engine::PointerEventData &data) override;
    void OnPointerExit(engine::PointerEventData &data) override;
    void OnPointerUp(engine::PointerEventData &data) override;
    void OnPointerDown(engine::PointerEventData &data) override;
    void OnDeselect(engine::PointerEventData &data) override;

  private:
    void Fire(const Callback &callback);
};
