/*
 * Reaches a tween by its key: the methods ask State() for the record on each call and keep no
 * pointer, since the manager frees killed records. Keys only count up, so an old handle does not
 * reach a newer tween.
 */
#include "engine/tween/TweenHandle.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/TweenManager.h"

namespace engine
{

TweenState *TweenHandle::State() const
{
    if (m_key == 0 || !Engine::Exists())
    {
        return nullptr;
    }
    TweenManager *manager = Engine::Get().FindService<TweenManager>();
    TweenState *state = manager != nullptr ? manager->Find(m_key) : nullptr;
    // A record can be killed or finished and still be stored until Compact runs, so finding it is
    // not enough.
    return state != nullptr && !state->killed && !state->finished ? state : nullptr;
}

void TweenHandle::SetTargetNode(TweenState &state, Node &node) const
{
    state.target = Ref<Node>(node);
    state.hasTarget = true;
}

bool TweenHandle::IsActive() const
{
    TweenState *state = State();
    // A destroyed target counts as ended even before the next step marks the tween killed.
    return state != nullptr && (!state->hasTarget || state->target);
}

bool TweenHandle::IsPlaying() const
{
    TweenState *state = State();
    return state != nullptr && !state->paused && (!state->hasTarget || state->target);
}

void TweenHandle::Kill(bool complete) const
{
    if (TweenState *state = State())
    {
        TweenManager::Get().Kill(*state, complete);
    }
}

void TweenHandle::Complete() const
{
    if (TweenState *state = State())
    {
        TweenManager::Get().Complete(*state);
    }
}

void TweenHandle::Pause() const
{
    if (TweenState *state = State())
    {
        // Advance tests this before it counts the delay, so a pause holds the delay too, and
        // pausing a sequence holds its children.
        state->paused = true;
    }
}

void TweenHandle::Play() const
{
    if (TweenState *state = State())
    {
        state->paused = false;
    }
}

float TweenHandle::Elapsed() const
{
    TweenState *state = State();
    return state != nullptr ? static_cast<float>(state->elapsed) : 0.0f;
}

int TweenHandle::CompletedLoops() const
{
    TweenState *state = State();
    return state != nullptr ? state->completedLoops : 0;
}

} // namespace engine
