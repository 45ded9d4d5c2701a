#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/// The dialogs of the game. The text of a value is both the class name of the panel and the name
/// of its node.
enum class PanelName : std::int32_t
{
    none = 0,
    Panel_LevelUp = 1,
    Panel_Over = 2,
    Panel_Checkpoint = 3,
    Panel_Withdraw = 4,
    Panel_PassCheckpoint = 5,
    Panel_Restart = 6,
    Panel_Lottery = 7,
    Panel_Gold = 8,
    Panel_GameSite = 9,
    Panel_red_bag = 10,
    Panel_Phone = 11,
    Panel_Version = 12,
    Panel_Notice = 13,
    Panel_SkyCart = 14,
};

std::string_view ToString(PanelName name);
/// The value whose text is `text`; none when no value has that text.
std::optional<PanelName> ParsePanelName(std::string_view text);
