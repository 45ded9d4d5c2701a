/*
 * Converts the UI enums to text and, for panels and scenes, back again. Those two have one table
 * each, searched in both directions, so the directions cannot disagree; layers go through a
 * switch. A value with no entry gives an empty view and unknown text gives nullopt. The returned
 * views point at string literals, so they stay valid for the whole run.
 */
#include "ui/LayerType.h"
#include "ui/PanelName.h"
#include "ui/SceneType.h"

#include <array>
#include <utility>

namespace
{

// The size must grow with the entries: one entry too many does not compile, while a size too large
// leaves a zero value with empty text, which ValueOf would match for "".
constexpr std::array<std::pair<PanelName, std::string_view>, 15> kPanelNames{{
    {PanelName::none, "none"},
    {PanelName::Panel_LevelUp, "Panel_LevelUp"},
    {PanelName::Panel_Over, "Panel_Over"},
    {PanelName::Panel_Checkpoint, "Panel_Checkpoint"},
    {PanelName::Panel_Withdraw, "Panel_Withdraw"},
    {PanelName::Panel_PassCheckpoint, "Panel_PassCheckpoint"},
    {PanelName::Panel_Restart, "Panel_Restart"},
    {PanelName::Panel_Lottery, "Panel_Lottery"},
    {PanelName::Panel_Gold, "Panel_Gold"},
    {PanelName::Panel_GameSite, "Panel_GameSite"},
    {PanelName::Panel_red_bag, "Panel_red_bag"},
    {PanelName::Panel_Phone, "Panel_Phone"},
    {PanelName::Panel_Version, "Panel_Version"},
    {PanelName::Panel_Notice, "Panel_Notice"},
    {PanelName::Panel_SkyCart, "Panel_SkyCart"},
}};

constexpr std::array<std::pair<SceneType, std::string_view>, 3> kSceneTypes{{
    {SceneType::None, "None"},
    {SceneType::Scene_Main, "Scene_Main"},
    {SceneType::Scene_Load, "Scene_Load"},
}};

// Compares entries instead of indexing by the enum's number, so they may stand in any order.
template <class E, std::size_t N>
std::string_view TextOf(const std::array<std::pair<E, std::string_view>, N> &table, E value)
{
    for (const auto &[v, text] : table)
    {
        if (v == value)
        {
            return text;
        }
    }
    return {};
}

// Matches exactly: "Panel_Gold" is found, "panel_gold" is not. The text "none" is an entry, so it
// gives PanelName::none and not nullopt.
template <class E, std::size_t N>
std::optional<E> ValueOf(const std::array<std::pair<E, std::string_view>, N> &table, std::string_view text)
{
    for (const auto &[v, t] : table)
    {
        if (t == text)
        {
            return v;
        }
    }
    return std::nullopt;
}

} // namespace

std::string_view ToString(LayerType type)
{
    switch (type)
    {
    case LayerType::Scene:
        return "Scene";
    case LayerType::Panel:
        return "Panel";
    case LayerType::Tips:
        return "Tips";
    case LayerType::Notice:
        return "Notice";
    }
    // Reached only by a value that equals none of the enumerators above, such as one cast from an
    // integer.
    return {};
}

std::string_view ToString(PanelName name)
{
    return TextOf(kPanelNames, name);
}

std::optional<PanelName> ParsePanelName(std::string_view text)
{
    return ValueOf(kPanelNames, text);
}

std::string_view ToString(SceneType type)
{
    return TextOf(kSceneTypes, type);
}

// The scene table spells its empty entry "None", so "none", valid for panels, gives nullopt here.
std::optional<SceneType> ParseSceneType(std::string_view text)
{
    return ValueOf(kSceneTypes, text);
}
