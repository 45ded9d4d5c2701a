#pragma once

#include "engine/Component.h"
#include "engine/tween/Ease.h"
#include "ui/TweenStyle.h"

#include <functional>

using TweenCompleteHandle = std::function<void()>;
using TweenDelayFinishedHandle = std::function<void()>;

/// The base of the tweeners: components that animate one property of their own node from `from` to
/// `to`, forwards or backwards, in one of the four styles, over the engine's tweening library.
/// Every play request first sends every tween running anywhere in the game to its end, then starts
/// this tweener's animation `delay` seconds later.
class UITweener : public engine::Component
{
  public:
    TweenStyle style = TweenStyle::Once;
    engine::Ease ease = engine::Ease::OutQuad;
    /// Seconds between a play request and the start of the animation.
    float delay = 0.0f;
    /// Seconds of one leg.
    float duration = 1.0f;
    /// Plays forwards by itself before the first frame.
    bool IsStartRun = false;
    /// Called when a `Once` play ends.
    TweenCompleteHandle onFinished;
    bool isEditorDisabled = false;
    TweenDelayFinishedHandle onDelayFinished;

    virtual void OnAwake();
    virtual void OnStart();
    virtual void Play(bool IsForward);
    virtual void PlayForward();
    virtual void PlayForwardDelay();
    virtual void PlayReverse();
    virtual void PlayReverseDelay();
    /// `from` takes the property's current value.
    virtual void StartValue();
    /// `to` takes the property's current value.
    virtual void EndValue();
    virtual void SetAlpha(float startalpha, float alpha, float animTime, TweenStyle tweenStyle);
    /// Both ends take the property's current value.
    void Reset();

    /// Fields: "style" ("Once", "Loop", "Repeatedly", "PingPong"), "ease" (a curve name), "delay",
    /// "duration", "IsStartRun".
    void Deserialize(engine::TemplateReader &reader) override;

  protected:
    void Awake() override;
    void Start() override;
    /// Calls onFinished (a copy: it may replace itself).
    void Finished();

  private:
    void Schedule(bool forward);
};
