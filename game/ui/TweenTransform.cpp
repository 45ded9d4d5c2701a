/*
 * Moves, turns and scales a node between the placements of two reference nodes. The public play
 * calls go on to the base only when both references are set; the style logic then comes back here
 * through Apply, which jumps to an end, and Leg, which animates towards one. The three tweens of a
 * leg share finishedFlag, so the leg is over once the last has completed.
 */
#include "ui/TweenTransform.h"

#include "engine/Log.h"
#include "engine/TemplateReader.h"
#include "engine/tween/Tween.h"

#include <utility>

bool TweenTransform::CheckReferences()
{
    if (from && to)
    {
        return true;
    }
    engine::Log::Error("物体" + GetNode().GetName() + "上，TweenTransform脚本上，From或To没有赋值");
    return false;
}

void TweenTransform::Play(bool IsForward)
{
    if (CheckReferences())
    {
        UITweener::Play(IsForward);
    }
}

void TweenTransform::PlayForward()
{
    if (CheckReferences())
    {
        UITweener::PlayForward();
    }
}

void TweenTransform::PlayReverse()
{
    if (CheckReferences())
    {
        UITweener::PlayReverse();
    }
}

void TweenTransform::StartValue()
{
    if (engine::Node *reference = from.Get())
    {
        reference->SetLocalPosition(GetNode().GetLocalPosition());
        reference->SetLocalEulerAngles(GetNode().GetLocalEulerAngles());
        reference->SetLocalScale(GetNode().GetLocalScale());
    }
}

void TweenTransform::EndValue()
{
    if (engine::Node *reference = to.Get())
    {
        reference->SetLocalPosition(GetNode().GetLocalPosition());
        reference->SetLocalEulerAngles(GetNode().GetLocalEulerAngles());
        reference->SetLocalScale(GetNode().GetLocalScale());
    }
}

void TweenTransform::Apply(engine::Ref<engine::Node> end)
{
    GetNode().SetLocalPosition(end->GetLocalPosition());
    GetNode().SetLocalEulerAngles(end->GetLocalEulerAngles());
    GetNode().SetLocalScale(end->GetLocalScale());
}

void TweenTransform::Leg(engine::Ref<engine::Node> target, std::function<void()> done)
{
    engine::Node &node = GetNode();
    const engine::Node &goal = *target;
    // Beyond360 takes the angles as plain numbers, so under Once a turn from 0 to 360 is a full
    // circle; Shortest would not turn at all.
    const auto mode = style == TweenStyle::Once ? engine::RotateMode::Beyond360 : engine::RotateMode::Shortest;
    auto oneEnded = [self = engine::Ref<TweenTransform>(this), done = std::move(done)]
    {
        if (!self)
        {
            return;
        }
        if (++self->finishedFlag >= 3)
        {
            // The count reaches 3 whichever tween ends last. It is reset before done runs, because
            // done may start the next leg at once and that leg must count from zero.
            self->finishedFlag = 0;
            if (done)
            {
                done();
            }
        }
    };
    engine::Tween::LocalMove(node, goal.GetLocalPosition(), duration).SetEase(ease).OnComplete(oneEnded);
    engine::Tween::LocalRotate(node, goal.GetLocalEulerAngles(), duration, mode).SetEase(ease).OnComplete(oneEnded);
    engine::Tween::Scale(node, goal.GetLocalScale(), duration).SetEase(ease).OnComplete(oneEnded);
}

void TweenTransform::Deserialize(engine::TemplateReader &reader)
{
    UITweener::Deserialize(reader);
    reader.ReadRef("from", from);
    reader.ReadRef("to", to);
}
