#pragma once

#include "engine/tween/TweenState.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace engine
{

class Node;

/// A handle to a tween or sequence of the current engine's TweenManager. It answers absent once the
/// tween has ended or was killed; every call on an absent handle does nothing.
class TweenHandle
{
  public:
    TweenHandle() = default;

    /// Running, waiting out its delay or paused: not yet ended or killed.
    bool IsActive() const;
    bool IsPlaying() const;
    explicit operator bool() const
    {
        return IsActive();
    }
    /// Stops the tween where it is; with `complete` it first jumps to its end (callbacks included).
    void Kill(bool complete = false) const;
    /// Jumps to the end value and finishes, calling the completion callback.
    void Complete() const;
    void Pause() const;
    void Play() const;
    /// Seconds played since the end of the delay, over all legs.
    float Elapsed() const;
    int CompletedLoops() const;
    std::uint64_t Key() const
    {
        return m_key;
    }

  protected:
    explicit TweenHandle(std::uint64_t key) : m_key(key)
    {
    }
    /// The record while the tween is active, else null.
    TweenState *State() const;
    void SetTargetNode(TweenState &state, Node &node) const;

    std::uint64_t m_key = 0;
};

/// The settings shared by tweens and sequences, each returning the handle for chaining.
template <class Self> class TweenOptions : public TweenHandle
{
  public:
    using Callback = std::function<void()>;

    /// The curve of every leg; the default is OutQuad. Sequences ignore it.
    Self &SetEase(Ease ease)
    {
        return Set([ease](TweenState &s) { s.ease = ease; });
    }
    /// Seconds (of the tween's time) before it starts; has no effect once it has started.
    Self &SetDelay(float seconds)
    {
        return Set(
            [seconds](TweenState &s)
            {
                if (!s.started)
                {
                    s.delay = seconds > 0.0f ? seconds : 0.0f;
                }
            });
    }
    Self &SetId(std::string id)
    {
        return Set([&id](TweenState &s) { s.stringId = std::move(id); });
    }
    Self &SetId(std::int64_t id)
    {
        return Set([id](TweenState &s) { s.numberId = id; });
    }
    /// Plays `loops` legs (-1: forever). Restart begins each leg from the start; Yoyo goes back and
    /// forth. A sequence always restarts.
    Self &SetLoops(int loops, LoopType type = LoopType::Restart)
    {
        return Set(
            [loops, type](TweenState &s)
            {
                s.loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
                s.loopType = s.property == TweenProperty::Sequence ? LoopType::Restart : type;
            });
    }
    /// Runs on real (unscaled) time instead of game time.
    Self &SetRealTime(bool realTime = true)
    {
        return Set([realTime](TweenState &s) { s.realTime = realTime; });
    }
    /// Ties the tween to `node`: it stops silently when the node is destroyed and KillTarget finds it.
    Self &SetTarget(Node &node)
    {
        return Set([this, &node](TweenState &s) { SetTargetNode(s, node); });
    }
    /// Called once when the tween starts, after its delay.
    Self &OnStart(Callback callback)
    {
        return Set([&callback](TweenState &s) { s.onStart = std::move(callback); });
    }
    /// Called after every step that moved the tween.
    Self &OnUpdate(Callback callback)
    {
        return Set([&callback](TweenState &s) { s.onUpdate = std::move(callback); });
    }
    /// Called at the end of every leg but the last.
    Self &OnStepComplete(Callback callback)
    {
        return Set([&callback](TweenState &s) { s.onStepComplete = std::move(callback); });
    }
    /// Called once when the tween reaches its end (also through Complete and CompleteAll).
    Self &OnComplete(Callback callback)
    {
        return Set([&callback](TweenState &s) { s.onComplete = std::move(callback); });
    }

  protected:
    using TweenHandle::TweenHandle;

  private:
    template <class F> Self &Set(F &&apply)
    {
        if (TweenState *state = State())
        {
            apply(*state);
        }
        return static_cast<Self &>(*this);
    }
};

} // namespace engine
