/*
 * Builds small UI trees for tests and converts their canvas points to the screen pixels that
 * pointer events use.
 */
#include "support/UiBuilder.h"

#include "engine/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"

namespace testing_support
{

engine::Node &MakeCanvas(const std::string &name, int sortingOrder, engine::Node *parent)
{
    engine::Node &node = engine::Node::CreateUi(name, parent);
    node.SetSizeDelta({engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight});
    auto &canvas = node.AddComponent<engine::Canvas>();
    canvas.SetSortingOrder(sortingOrder);
    // Only a nested canvas overrides sorting. The order is set either way, so a root canvas keeps
    // its `sortingOrder` too.
    canvas.SetOverrideSorting(parent != nullptr);
    return node;
}

engine::Node &MakeImage(engine::Node &parent, const std::string &name, engine::Vec2 centre, engine::Vec2 size)
{
    engine::Node &node = engine::Node::CreateUi(name, &parent);
    // The position is an offset in the parent's space, not a screen point.
    node.SetAnchoredPosition(centre);
    node.SetSizeDelta(size);
    node.AddComponent<engine::Image>();
    return node;
}

engine::Vec2 ScreenPoint(engine::Vec2 canvasPoint)
{
    return engine::Screen::CanvasToScreen(canvasPoint);
}

} // namespace testing_support
