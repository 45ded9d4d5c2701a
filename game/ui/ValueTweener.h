#pragma once

#include "engine/tween/Tween.h"
#include "ui/StyledTweener.h"

#include <functional>
#include <utility>

/// A tweener of one value of type V of its node. Each leg is a fresh tween tied to the node, so the
/// animation dies with it.
template <class V> class ValueTweener : public StyledTweener<V>
{
  public:
    void StartValue() override
    {
        this->from = Current();
    }
    void EndValue() override
    {
        this->to = Current();
    }

  protected:
    virtual V Current() const = 0;
    /// A tween from the property's value at its start to `target` over `seconds`.
    virtual engine::Tween Animate(V target, float seconds) = 0;

    void Leg(V target, std::function<void()> done) override
    {
        engine::Tween tween = Animate(target, this->duration);
        tween.SetEase(this->ease).SetTarget(this->GetNode());
        if (done)
        {
            tween.OnComplete(std::move(done));
        }
    }
};
