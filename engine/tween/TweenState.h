#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/tween/Ease.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine
{

/// How a looping tween begins its next leg: from the start again, or back the way it came.
enum class LoopType
{
    Restart,
    Yoyo,
};

/// How a rotation tween treats angles: as plain numbers (a difference of 360 is a full turn), or
/// turning the shortest way to the end angles.
enum class RotateMode
{
    Beyond360,
    Shortest,
};

/// What a tween animates.
enum class TweenProperty
{
    Position,
    LocalPosition,
    LocalEulerAngles,
    LocalEulerZ,
    LocalScale,
    SizeDelta,
    AnchoredPosition,
    Float,
    Sequence,
};

/// The record of one tween inside the TweenManager. Game code reaches it through Tween and Sequence handles.
struct TweenState
{
    using Values = std::array<float, 3>;

    struct SequenceItem
    {
        float at = 0.0f;
        std::uint64_t child = 0;        // a tween driven by the sequence, or 0 for a callback
        std::function<void()> callback; // fired once per leg when the sequence passes `at`
        bool fired = false;
    };

    std::uint64_t key = 0;
    TweenProperty property = TweenProperty::Float;
    Ref<Node> target;
    bool hasTarget = false;
    Values from{};
    Values to{};
    bool fromSet = false;
    RotateMode rotateMode = RotateMode::Beyond360;
    std::function<float()> getter;
    std::function<void(float)> setter;

    float duration = 0.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    int loops = 1; // -1: forever
    LoopType loopType = LoopType::Restart;
    bool realTime = false;
    bool paused = false;
    std::string stringId;
    std::optional<std::int64_t> numberId;

    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onStepComplete;
    std::function<void()> onComplete;

    // Progress.
    float delayElapsed = 0.0f;
    double elapsed = 0.0; // since the end of the delay, over all legs
    int completedLoops = 0;
    bool started = false;
    bool finished = false; // reached its end (a sequence's child may be rewound for the next leg)
    bool killed = false;   // dropped at the manager's next clean-up
    std::uint64_t createdFrame = 0;

    // Sequences.
    std::uint64_t owner = 0; // the sequence that drives this tween, 0 when the manager steps it
    std::vector<SequenceItem> items;
    float lastAppendAt = 0.0f;

    bool IsInfinite() const
    {
        return loops < 0;
    }
};

} // namespace engine
