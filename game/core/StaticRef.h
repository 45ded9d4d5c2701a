#pragma once

#include "engine/Ref.h"

/// A handle kept for the whole run in a static of its own (one per `T` and `Tag`). It needs no reset:
/// a handle answers absent once its target is gone, and every target goes with its engine.
template <class T, class Tag = T> engine::Ref<T> &StaticRef()
{
    static engine::Ref<T> ref;
    return ref;
}
