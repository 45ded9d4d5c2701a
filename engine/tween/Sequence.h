#pragma once

#include "engine/tween/Tween.h"

#include <functional>

namespace engine
{

/// A timeline of tweens and callbacks played as one tween: appended items play one after another,
/// joined items with the one appended last, inserted items at a set time. A tween belongs to one
/// sequence, joins it before it starts, and is then stepped by the sequence only.
class Sequence final : public TweenOptions<Sequence>
{
  public:
    Sequence() = default;
    static Sequence Create();

    Sequence &Append(const Tween &tween);
    /// Starts `tween` together with the item appended last.
    Sequence &Join(const Tween &tween);
    Sequence &Insert(float at, const Tween &tween);
    Sequence &AppendInterval(float seconds);
    Sequence &AppendCallback(std::function<void()> callback);
    Sequence &InsertCallback(float at, std::function<void()> callback);
    /// Seconds of one leg (the delay not included).
    float Duration() const;

  private:
    explicit Sequence(std::uint64_t key) : TweenOptions(key)
    {
    }
};

} // namespace engine
