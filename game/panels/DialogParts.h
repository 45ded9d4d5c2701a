#pragma once

#include "ads/AdManager.h"
#include "core/ComponentEx.h"
#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/PanelBase.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

/// Small pieces that the dialogs share: look-ups into a skin, the native card, interstitial frequencies.
namespace dialog_parts
{

/// Sizes the skin to the canvas, so its full-screen layout fits the screen it is shown on.
inline void StretchSkinToCanvas(const ViewBase &view)
{
    engine::Node *skin = view.skinTrs();
    engine::Node *canvas = view.M_Canvas();
    if (skin != nullptr && canvas != nullptr && canvas->HasRect())
    {
        skin->SetSizeDelta(canvas->GetRectSize());
    }
}

/// Sets the text of the label `name` under `root`; a skin without it is left as it is.
inline void SetLabel(engine::Node *root, std::string_view name, std::string text)
{
    if (root == nullptr)
    {
        return;
    }
    if (auto *label = ComponentEx::SeachTrs<engine::Text>(*root, name))
    {
        label->SetText(std::move(text));
    }
}

inline engine::Image *FindImage(engine::Node *root, std::string_view name)
{
    return root != nullptr ? ComponentEx::SeachTrs<engine::Image>(*root, name) : nullptr;
}

inline void SetNodeActive(engine::Node *root, std::string_view name, bool active)
{
    if (root == nullptr)
    {
        return;
    }
    if (auto *node = ComponentEx::SeachTrs<engine::Node>(*root, name))
    {
        node->SetActive(active);
    }
}

/// Shows the native ad card at the height of the dialog's ad backdrop: its world y, truncated. Nothing
/// without a backdrop or an ad manager.
inline void ShowNativeAd(engine::Image *backdrop, AdManager::Callback click = {})
{
    AdManager *ads = AdManager::Instance();
    if (backdrop == nullptr || ads == nullptr)
    {
        return;
    }
    ads->showNativeAd(static_cast<int>(std::trunc(backdrop->GetNode().GetPosition().y)), std::move(click));
}

inline void RemoveNativeAd()
{
    if (AdManager *ads = AdManager::Instance())
    {
        ads->removeNativeAd();
    }
}

/// An interstitial frequency setting of the remote configuration: `whenEmpty` for empty text, the
/// decimal number truncated towards zero otherwise, nothing when it is not a number.
inline std::optional<int> InterstitialEvery(std::string_view setting, int whenEmpty)
{
    if (setting.empty())
    {
        return whenEmpty;
    }
    const std::string text(setting);
    const char *begin = text.c_str();
    char *end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    // The whole text must be the number; hexadecimal, infinities and NaN are not decimal numbers.
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value) ||
        text.find_first_of("xXnN") != std::string::npos)
    {
        return std::nullopt;
    }
    const double truncated = std::trunc(value);
    if (truncated > std::numeric_limits<int>::max() || truncated < std::numeric_limits<int>::min())
    {
        return std::nullopt;
    }
    return static_cast<int>(truncated);
}

/// Whether the close numbered `count` is followed by an interstitial: every N-th, never for N = 0 or
/// a setting that is not a number.
inline bool InterstitialDue(std::optional<int> every, int count)
{
    return every && *every != 0 && count % *every == 0;
}

} // namespace dialog_parts
