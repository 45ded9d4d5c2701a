/*
 * Builds a timeline as one record in TweenManager. The builder methods look the record up through
 * State(), change its item list or its duration, and return the handle for chaining. The duration
 * doubles as the cursor where the next appended item goes. On an absent handle these calls change
 * nothing.
 */
#include "engine/tween/Sequence.h"

#include "engine/tween/TweenManager.h"

namespace engine
{

Sequence Sequence::Create()
{
    return Sequence(TweenManager::Get().Create(TweenProperty::Sequence).key);
}

Sequence &Sequence::Append(const Tween &tween)
{
    TweenState *state = State();
    TweenState *child = tween.State();
    if (state != nullptr && child != nullptr)
    {
        // Read first, because AddToSequence raises the duration. With 1 second so far, a child
        // with a 0.5 delay starts at 1.5, while a later Join still counts from 1.0.
        const float at = state->duration;
        if (TweenManager::Get().AddToSequence(*state, *child, at))
        {
            state->lastAppendAt = at;
        }
    }
    return *this;
}

Sequence &Sequence::Join(const Tween &tween)
{
    TweenState *state = State();
    TweenState *child = tween.State();
    if (state != nullptr && child != nullptr)
    {
        TweenManager::Get().AddToSequence(*state, *child, state->lastAppendAt);
    }
    return *this;
}

Sequence &Sequence::Insert(float at, const Tween &tween)
{
    TweenState *state = State();
    TweenState *child = tween.State();
    if (state != nullptr && child != nullptr)
    {
        TweenManager::Get().AddToSequence(*state, *child, at > 0.0f ? at : 0.0f);
    }
    return *this;
}

Sequence &Sequence::AppendInterval(float seconds)
{
    if (TweenState *state = State(); state != nullptr && seconds > 0.0f)
    {
        // Moves the cursor but not lastAppendAt, so a Join after an interval still starts with the
        // last appended tween.
        state->duration += seconds;
    }
    return *this;
}

Sequence &Sequence::AppendCallback(std::function<void()> callback)
{
    if (TweenState *state = State())
    {
        TweenManager::Get().AddCallbackToSequence(*state, state->duration, std::move(callback));
    }
    return *this;
}

Sequence &Sequence::InsertCallback(float at, std::function<void()> callback)
{
    if (TweenState *state = State())
    {
        TweenManager::Get().AddCallbackToSequence(*state, at > 0.0f ? at : 0.0f, std::move(callback));
    }
    return *this;
}

float Sequence::Duration() const
{
    TweenState *state = State();
    return state != nullptr ? state->duration : 0.0f;
}

} // namespace engine
