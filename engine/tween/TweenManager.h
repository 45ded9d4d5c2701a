#pragma once

#include "engine/Engine.h"
#include "engine/tween/TweenState.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine
{

class Node;

/// The engine's tweens: steps every running tween once per frame at Stage::Tweens, on game or real
/// time. Callbacks may start, kill or complete tweens while the manager steps; a tween started
/// during a frame takes its first step in the next frame. A tween whose target node is destroyed
/// stops silently, without its callbacks. Game code starts tweens through Tween and Sequence.
class TweenManager final : public EngineService
{
  public:
    explicit TweenManager(Engine &engine);
    TweenManager(const TweenManager &) = delete;
    TweenManager &operator=(const TweenManager &) = delete;
    ~TweenManager() override;

    /// The current engine's tween manager.
    static TweenManager &Get();

    /// Kills the tweens with that id, completing them first when `complete`. Returns how many.
    int Kill(std::string_view id, bool complete = false);
    int Kill(std::int64_t id, bool complete = false);
    /// Kills the tweens that animate `target`.
    int KillTarget(const Node &target, bool complete = false);
    int KillAll(bool complete = false);
    /// Sends every running tween to its end: each takes its end value and finishes, its completion
    /// callback included, once. Tweens that those callbacks start keep running. A tween that loops
    /// forever ends at the end of its current leg. Returns how many were completed.
    int CompleteAll();
    bool IsTweening(std::string_view id) const;
    bool IsTweening(std::int64_t id) const;
    bool IsTweening(const Node &target) const;
    /// Tweens stepped by the manager (not the children of sequences) that have not ended.
    std::size_t ActiveCount() const;

    /// Steps every tween by its frame time; the engine calls it once per frame.
    void Step();

    // The record interface behind the Tween and Sequence handles.
    TweenState &Create(TweenProperty property);
    TweenState *Find(std::uint64_t key) const;
    void Kill(TweenState &tween, bool complete);
    void Complete(TweenState &tween);
    /// Puts `child` under `sequence` to start `at` seconds into each of its legs; false (and a warning)
    /// when the child has started, belongs to a sequence already or is the sequence.
    bool AddToSequence(TweenState &sequence, TweenState &child, float at);
    void AddCallbackToSequence(TweenState &sequence, float at, std::function<void()> callback);
    /// Delay plus every leg; one leg for a tween that loops forever.
    static float FullDuration(const TweenState &tween);

  private:
    void Advance(TweenState &tween, float dt);
    /// Moves `tween` to `time` seconds after its delay, firing its callbacks on the way. False once
    /// the tween has ended or was killed.
    bool Goto(TweenState &tween, double time);
    void Begin(TweenState &tween);
    void CaptureStart(TweenState &tween);
    void ApplyLeg(TweenState &tween, int leg, float legTime);
    void ApplyLegEnd(TweenState &tween, int leg);
    void WriteValues(TweenState &tween, const TweenState::Values &values);
    void DriveSequence(TweenState &sequence, double time);
    void RewindChildren(TweenState &sequence);
    void Finish(TweenState &tween);
    void MarkKilled(TweenState &tween);
    bool HasEnded(const TweenState &tween) const
    {
        return tween.finished || tween.killed;
    }
    bool TargetLost(TweenState &tween);
    template <class Match> int KillMatching(Match match, bool complete);
    void Compact();

    Engine &m_engine;
    Engine::StageId m_stage = 0;
    std::vector<std::unique_ptr<TweenState>> m_tweens;
    std::unordered_map<std::uint64_t, TweenState *> m_byKey;
    std::uint64_t m_nextKey = 1;
    int m_depth = 0; // > 0 while stepping or completing: records must stay in place
};

} // namespace engine
