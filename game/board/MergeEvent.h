#pragma once

#include "engine/Ref.h"

class ClassSphere;

/// A queued merge: the survivor `AA` will absorb the partner `BB`. Either sphere may be removed
/// while the event waits; the event keeps both ids so its pair can still be cleared.
class MergeEvent
{
  public:
    MergeEvent() = default;
    MergeEvent(ClassSphere &aa, ClassSphere &bb);

    /// The survivor, or null once it has been removed (or its removal was requested).
    ClassSphere *AA() const;
    /// The partner, or null once it has been removed (or its removal was requested).
    ClassSphere *BB() const;
    int AAId() const
    {
        return m_aaId;
    }
    int BBId() const
    {
        return m_bbId;
    }
    bool operator==(const MergeEvent &) const = default;

  private:
    engine::Ref<ClassSphere> m_aa;
    engine::Ref<ClassSphere> m_bb;
    int m_aaId = 0;
    int m_bbId = 0;
};
