/*
 * Binds four tweeners to one node property each: local position, scale, Euler angles and group
 * opacity. The leg logic of ValueTweener asks Animate for a tween and adds ease, target and
 * completion itself, so the Animate methods here return it without them. Each Deserialize reads
 * the common fields through UITweener, then its own two ends. Opacity differs from the rest in
 * needing a CanvasGroup component, which is added on demand.
 */
#include "engine/TemplateReader.h"
#include "ui/TweenAlpha.h"
#include "ui/TweenPosition.h"
#include "ui/TweenRotation.h"
#include "ui/TweenScale.h"

// TweenPosition

engine::Vec3 TweenPosition::Position() const
{
    return GetNode().GetLocalPosition();
}

void TweenPosition::SetPosition(engine::Vec3 position)
{
    GetNode().SetLocalPosition(position);
}

engine::Tween TweenPosition::Animate(engine::Vec3 target, float seconds)
{
    return engine::Tween::LocalMove(GetNode(), target, seconds);
}

void TweenPosition::Deserialize(engine::TemplateReader &reader)
{
    UITweener::Deserialize(reader);
    reader.Read("from", from);
    reader.Read("to", to);
}

// TweenScale

engine::Vec3 TweenScale::Scale() const
{
    return GetNode().GetLocalScale();
}

void TweenScale::SetScale(engine::Vec3 scale)
{
    GetNode().SetLocalScale(scale);
}

engine::Tween TweenScale::Animate(engine::Vec3 target, float seconds)
{
    return engine::Tween::Scale(GetNode(), target, seconds);
}

void TweenScale::Deserialize(engine::TemplateReader &reader)
{
    UITweener::Deserialize(reader);
    reader.Read("from", from);
    reader.Read("to", to);
}

// TweenRotation

engine::Vec3 TweenRotation::Rotation() const
{
    return GetNode().GetLocalEulerAngles();
}

void TweenRotation::SetRotation(engine::Vec3 degrees)
{
    GetNode().SetLocalEulerAngles(degrees);
}

engine::Tween TweenRotation::Animate(engine::Vec3 target, float seconds)
{
    // Chosen anew for each leg: from 0 to 350 degrees, Once turns 350 forwards, while the other
    // styles turn 10 backwards.
    const auto mode = style == TweenStyle::Once ? engine::RotateMode::Beyond360 : engine::RotateMode::Shortest;
    return engine::Tween::LocalRotate(GetNode(), target, seconds, mode);
}

void TweenRotation::Deserialize(engine::TemplateReader &reader)
{
    UITweener::Deserialize(reader);
    reader.Read("from", from);
    reader.Read("to", to);
}

// TweenAlpha

void TweenAlpha::OnAwake()
{
    // Called only to add the component when the node has none.
    Group();
}

engine::CanvasGroup &TweenAlpha::Group()
{
    if (auto *group = GetNode().GetComponent<engine::CanvasGroup>())
    {
        return *group;
    }
    return GetNode().AddComponent<engine::CanvasGroup>();
}

engine::CanvasGroup *TweenAlpha::UGUI() const
{
    return GetNode().GetComponent<engine::CanvasGroup>();
}

float TweenAlpha::GetAlpha() const
{
    const engine::CanvasGroup *group = UGUI();
    // Without a group nothing dims the node, so 1 is the matching value; unlike Group(), this
    // const read adds no component.
    return group != nullptr ? group->GetAlpha() : 1.0f;
}

void TweenAlpha::Apply(float value)
{
    Group().SetAlpha(value);
}

engine::Tween TweenAlpha::Animate(float target, float seconds)
{
    // Both lambdas hold this reference and test it on every call, so if the component goes first
    // the tween reads 1 and writes nothing.
    const engine::Ref<engine::CanvasGroup> group(Group());
    return engine::Tween::To([group] { return group ? group->GetAlpha() : 1.0f; },
                             [group](float value)
                             {
                                 if (group)
                                 {
                                     group->SetAlpha(value);
                                 }
                             },
                             target, seconds);
}

void TweenAlpha::Deserialize(engine::TemplateReader &reader)
{
    UITweener::Deserialize(reader);
    reader.Read("from", from);
    reader.Read("to", to);
}
