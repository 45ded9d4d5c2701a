#pragma once

#include "data/SphereInfo.h"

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

    platform::JsonMapper::Json ToJson() const;
    /// One line of JSON, keys in the stored order.
    std::string ToLine() const;
    /// Throws platform::JsonMapper::Error when `line` is not the JSON of a record.
    static ClassPlayerInfo FromLine(const std::string &line);

    bool operator==(const ClassPlayerInfo &) const = default;
};
