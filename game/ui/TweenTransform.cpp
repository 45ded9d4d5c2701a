#include "ui/TweenTransform.h"

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/TemplateReader.h"
#include "engine/tween/Tween.h"

#include <utility>

ENGINE_REGISTER_COMPONENT(TweenTransform, "TweenTransform")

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

void TweenTransform::PlayForwardDelay()
{
    GetNode().SetActive(true);
    PlayStyle(from, to);
}

void TweenTransform::PlayReverseDelay()
{
    GetNode().SetActive(true);
    PlayStyle(to, from);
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

void TweenTransform::PlayStyle(const engine::Ref<engine::Node> &a, const engine::Ref<engine::Node> &b)
{
    // The references may have gone while the start waited out its delay.
    if (!a || !b)
    {
        return;
    }
    switch (style)
    {
    case TweenStyle::Once:
        Once(a, b);
        break;
    case TweenStyle::Loop:
        Loop(a, b);
        break;
    case TweenStyle::Repeatedly:
        Repeatedly(a, b);
        break;
    case TweenStyle::PingPong:
        PingPong(a, b);
        break;
    }
}

void TweenTransform::CopyFrom(const engine::Node &reference)
{
    GetNode().SetLocalPosition(reference.GetLocalPosition());
    GetNode().SetLocalEulerAngles(reference.GetLocalEulerAngles());
    GetNode().SetLocalScale(reference.GetLocalScale());
}

void TweenTransform::Once(engine::Ref<engine::Node> a, engine::Ref<engine::Node> b)
{
    CopyFrom(*a);
    Leg(b,
        [self = engine::Ref<TweenTransform>(this)]
        {
            if (self)
            {
                self->Finished();
            }
        });
}

void TweenTransform::Loop(engine::Ref<engine::Node> a, engine::Ref<engine::Node> b)
{
    CopyFrom(*a);
    Leg(b,
        [self = engine::Ref<TweenTransform>(this), a, b]
        {
            if (self && a && b)
            {
                self->Loop(a, b);
            }
        });
}

void TweenTransform::Repeatedly(engine::Ref<engine::Node> a, engine::Ref<engine::Node> b)
{
    CopyFrom(*a);
    Leg(b,
        [self = engine::Ref<TweenTransform>(this), a]
        {
            if (self && a)
            {
                self->Leg(a, {});
            }
        });
}

void TweenTransform::PingPong(engine::Ref<engine::Node> a, engine::Ref<engine::Node> b)
{
    Leg(b,
        [self = engine::Ref<TweenTransform>(this), a, b]
        {
            if (self && a && b)
            {
                self->PingPong(b, a);
            }
        });
}

void TweenTransform::Leg(const engine::Ref<engine::Node> &target, std::function<void()> done)
{
    engine::Node &node = GetNode();
    const engine::Node &goal = *target;
    const auto mode = style == TweenStyle::Once ? engine::RotateMode::Beyond360 : engine::RotateMode::Shortest;
    auto oneEnded = [self = engine::Ref<TweenTransform>(this), done = std::move(done)]
    {
        if (!self)
        {
            return;
        }
        if (++self->finishedFlag >= 3)
        {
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
