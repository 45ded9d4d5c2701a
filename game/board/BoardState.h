#pragma once

#include "board/MergeQueue.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Ref.h"

#include <cstdint>

/// One game on the board: what a restart throws away and starts again from these values.
struct BoardRun
{
    /// The merges due, the pairs of resting contacts and the merge gate.
    MergeQueue merges;
    /// True while a checkpoint is being passed: launching is refused.
    bool isDown = false;
    /// The velocity of the last launch, given back to a sphere in flight when the board is unfrozen.
    engine::Vec2 QQMove{};

    bool operator==(const BoardRun &) const = default;
};

/// The board's state for the whole run of the program, with the game in progress inside. The board
/// controller owns the one instance; the rest of the game reaches its members through Config's names.
struct BoardState
{
    BoardRun run;
    // Board nodes, set by the main scene.
    engine::Ref<engine::Node> SphereParent;
    engine::Ref<engine::Node> SphereCreateParent;
    engine::Ref<engine::Node> SphereResultParent;
    /// The last sphere id handed out. Ids only grow while the program runs, so that the order of
    /// creation holds across restarts (the sphere waiting in the launch slot stays).
    std::int32_t id = 0;
    /// Save writes nothing until the main scene has initialised.
    bool isCanSave = false;
    /// Vibrate on every merge.
    bool isVIbrate = true;
    // Open dialogs that make the level check or the red packets wait.
    bool isOpenLottery = false;
    bool isOpenCheckpoint = false;
    bool isLevelShow = false;
};
