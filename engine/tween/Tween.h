#pragma once

#include "engine/Math.h"
#include "engine/tween/TweenHandle.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace engine
{

class Node;

/// A tween: one property of a node (or a plain value) animated from its value at the start to an
/// end value over a duration. It starts by itself; the start value is read when it starts, after
/// its delay, unless From sets it.
///
///     Tween::LocalMove(node, {0, 20, 0}, 0.3f).SetEase(Ease::OutBack).SetDelay(0.1f).OnComplete(done);
class Tween final : public TweenOptions<Tween>
{
  public:
    Tween() = default;

    /// World position.
    static Tween Move(Node &node, Vec3 to, float duration);
    static Tween LocalMove(Node &node, Vec3 to, float duration);
    /// Local Euler angles in degrees.
    static Tween LocalRotate(Node &node, Vec3 to, float duration, RotateMode mode = RotateMode::Beyond360);
    /// The local Euler angle about the view axis only.
    static Tween RotateZ(Node &node, float to, float duration, RotateMode mode = RotateMode::Beyond360);
    static Tween Scale(Node &node, Vec3 to, float duration);
    static Tween Scale(Node &node, float to, float duration);
    /// The UI rectangle's size delta (Node::SetSizeDelta).
    static Tween SizeDelta(Node &node, Vec2 to, float duration);
    static Tween AnchorPos(Node &node, Vec2 to, float duration);
    /// A plain value, read through `getter` when the tween starts and written through `setter`.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    /// A plain value from `from` to `to`, written through `setter`.
    static Tween To(std::function<void(float)> setter, float from, float to, float duration);

    /// The start value, used in place of the property's value at the start.
    Tween &From(Vec3 from);
    Tween &From(Vec2 from);
    Tween &From(float from);

    // Shortcuts to the current engine's TweenManager.
    static int KillById(std::string_view id, bool complete = false);
    static int KillById(std::int64_t id, bool complete = false);
    static int KillTarget(const Node &target, bool complete = false);
    static int CompleteAll();
    static bool IsTweening(std::string_view id);

  private:
    friend class Sequence;
    explicit Tween(std::uint64_t key) : TweenOptions(key)
    {
    }
    static Tween Make(TweenProperty property, Node *node, TweenState::Values to, float duration);
};

} // namespace engine
