/*
 * Turns factory calls into TweenState records: the end value is packed into three floats and
 * passed to Make, which registers the record with TweenManager and returns a handle holding its
 * key. The node is not changed here; the manager reads the start value and writes the property
 * when it steps. The static kill and query calls go straight to the manager.
 */
#include "engine/tween/Tween.h"

#include "engine/Node.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace engine
{

Tween Tween::Make(TweenProperty property, Node *node, TweenState::Values to, float duration)
{
    TweenState &state = TweenManager::Get().Create(property);
    if (node != nullptr)
    {
        state.target = Ref<Node>(*node);
        // Stays true after the node is destroyed, which is how the manager tells a lost target
        // from a tween that had none.
        state.hasTarget = true;
    }
    state.to = to;
    // A negative duration becomes 0, which Goto ends on the first step.
    state.duration = std::max(duration, 0.0f);
    return Tween(state.key);
}

Tween Tween::Move(Node &node, Vec3 to, float duration)
{
    return Make(TweenProperty::Position, &node, {to.x, to.y, to.z}, duration);
}

Tween Tween::LocalMove(Node &node, Vec3 to, float duration)
{
    return Make(TweenProperty::LocalPosition, &node, {to.x, to.y, to.z}, duration);
}

Tween Tween::LocalRotate(Node &node, Vec3 to, float duration, RotateMode mode)
{
    Tween tween = Make(TweenProperty::LocalEulerAngles, &node, {to.x, to.y, to.z}, duration);
    tween.State()->rotateMode = mode;
    return tween;
}

// Only the first value is used: WriteValues rereads the x and y angles at each step and replaces z
// alone.
Tween Tween::RotateZ(Node &node, float to, float duration, RotateMode mode)
{
    Tween tween = Make(TweenProperty::LocalEulerZ, &node, {to, 0.0f, 0.0f}, duration);
    tween.State()->rotateMode = mode;
    return tween;
}

Tween Tween::Scale(Node &node, Vec3 to, float duration)
{
    return Make(TweenProperty::LocalScale, &node, {to.x, to.y, to.z}, duration);
}

Tween Tween::Scale(Node &node, float to, float duration)
{
    return Scale(node, Vec3{to, to, to}, duration);
}

Tween Tween::SizeDelta(Node &node, Vec2 to, float duration)
{
    return Make(TweenProperty::SizeDelta, &node, {to.x, to.y, 0.0f}, duration);
}

Tween Tween::AnchorPos(Node &node, Vec2 to, float duration)
{
    return Make(TweenProperty::AnchoredPosition, &node, {to.x, to.y, 0.0f}, duration);
}

// No node is tied here, so what the callbacks capture must outlive the tween unless SetTarget ties
// it to a node.
Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration)
{
    Tween tween = Make(TweenProperty::Float, nullptr, {to, 0.0f, 0.0f}, duration);
    TweenState *state = tween.State();
    state->getter = std::move(getter);
    state->setter = std::move(setter);
    return tween;
}

Tween Tween::To(std::function<void(float)> setter, float from, float to, float duration)
{
    // The null getter is not called, since From sets fromSet and CaptureStart then skips the read.
    return To(nullptr, std::move(setter), to, duration).From(from);
}

Tween &Tween::From(Vec3 from)
{
    if (TweenState *state = State())
    {
        state->from = {from.x, from.y, from.z};
        state->fromSet = true;
    }
    return *this;
}

Tween &Tween::From(Vec2 from)
{
    return From(Vec3{from.x, from.y, 0.0f});
}

Tween &Tween::From(float from)
{
    // Fills all three values so that one number also suits a uniform Scale: 0.5 gives {0.5, 0.5,
    // 0.5}.
    return From(Vec3{from, from, from});
}

int Tween::KillById(std::string_view id, bool complete)
{
    return TweenManager::Get().Kill(id, complete);
}

int Tween::KillById(std::int64_t id, bool complete)
{
    return TweenManager::Get().Kill(id, complete);
}

int Tween::KillTarget(const Node &target, bool complete)
{
    return TweenManager::Get().KillTarget(target, complete);
}

int Tween::CompleteAll()
{
    return TweenManager::Get().CompleteAll();
}

bool Tween::IsTweening(std::string_view id)
{
    return TweenManager::Get().IsTweening(id);
}

} // namespace engine
