#include "panels/Panel_Lottery.h"

#include "ads/AdManager.h"
#include "board/Config.h"
#include "core/ComponentEx.h"
#include "core/LogUtil.h"
#include "data/DataManager.h"
#include "data/RewardManager.h"
#include "panels/DialogParts.h"
#include "ui/AudioMgr.h"

#include <any>
#include <charconv>
#include <string>

namespace
{

/// The card sits 540 of the 1920 design units below the screen's centre.
constexpr int kNativeAdHeight = -540;

/// The amount in its shortest decimal form (0.3, 1, 12.5).
std::string DecimalText(double value)
{
    char buffer[32];
    // to_chars adds no terminator, so the string is built from the range it wrote. Its shortest
    // form fits easily into 32 characters.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::to_string(value);
}

} // namespace

void Panel_Lottery::OnInitFront()
{
    PanelBase::OnInitFront();
    _type = PanelName::Panel_Lottery;
    _openDuration = 0.5f;
    _showStyle = PanelMgr::PanelShowStyle::Nomal;
    _maskStyle = PanelMgr::PanelMaskSytle::TranslucenceNone;
    _cache = false;
}

void Panel_Lottery::OnInitSkinFront()
{
    PanelBase::OnInitSkinFront();
    mainSkinPath = "Panel/Panel_Lottery";
}

void Panel_Lottery::OnInit(const ViewArgs &panelArgs)
{
    PanelBase::OnInit(panelArgs);
    dialog_parts::StretchSkinToCanvas(*this);
    InitData();
}

void Panel_Lottery::InitData()
{
    Config::isOpenLottery = true;
    if (!panelArgs().empty())
    {
        // The pointer form of any_cast gives null for another type instead of throwing; isOpen
        // then keeps its value.
        if (const bool *open = std::any_cast<bool>(&panelArgs().front()))
        {
            isOpen = *open;
        }
    }
    FindObj();
    AudioMgr::Instance().PlayAudios("06", 1.0f);
}

void Panel_Lottery::FindObj()
{
    if (engine::Node *root = skin())
    {
        Luck = ComponentEx::SeachTrs<engine::Node>(*root, "Luck");
        Result = ComponentEx::SeachTrs<engine::Node>(*root, "Result");
    }
    // isOpen means that the packet is still to be opened: true shows it closed, false goes
    // straight to the result and pays at once.
    showResult(!isOpen);
}

void Panel_Lottery::showResult(bool opened)
{
    if (!opened)
    {
        dialog_parts::RemoveNativeAd();
        if (engine::Node *luck = Luck.Get())
        {
            luck->SetActive(true);
        }
        if (engine::Node *result = Result.Get())
        {
            result->SetActive(false);
        }
        // Both labels are blanked, so no amount from the skin shows beside a closed packet.
        dialog_parts::SetLabel(skin(), "Draw_Text", "");
        dialog_parts::SetLabel(skin(), "Current_Text", "");
        return;
    }
    if (engine::Node *luck = Luck.Get())
    {
        luck->SetActive(false);
    }
    if (engine::Node *result = Result.Get())
    {
        result->SetActive(true);
    }
    // Drawn from the balance before payment. Setting mReward also stops the video's callback from
    // paying a second time.
    mReward = RewardManager::Instance().getNextReward(DataManager::getCurrentMoney());
    dialog_parts::SetLabel(skin(), "Draw_Text", DecimalText(mReward->reward));
    // Paid between the two labels, so the second shows the new balance: with 12.5 held and 0.3
    // drawn, it formats about 12.8.
    DataManager::addMoney(static_cast<float>(mReward->reward));
    dialog_parts::SetLabel(skin(), "Current_Text", DataManager::FormatMoney(DataManager::getCurrentMoney()));
    adBcImage = dialog_parts::FindImage(skin(), "ImageBc");
    if (engine::Image *backdrop = adBcImage.Get())
    {
        LogUtil::D("Panel_Lottery", backdrop->GetNode().GetPosition().y);
    }
    if (AdManager *ads = AdManager::Instance())
    {
        // The height is the fixed constant; the backdrop's own position is only logged.
        ads->showNativeAd(kNativeAdHeight, [](const std::string &) {});
    }
}

void Panel_Lottery::OnClick(engine::Node &target)
{
    const std::string &name = target.GetName();
    if (name == "Btn_Close")
    {
        dialog_parts::RemoveNativeAd();
        Close();
        // The packet was paid when it opened: the home screen must show the new balance either way out.
        RefreshMoney();
        dialog_parts::GiveUpRedPacket();
    }
    else if (name == "Btn_Red")
    {
        AdManager *ads = AdManager::Instance();
        if (ads == nullptr || !ads->hasRewardAd())
        {
            return;
        }
        const engine::Ref<Panel_Lottery> self(this);
        ads->showRewardAd(AdManager::OnMainThread(
            [self]
            {
                // Paid once, and only to a dialog still showing its closed packet.
                if (self && !self->isClosing() && !self->mReward)
                {
                    self->showResult(true);
                }
            }));
    }
    else if (name == "Btn_withdraw")
    {
        dialog_parts::RemoveNativeAd();
        Close();
        RefreshMoney();
    }
}

void Panel_Lottery::RefreshMoney()
{
    if (mReward && mReward->reward != 0.0)
    {
        Config::RaiseRefreshMoney(mReward->reward);
    }
}

void Panel_Lottery::Close()
{
    PanelBase::Close();
    // Cleared before the level-up check is raised, so its listeners no longer see the lottery as
    // open.
    Config::isOpenLottery = false;
    Config::RaiseJudgeLevelUp();
}
