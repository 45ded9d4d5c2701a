#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/tween/Tween.h"
#include "ui/UITweener.h"

#include <functional>
#include <utility>

/// A tweener of one value of type V of its node: the four styles over legs of `duration` with `ease`.
/// Each leg is a fresh tween tied to the node, so the animation dies with it.
template <class V> class ValueTweener : public UITweener
{
  public:
    V from{};
    V to{};

    void PlayForwardDelay() override
    {
        GetNode().SetActive(true);
        PlayStyle(from, to);
    }
    void PlayReverseDelay() override
    {
        GetNode().SetActive(true);
        PlayStyle(to, from);
    }
    void StartValue() override
    {
        from = Current();
    }
    void EndValue() override
    {
        to = Current();
    }

  protected:
    virtual V Current() const = 0;
    virtual void Apply(V value) = 0;
    /// A tween from the property's value at its start to `target` over `seconds`.
    virtual engine::Tween Animate(V target, float seconds) = 0;

    void PlayStyle(V a, V b)
    {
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

  private:
    using Self = ValueTweener<V>;

    void Once(V a, V b)
    {
        Apply(a);
        Leg(b,
            [self = engine::Ref<Self>(this)]
            {
                if (self)
                {
                    self->Finished();
                }
            });
    }
    void Loop(V a, V b)
    {
        Apply(a);
        Leg(b,
            [self = engine::Ref<Self>(this), a, b]
            {
                if (self)
                {
                    self->Loop(a, b);
                }
            });
    }
    void Repeatedly(V a, V b)
    {
        Apply(a);
        Leg(b,
            [self = engine::Ref<Self>(this), a]
            {
                if (self)
                {
                    self->Leg(a, {});
                }
            });
    }
    void PingPong(V a, V b)
    {
        Leg(b,
            [self = engine::Ref<Self>(this), a, b]
            {
                if (self)
                {
                    self->PingPong(b, a);
                }
            });
    }
    void Leg(V target, std::function<void()> done)
    {
        engine::Tween tween = Animate(target, duration);
        tween.SetEase(ease).SetTarget(GetNode());
        if (done)
        {
            tween.OnComplete(std::move(done));
        }
    }
};
