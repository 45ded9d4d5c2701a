#pragma once

#include "engine/Ref.h"
#include "engine/StaticReset.h"

/// A handle kept for the whole run in a static of its own (one per `T` and `Tag`), cleared by the
/// test reset.
template <class T, class Tag = T> engine::Ref<T> &StaticRef()
{
    static engine::Ref<T> ref;
    static const bool registered = engine::StaticReset::Register([] { ref.Reset(); });
    (void)registered;
    return ref;
}
