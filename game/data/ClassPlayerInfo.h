#pragma once

#include "data/SphereInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The player record: level, experience, scores and the spheres on the board. A default-made
/// record is the record of a new player.
struct ClassPlayerInfo
{
    std::int32_t level = 1;
    std::int32_t exp = 0;
    std::int32_t maxScore = 0;
    /// Checkpoints passed in the current game.
    std::int32_t levelScore = 0;
    std::int32_t score = 0;
    std::vector<SphereInfo> listSphereInfo;

    /// The checkpoint number, 2^(levelScore + 8), stays a number the board holds.
    static constexpr std::int32_t kMaxLevelScore = SphereInfo::kMaxPow - 8;
    /// A board's worth of spheres, well above what the field holds (under 100 of the smallest): a
    /// stored board with more is not the game's.
    static constexpr std::size_t kMaxSpheres = 256;

    base::JsonMapper::Json ToJson() const;
    /// One line of JSON, keys in the stored order.
    std::string ToLine() const;
    /// Throws base::JsonMapper::Error when `line` is not the JSON of a record. Of a board over
    /// kMaxSpheres only the first kMaxSpheres + 1 spheres are read. With `wrongTyped`, a field of the
    /// wrong type does not throw: it keeps a new record's value and is listed there ("level 1.5"), and a
    /// sphere with one is read as a sphere out of range (number 0), for KeepInRange to drop.
    static ClassPlayerInfo FromLine(const std::string &line, std::vector<std::string> *wrongTyped = nullptr);
    /// Holds a record read from disk to the game's ranges: a number out of range takes a new record's
    /// value, a sphere out of range (SphereInfo::InRange) is dropped, a board over kMaxSpheres is dropped
    /// whole. Returns what was out of range, one short text each; empty when all was in range.
    std::vector<std::string> KeepInRange();

    bool operator==(const ClassPlayerInfo &) const = default;
};
