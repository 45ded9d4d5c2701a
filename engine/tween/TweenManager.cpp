/*
 * Owns the tween records and moves them. Each frame Step walks the records without an owner:
 * Advance uses up the delay, Goto turns time into legs and fires callbacks, and ApplyLeg or
 * ApplyLegEnd writes the value. For a sequence these two call DriveSequence, which sends the
 * children through the same Goto with their own local time. Ending a tween only marks its record;
 * Compact frees the killed ones, and only while m_depth is 0, because callbacks may call back into
 * the manager. That is also why HasEnded is tested so often between steps.
 */
#include "engine/tween/TweenManager.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine
{

namespace
{

/// Keeps the manager's records in place while callbacks run.
class DepthGuard
{
  public:
    explicit DepthGuard(int &depth) : m_depth(depth)
    {
        // A count and not a flag: a callback run by Step may call Complete, which opens a second
        // guard inside the first.
        ++m_depth;
    }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
    ~DepthGuard()
    {
        --m_depth;
    }

  private:
    int &m_depth;
};

void Call(const std::function<void()> &callback)
{
    if (callback)
    {
        auto copy = callback; // the callback may replace itself
        copy();
    }
}

// Returns an end angle at most 180 degrees from the start that differs from `to` by full turns
// only. From 350 to 10 the difference is -340, which becomes 20, so the end is 370 and the node
// turns 20 degrees forward.
float ShortestEnd(float from, float to)
{
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f)
    {
        delta -= 360.0f;
    }
    else if (delta < -180.0f)
    {
        delta += 360.0f;
    }
    return from + delta;
}

} // namespace

TweenManager::TweenManager(Engine &engine) : m_engine(engine)
{
    m_stage = m_engine.AddStage(Stage::Tweens, [this] { Step(); });
}

TweenManager::~TweenManager()
{
    // The stage callback holds `this`, so it has to go before the manager does.
    m_engine.RemoveStage(m_stage);
}

TweenManager &TweenManager::Get()
{
    return Engine::Get().GetService<TweenManager>();
}

TweenState &TweenManager::Create(TweenProperty property)
{
    auto tween = std::make_unique<TweenState>();
    // Keys start at 1, so 0 can stand for no tween, no owner or a callback item.
    tween->key = m_nextKey++;
    tween->property = property;
    tween->createdFrame = m_engine.GetTimeState().frameCount;
    // The record lives on the heap, so this reference and the pointer in m_byKey stay valid when
    // the vector grows or shifts.
    TweenState &ref = *tween;
    m_byKey.emplace(ref.key, &ref);
    m_tweens.push_back(std::move(tween));
    return ref;
}

TweenState *TweenManager::Find(std::uint64_t key) const
{
    const auto it = m_byKey.find(key);
    return it != m_byKey.end() ? it->second : nullptr;
}

float TweenManager::FullDuration(const TweenState &tween)
{
    // A delay of 0.5, a duration of 2 and 3 loops give 6.5; with loops at -1 the result is 2.5.
    return tween.delay + tween.duration * static_cast<float>(std::max(tween.loops, 1));
}

void TweenManager::Step()
{
    {
        DepthGuard guard(m_depth);
        const TimeState &time = m_engine.GetTimeState();
        const std::uint64_t frame = time.frameCount;
        // Tweens started by callbacks during this loop are appended and wait for the next frame.
        const std::size_t count = m_tweens.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            TweenState &tween = *m_tweens[i];
            // Children are left to their sequence. The frame test holds back tweens created
            // earlier in this same frame, before the loop began.
            if (tween.owner != 0 || HasEnded(tween) || tween.createdFrame == frame)
            {
                continue;
            }
            Advance(tween, tween.realTime ? time.unscaledDeltaTime : time.deltaTime);
        }
    }
    // Has to come after the guard's scope, since Compact returns at once while the depth is above
    // 0.
    Compact();
}

void TweenManager::Advance(TweenState &tween, float dt)
{
    if (tween.paused || TargetLost(tween))
    {
        return;
    }
    if (tween.delayElapsed < tween.delay)
    {
        tween.delayElapsed += dt;
        if (tween.delayElapsed < tween.delay)
        {
            return;
        }
        // What is left after the delay goes into the tween: with a delay of 0.5, 0.45 already
        // waited and a step of 0.1, it starts 0.05 seconds in.
        dt = tween.delayElapsed - tween.delay;
        tween.delayElapsed = tween.delay;
    }
    Goto(tween, tween.elapsed + dt);
}

// Marks the tween as well as testing it. Advance, DriveSequence and Complete run this before the
// tween can begin, because CaptureStart relies on the node being there.
bool TweenManager::TargetLost(TweenState &tween)
{
    if (tween.hasTarget && !tween.target)
    {
        MarkKilled(tween);
        return true;
    }
    return false;
}

void TweenManager::Begin(TweenState &tween)
{
    // Set before onStart runs, so a Complete called from that callback does not begin the tween
    // again.
    tween.started = true;
    CaptureStart(tween);
    Call(tween.onStart);
}

// The time is absolute, counted from the end of the delay. A long frame passes through each leg it
// covers: with legs of 1 second, 3 loops and a time of 2.5, legs 0 and 1 get their end value and
// onStepComplete, then leg 2 is set at 0.5.
bool TweenManager::Goto(TweenState &tween, double time)
{
    if (!tween.started)
    {
        Begin(tween);
        if (HasEnded(tween))
        {
            return false;
        }
    }
    if (tween.duration <= 0.0f)
    {
        // Legs without length cannot be counted by time; one that loops forever would never leave
        // the loop below. So the last leg's end is applied at once. With 2 Yoyo loops that is leg
        // 1, which ends on the start value.
        const int legs = std::max(tween.loops, 1);
        ApplyLegEnd(tween, legs - 1);
        tween.completedLoops = legs;
        Call(tween.onUpdate);
        if (!HasEnded(tween))
        {
            Finish(tween);
        }
        return false;
    }
    const double legLength = tween.duration;
    const double total =
        tween.IsInfinite() ? std::numeric_limits<double>::infinity() : legLength * static_cast<double>(tween.loops);
    time = std::min(time, total);
    while (time >= legLength * (tween.completedLoops + 1))
    {
        const int leg = tween.completedLoops;
        ApplyLegEnd(tween, leg);
        tween.completedLoops++;
        if (!tween.IsInfinite() && tween.completedLoops >= tween.loops)
        {
            tween.elapsed = total;
            Call(tween.onUpdate);
            if (!HasEnded(tween))
            {
                Finish(tween);
            }
            return false;
        }
        if (tween.property == TweenProperty::Sequence)
        {
            // The next leg replays children and callbacks, so they are reset before the remaining
            // time is applied to it.
            RewindChildren(tween);
        }
        Call(tween.onStepComplete);
        if (HasEnded(tween))
        {
            return false;
        }
    }
    tween.elapsed = time;
    const double legTime = time - legLength * tween.completedLoops;
    ApplyLeg(tween, tween.completedLoops, static_cast<float>(legTime));
    if (HasEnded(tween))
    {
        return false;
    }
    Call(tween.onUpdate);
    return !HasEnded(tween);
}

void TweenManager::CaptureStart(TweenState &tween)
{
    if (tween.property == TweenProperty::Sequence)
    {
        return;
    }
    if (!tween.fromSet)
    {
        Node *node = tween.target.Get();
        TweenState::Values &v = tween.from;
        auto put3 = [&v](Vec3 p) { v = {p.x, p.y, p.z}; };
        auto put2 = [&v](Vec2 p) { v = {p.x, p.y, 0.0f}; };
        switch (tween.property)
        {
        case TweenProperty::Position:
            put3(node->GetPosition());
            break;
        case TweenProperty::LocalPosition:
            put3(node->GetLocalPosition());
            break;
        case TweenProperty::LocalEulerAngles:
            put3(node->GetLocalEulerAngles());
            break;
        case TweenProperty::LocalEulerZ:
            v = {node->GetLocalEulerAngles().z, 0.0f, 0.0f};
            break;
        case TweenProperty::LocalScale:
            put3(node->GetLocalScale());
            break;
        case TweenProperty::SizeDelta:
            put2(node->GetSizeDelta());
            break;
        case TweenProperty::AnchoredPosition:
            put2(node->GetAnchoredPosition());
            break;
        case TweenProperty::Float:
            v = {tween.getter ? tween.getter() : 0.0f, 0.0f, 0.0f};
            break;
        case TweenProperty::Sequence:
            break;
        }
        // A sequence leg replays from the same start.
        tween.fromSet = true;
    }
    // Changes the stored end value itself. A replay may do this again without harm: from 350, an
    // end of 370 is still 20 degrees away.
    if (tween.rotateMode == RotateMode::Shortest &&
        (tween.property == TweenProperty::LocalEulerAngles || tween.property == TweenProperty::LocalEulerZ))
    {
        for (std::size_t i = 0; i < tween.to.size(); ++i)
        {
            tween.to[i] = ShortestEnd(tween.from[i], tween.to[i]);
        }
    }
}

void TweenManager::ApplyLeg(TweenState &tween, int leg, float legTime)
{
    if (tween.property == TweenProperty::Sequence)
    {
        DriveSequence(tween, legTime);
        return;
    }
    const float progress = legTime / tween.duration;
    // Odd legs of a Yoyo run the curve in reverse: a quarter into leg 1, the ease is taken at
    // 0.75.
    const bool backwards = tween.loopType == LoopType::Yoyo && leg % 2 == 1;
    const float eased = EvaluateEase(tween.ease, backwards ? 1.0f - progress : progress);
    TweenState::Values values;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        values[i] = tween.from[i] + (tween.to[i] - tween.from[i]) * eased;
    }
    WriteValues(tween, values);
}

void TweenManager::ApplyLegEnd(TweenState &tween, int leg)
{
    if (tween.property == TweenProperty::Sequence)
    {
        DriveSequence(tween, tween.duration);
        return;
    }
    const bool backwards = tween.loopType == LoopType::Yoyo && leg % 2 == 1;
    // Uses the stored value and not the ease formula, so a leg ends without a rounding offset.
    WriteValues(tween, backwards ? tween.from : tween.to);
}

void TweenManager::WriteValues(TweenState &tween, const TweenState::Values &v)
{
    if (tween.property == TweenProperty::Float)
    {
        if (tween.setter)
        {
            tween.setter(v[0]);
        }
        return;
    }
    Node *node = tween.target.Get();
    // A callback such as onStart may have destroyed the node after TargetLost was tested.
    if (node == nullptr)
    {
        MarkKilled(tween);
        return;
    }
    switch (tween.property)
    {
    case TweenProperty::Position:
        node->SetPosition({v[0], v[1], v[2]});
        break;
    case TweenProperty::LocalPosition:
        node->SetLocalPosition({v[0], v[1], v[2]});
        break;
    case TweenProperty::LocalEulerAngles:
        node->SetLocalEulerAngles({v[0], v[1], v[2]});
        break;
    case TweenProperty::LocalEulerZ:
    {
        Vec3 euler = node->GetLocalEulerAngles();
        euler.z = v[0];
        node->SetLocalEulerAngles(euler);
        break;
    }
    case TweenProperty::LocalScale:
        node->SetLocalScale({v[0], v[1], v[2]});
        break;
    case TweenProperty::SizeDelta:
        node->SetSizeDelta({v[0], v[1]});
        break;
    case TweenProperty::AnchoredPosition:
        node->SetAnchoredPosition({v[0], v[1]});
        break;
    case TweenProperty::Float:
    case TweenProperty::Sequence:
        break;
    }
}

// Visits items in the order they were added, not by time, and gives each child the time since its
// own place: at 2 seconds, a child placed at 1.5 is sent to 0.5. A finished child is passed over
// until RewindChildren clears its flags.
void TweenManager::DriveSequence(TweenState &sequence, double time)
{
    // Index-based: a callback may add to the sequence.
    for (std::size_t i = 0; i < sequence.items.size(); ++i)
    {
        const float at = sequence.items[i].at;
        if (time < at)
        {
            continue;
        }
        if (const std::uint64_t childKey = sequence.items[i].child; childKey != 0)
        {
            TweenState *child = Find(childKey);
            if (child == nullptr || HasEnded(*child) || TargetLost(*child))
            {
                continue;
            }
            Goto(*child, time - at);
        }
        else if (!sequence.items[i].fired)
        {
            // Set before the call, so a callback that drives the sequence again, for example
            // through Complete, does not fire twice. Call runs a copy, which also covers a
            // callback that makes the item list grow.
            sequence.items[i].fired = true;
            Call(sequence.items[i].callback);
        }
        if (HasEnded(sequence))
        {
            return;
        }
    }
}

// Clearing started makes onStart run again in the next leg, while fromSet keeps the first start
// value. The delay needs no reset, since AddToSequence has moved it into the item's place. Killed
// children stay out.
void TweenManager::RewindChildren(TweenState &sequence)
{
    for (auto &item : sequence.items)
    {
        item.fired = false;
        TweenState *child = item.child != 0 ? Find(item.child) : nullptr;
        if (child != nullptr && !child->killed)
        {
            child->started = false;
            child->finished = false;
            child->elapsed = 0.0;
            child->completedLoops = 0;
            if (child->property == TweenProperty::Sequence)
            {
                RewindChildren(*child);
            }
        }
    }
}

// A child is only marked finished, since its sequence may replay it; a top-level tween is also
// killed so that Compact frees it. Both happen before onComplete, so inside that callback the
// handle is already absent.
void TweenManager::Finish(TweenState &tween)
{
    tween.finished = true;
    if (tween.owner == 0)
    {
        MarkKilled(tween);
    }
    Call(tween.onComplete);
}

// Goes down through nested sequences, so that children do not outlive the sequence that steps
// them. A child killed and freed earlier is simply not found.
void TweenManager::MarkKilled(TweenState &tween)
{
    tween.killed = true;
    for (const auto &item : tween.items)
    {
        if (TweenState *child = item.child != 0 ? Find(item.child) : nullptr)
        {
            MarkKilled(*child);
        }
    }
}

// Does not call Compact, so Kill can still use the record afterwards.
void TweenManager::Complete(TweenState &tween)
{
    if (HasEnded(tween) || TargetLost(tween))
    {
        return;
    }
    DepthGuard guard(m_depth);
    if (!tween.started)
    {
        Begin(tween);
        if (HasEnded(tween))
        {
            return;
        }
    }
    // A tween that loops forever has no final time to give Goto, so it takes the end of its
    // current leg and finishes there.
    if (tween.IsInfinite() || tween.duration <= 0.0f)
    {
        ApplyLegEnd(tween, tween.completedLoops);
        if (HasEnded(tween))
        {
            return;
        }
        Call(tween.onUpdate);
        if (!HasEnded(tween))
        {
            Finish(tween);
        }
        return;
    }
    // Goto runs through the legs still left, so their onStepComplete calls happen too.
    Goto(tween, static_cast<double>(tween.duration) * tween.loops);
}

void TweenManager::Kill(TweenState &tween, bool complete)
{
    if (complete)
    {
        Complete(tween);
    }
    // Needed even after Complete, which leaves a sequence's child finished but open to replay.
    MarkKilled(tween);
    if (m_depth == 0)
    {
        Compact();
    }
}

// Collects keys first, because completion callbacks may add to m_tweens during the work; tweens
// they start are not on the list and live on. Children are not matched themselves and end with
// their sequence through MarkKilled.
template <class Match> int TweenManager::KillMatching(Match match, bool complete)
{
    std::vector<std::uint64_t> keys;
    for (const auto &tween : m_tweens)
    {
        if (tween->owner == 0 && !HasEnded(*tween) && match(*tween))
        {
            keys.push_back(tween->key);
        }
    }
    int killed = 0;
    {
        DepthGuard guard(m_depth);
        for (const std::uint64_t key : keys)
        {
            // An earlier completion callback may have ended this one already.
            TweenState *tween = Find(key);
            if (tween == nullptr || HasEnded(*tween))
            {
                continue;
            }
            if (complete)
            {
                Complete(*tween);
            }
            MarkKilled(*tween);
            ++killed;
        }
    }
    if (m_depth == 0)
    {
        Compact();
    }
    return killed;
}

int TweenManager::Kill(std::string_view id, bool complete)
{
    // An empty id matches nothing, so tweens without a string id are not swept up.
    return KillMatching([id](const TweenState &t) { return !t.stringId.empty() && t.stringId == id; }, complete);
}

int TweenManager::Kill(std::int64_t id, bool complete)
{
    return KillMatching([id](const TweenState &t) { return t.numberId == id; }, complete);
}

int TweenManager::KillTarget(const Node &target, bool complete)
{
    const ObjectId id = target.Id();
    return KillMatching([id](const TweenState &t) { return t.hasTarget && t.target.Id() == id; }, complete);
}

int TweenManager::KillAll(bool complete)
{
    return KillMatching([](const TweenState &) { return true; }, complete);
}

int TweenManager::CompleteAll()
{
    std::vector<std::uint64_t> keys;
    for (const auto &tween : m_tweens)
    {
        if (tween->owner == 0 && !HasEnded(*tween))
        {
            keys.push_back(tween->key);
        }
    }
    int completed = 0;
    {
        DepthGuard guard(m_depth);
        for (const std::uint64_t key : keys)
        {
            TweenState *tween = Find(key);
            // TargetLost is asked here too, so that a tween whose node is gone is not counted as
            // completed.
            if (tween != nullptr && !HasEnded(*tween) && !TargetLost(*tween))
            {
                Complete(*tween);
                ++completed;
            }
        }
    }
    if (m_depth == 0)
    {
        Compact();
    }
    return completed;
}

bool TweenManager::IsTweening(std::string_view id) const
{
    return std::any_of(m_tweens.begin(), m_tweens.end(),
                       [&](const auto &t)
                       { return t->owner == 0 && !HasEnded(*t) && !t->stringId.empty() && t->stringId == id; });
}

bool TweenManager::IsTweening(std::int64_t id) const
{
    return std::any_of(m_tweens.begin(), m_tweens.end(),
                       [&](const auto &t) { return t->owner == 0 && !HasEnded(*t) && t->numberId == id; });
}

bool TweenManager::IsTweening(const Node &target) const
{
    const ObjectId id = target.Id();
    return std::any_of(m_tweens.begin(), m_tweens.end(),
                       [&](const auto &t)
                       { return t->owner == 0 && !HasEnded(*t) && t->hasTarget && t->target.Id() == id && t->target; });
}

std::size_t TweenManager::ActiveCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_tweens.begin(), m_tweens.end(),
                      [&](const auto &t) { return t->owner == 0 && !HasEnded(*t) && (!t->hasTarget || t->target); }));
}

bool TweenManager::AddToSequence(TweenState &sequence, TweenState &child, float at)
{
    if (&sequence == &child || child.owner != 0 || child.started || HasEnded(child) || HasEnded(sequence))
    {
        Log::Warning("a tween joins a sequence only once, before it starts");
        return false;
    }
    child.owner = sequence.key;
    // The child's delay becomes part of its place; a child loops a set number of times.
    at += child.delay;
    // Cleared before FullDuration is called below, or the delay would count twice.
    child.delay = 0.0f;
    child.delayElapsed = 0.0f;
    if (child.IsInfinite())
    {
        child.loops = 1;
    }
    sequence.items.push_back({at, child.key, {}, false});
    // Placed at 1 with a delay of 0.5 and 2 seconds of play, the child starts at 1.5 and the
    // sequence lasts at least 3.5. The length is taken now, so the child's delay and loops have to
    // be set before it joins.
    sequence.duration = std::max(sequence.duration, at + FullDuration(child));
    return true;
}

void TweenManager::AddCallbackToSequence(TweenState &sequence, float at, std::function<void()> callback)
{
    sequence.items.push_back({at, 0, std::move(callback), false});
    // A callback beyond the current end lengthens the sequence, so that its time is reached.
    sequence.duration = std::max(sequence.duration, at);
}

void TweenManager::Compact()
{
    if (m_depth != 0)
    {
        return;
    }
    std::erase_if(m_tweens,
                  [this](const std::unique_ptr<TweenState> &tween)
                  {
                      // A finished child is kept, as its sequence may rewind it. The map entry
                      // goes together with the record, or Find would return a dangling pointer.
                      if (tween->killed)
                      {
                          m_byKey.erase(tween->key);
                          return true;
                      }
                      return false;
                  });
}

} // namespace engine
