#pragma once

#include "board/MergeEvent.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <utility>

class ClassSphere;

/// The board's merge pipeline. Spheres report their contacts here; the queue decides which contacts
/// make a merge due, keeps the due merges oldest first, hands out one per frame while its gate is
/// open and carries it out: the survivor doubles, its partner goes, the effects play and the merge
/// is announced. One merge runs at a time: the gate stays closed until the survivor's effects (or
/// its checkpoint step) are over, or until the survivor leaves the board.
class MergeQueue
{
  public:
    /// `self` began touching the sphere `other` (reported by `self`).
    void ContactBegan(ClassSphere &self, ClassSphere &other);
    /// `self` still touches `other`, reported on every physics step of a lasting contact.
    void ContactStays(ClassSphere &self, ClassSphere &other);
    /// Appends a merge in which `aa` will absorb `bb`.
    void Push(ClassSphere &aa, ClassSphere &bb);
    /// The per-frame step: with the gate open, takes the oldest merge and carries it out when both
    /// spheres are still on the board.
    void Update();
    /// `sphere` leaves the board (destroyed or deactivated): a merge it was running ends here.
    void SphereLeft(const ClassSphere &sphere);
    /// Drops the handlers of the merge signals (Config::QQMergaFront, ...): part of the game's teardown (Game).
    static void ResetRunState();

    /// The merge gate: merges are handed out only while it is open.
    bool Cando() const
    {
        return !m_holder;
    }
    std::size_t size() const
    {
        return m_events.size();
    }
    bool empty() const
    {
        return m_events.empty();
    }
    /// Whether a resting contact of the spheres with these ids has a merge waiting.
    bool HasPair(std::int32_t a, std::int32_t b) const;

    bool operator==(const MergeQueue &) const = default;

  private:
    using Pair = std::pair<std::int32_t, std::int32_t>;
    static Pair PairOf(std::int32_t a, std::int32_t b);

    void RefreshSphere(ClassSphere &aa, ClassSphere &bb);
    engine::Routine Merga(ClassSphere &aa);
    void AddLevel(ClassSphere &aa);
    bool Holds(const ClassSphere &sphere) const;

    std::deque<MergeEvent> m_events;
    /// Pairs queued by resting contacts, each pair once whichever sphere reported it.
    std::set<Pair> m_pairs;
    /// The survivor whose merge is running; the gate is closed while it is set.
    engine::Ref<ClassSphere> m_holder;
    /// The running merge reached the checkpoint number: its checkpoint step is due.
    bool m_checkpoint = false;
};
