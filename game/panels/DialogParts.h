#pragma once

#include "ads/AdManager.h"
#include "core/ComponentEx.h"
#include "core/LogicMgr.h"
#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/LogicTips.h"
#include "ui/PanelBase.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

/// Small look-ups into a dialog's skin and the rules that the game's dialogs share.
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

/// A floating tip; nothing when the tips service is not running.
inline void AddTip(const std::string &content)
{
    LogicTips::Show(content);
}

inline void RemoveNativeAd()
{
    if (AdManager *ads = AdManager::Instance())
    {
        ads->removeNativeAd();
    }
}

/// An interstitial frequency setting: `whenEmpty` for "", the decimal number truncated towards zero
/// otherwise, nothing when it is not a number.
std::optional<int> InterstitialEvery(std::string_view setting, int whenEmpty);
/// Whether the close numbered `count` is followed by an interstitial under that setting (never for 0).
bool InterstitialDue(std::string_view setting, int whenEmpty, int count);
/// A red packet was given up: counts it and, every "hongbao_dialog_close_show_inter" give-ups (2 when
/// empty, never for 0), shows an interstitial. Call after the dialog's close.
void GiveUpRedPacket();

/// Whether a floating tip is on screen (the tips layer has children).
bool TipShowing();

} // namespace dialog_parts
