#include "panels/DialogParts.h"

#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "ui/LayerMgr.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace dialog_parts
{

std::optional<int> InterstitialEvery(std::string_view setting, int whenEmpty)
{
    if (setting.empty())
    {
        return whenEmpty;
    }
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string text(setting);
    const char *begin = text.c_str();
    char *end = nullptr;
    // strtod does not clear errno, so an earlier ERANGE would make a good number look out of
    // range.
    errno = 0;
    const double value = std::strtod(begin, &end);
    // The whole text must be the number; hexadecimal, infinities and NaN are not decimal numbers.
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value) ||
        text.find_first_of("xXnN") != std::string::npos)
    {
        return std::nullopt;
    }
    const double truncated = std::trunc(value);
    // Tested before the cast, because converting a double outside int's range is undefined. "2.9"
    // passes and gives 2.
    if (truncated > std::numeric_limits<int>::max() || truncated < std::numeric_limits<int>::min())
    {
        return std::nullopt;
    }
    return static_cast<int>(truncated);
}

bool InterstitialDue(std::string_view setting, int whenEmpty, int count)
{
    const std::optional<int> every = InterstitialEvery(setting, whenEmpty);
    // Zero must go before the remainder below, which would divide by it; "0.5" also truncates to
    // 0.
    if (!every || *every == 0)
    {
        return false;
    }
    return count % *every == 0;
}

void GiveUpRedPacket()
{
    // Counted first, so the check below includes this give-up.
    DataManager::addGiveUpNum();
    const std::string setting = HttpDataManager::GetConfigInfo().hongbao_dialog_close_show_inter;
    if (AdManager *ads = AdManager::Instance();
        ads != nullptr && InterstitialDue(setting, 2, DataManager::getGiveUpNum()))
    {
        ads->showInterstitialAd([](const std::string &) {});
    }
}

bool TipShowing()
{
    const engine::Node *layer = LayerMgr::GetInstance().GetLayer(LayerType::Tips);
    return layer != nullptr && layer->ChildCount() > 0;
}

} // namespace dialog_parts
