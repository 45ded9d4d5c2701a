#pragma once

#include "engine/input/PointerEventData.h"

#include <string_view>

// The interfaces a component implements to receive input. The event system finds them with a cast
// on the components of a node, so a component takes part simply by deriving from them. Only
// components that are enabled on an active node receive events.

namespace engine
{

class IPointerEnterHandler
{
  public:
    virtual ~IPointerEnterHandler() = default;
    /// The pointer moved over this node or one of its descendants.
    virtual void OnPointerEnter(PointerEventData &data) = 0;
};

class IPointerExitHandler
{
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData &data) = 0;
};

class IPointerDownHandler
{
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData &data) = 0;
};

class IPointerUpHandler
{
  public:
    virtual ~IPointerUpHandler() = default;
    /// Sent to the node that took the press, wherever the pointer is released.
    virtual void OnPointerUp(PointerEventData &data) = 0;
};

class IPointerClickHandler
{
  public:
    virtual ~IPointerClickHandler() = default;
    /// Pressed and released over the same handler; see PointerEventData::clickCount and button.
    virtual void OnPointerClick(PointerEventData &data) = 0;
};

class IBeginDragHandler
{
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData &data) = 0;
};

class IDragHandler
{
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData &data) = 0;
};

class IEndDragHandler
{
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData &data) = 0;
};

class ISelectHandler
{
  public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(PointerEventData &data) = 0;
};

class IDeselectHandler
{
  public:
    virtual ~IDeselectHandler() = default;
    /// The selection moved elsewhere or was cleared.
    virtual void OnDeselect(PointerEventData &data) = 0;
};

/// Keys that text entry reacts to.
enum class InputKey
{
    Backspace,
    Return,
};

/// Receives typed text while its node is the selected one.
class ITextInputHandler
{
  public:
    virtual ~ITextInputHandler() = default;
    /// UTF-8 text as the platform composed it.
    virtual void OnTextInput(std::string_view text) = 0;
    virtual void OnKeyInput(InputKey key) = 0;
};

} // namespace engine
