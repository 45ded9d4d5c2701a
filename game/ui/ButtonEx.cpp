/*
 * Adds the optional callbacks by running the standard button's handler first and then Fire, which
 * ignores an empty callback and hands any other the button's node.
 */
#include "ui/ButtonEx.h"

#include "engine/Node.h"

void ButtonEx::Fire(const Callback &callback)
{
    if (!callback)
    {
        return;
    }
    // A copy: the callback may replace itself or close the view that owns this button.
    const Callback call = callback;
    call(GetNode());
}

void ButtonEx::OnPointerClick(engine::PointerEventData &data)
{
    // The standard click event may destroy this button, so the handle is checked before any
    // callback member is read.
    const engine::Ref<ButtonEx> self(this);
    engine::Button::OnPointerClick(data);
    if (!self)
    {
        return;
    }
    switch (data.button)
    {
    case engine::PointerButton::Middle:
        Fire(onMiddleClick);
        break;
    case engine::PointerButton::Right:
        Fire(onRightClick);
        break;
    case engine::PointerButton::Left:
        // A quick double click arrives as count 1, then count 2, and fires onLeftClick, then
        // onDoubleClick; a count of 3 matches neither branch.
        if (data.clickCount == 2)
        {
            Fire(onDoubleClick);
        }
        else if (data.clickCount == 1)
        {
            Fire(onLeftClick);
        }
        break;
    }
}

void ButtonEx::OnPointerEnter(engine::PointerEventData &data)
{
    engine::Button::OnPointerEnter(data);
    Fire(onEnter);
}

void ButtonEx::OnPointerExit(engine::PointerEventData &data)
{
    engine::Button::OnPointerExit(data);
    Fire(onExit);
}

void ButtonEx::OnPointerUp(engine::PointerEventData &data)
{
    engine::Button::OnPointerUp(data);
    Fire(onUp);
}

void ButtonEx::OnPointerDown(engine::PointerEventData &data)
{
    engine::Button::OnPointerDown(data);
    Fire(onDown);
}

void ButtonEx::OnDeselect(engine::PointerEventData &data)
{
    engine::Button::OnDeselect(data);
    Fire(onDeselect);
}
