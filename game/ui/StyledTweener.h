#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"
#include "ui/UITweener.h"

#include <functional>
#include <utility>

/// A tweener between two ends of type E, played in the four styles as legs of `duration` with `ease`.
/// Subclasses say how to jump to an end and how to animate one leg towards it.
template <class E> class StyledTweener : public UITweener
{
  public:
    E from{};
    E to{};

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

  protected:
    /// Whether an end can still be played to (a referenced node may have gone meanwhile).
    virtual bool Valid(const E & /*end*/) const
    {
        return true;
    }
    /// Puts the property at `end` at once.
    virtual void Apply(E end) = 0;
    /// Animates the property towards `target` over one leg; `done` (may be empty) runs when it ends.
    virtual void Leg(E target, std::function<void()> done) = 0;

  private:
    using Self = StyledTweener<E>;

    void PlayStyle(const E &a, const E &b)
    {
        if (!Valid(a) || !Valid(b))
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
    void Once(const E &a, const E &b)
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
    void Loop(const E &a, const E &b)
    {
        Apply(a);
        Leg(b,
            [self = engine::Ref<Self>(this), a, b]
            {
                if (self && self->Valid(a) && self->Valid(b))
                {
                    self->Loop(a, b);
                }
            });
    }
    void Repeatedly(const E &a, const E &b)
    {
        Apply(a);
        Leg(b,
            [self = engine::Ref<Self>(this), a]
            {
                if (self && self->Valid(a))
                {
                    self->Leg(a, {});
                }
            });
    }
    void PingPong(const E &a, const E &b)
    {
        Leg(b,
            [self = engine::Ref<Self>(this), a, b]
            {
                if (self && self->Valid(a) && self->Valid(b))
                {
                    self->PingPong(b, a);
                }
            });
    }
};
