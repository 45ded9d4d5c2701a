/*
 * Decides when merges earn a red-packet offer and plays the effects around rewards. QQMergaDone
 * counts merges against RedPacketThreshold and either opens the packet at once or, while the
 * level-up dialog is open, leaves it to showRedBag through a signal. CreatRed offers the same kind
 * of packet behind a rewarded video. The code here only peeks at the next reward and credits
 * nothing; RefreshMoney animates towards a balance that is changed elsewhere. Callbacks and timers
 * can outlive the nodes they use, so they hold references and test them first.
 */
#include "board/MainRewards.h"

#include "ads/AdManager.h"
#include "analytics/AndroidSend.h"
#include "analytics/StatisticUtil.h"
#include "board/Config.h"
#include "board/ObjectPool.h"
#include "board/RedBagPanel.h"
#include "core/ComponentEx.h"
#include "core/LogUtil.h"
#include "core/ResourceMgr.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "data/RewardManager.h"
#include "data/Wallet.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "ui/AudioMgr.h"
#include "ui/ButtonEx.h"
#include "ui/LogicTips.h"

#include <charconv>
#include <cstdio>
#include <optional>

namespace
{

/// Merges today while the balance is not zero.
constexpr const char *kSkyCartRedKey = "SkyCartRed";
constexpr const char *kWithDraw = "WithDraw";

/// `v` with two decimals, as every yuan amount is shown.
std::string F2(double v)
{
    // 3.456 becomes "3.46". Text too long for the buffer is cut off rather than written past its
    // end.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

/// A whole decimal number, or nothing for any other text.
std::optional<std::int32_t> ParseInt(std::string_view text)
{
    std::int32_t value = 0;
    const char *end = text.data() + text.size();
    // The number has to fill the whole text: "5" gives 5, while "5.0", " 5", "+5" and a value
    // beyond 32 bits give nothing.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end)
    {
        return std::nullopt;
    }
    return value;
}

/// The label's text read as a number; 0 when it is not one.
float LabelNumber(const engine::Text &label)
{
    const std::string &text = label.GetText();
    float value = 0.0f;
    // Unlike ParseInt, this accepts text after the number, so a label such as "12.50元" still reads
    // as 12.5.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)ptr;
    return ec == std::errc{} ? value : 0.0f;
}

/// What the next red packet would pay; asking moves nothing, the panel that pays takes the row.
double NextReward()
{
    return RewardManager::Instance().peekNextReward(DataManager::getCurrentMoney()).reward;
}

/// Spheres sort above the layer they are in; a node with its own sorting canvas (the envelope, the
/// flying amount) is lifted by its parent's order too, so that it shows over the pile.
void LiftSorting(engine::Node &node, const engine::Node &parent)
{
    auto *canvas = node.GetComponent<engine::Canvas>();
    const auto *outer = parent.GetComponentInParent<engine::Canvas>();
    // The orders are added: a node at 2 under a parent with an effective order of 10 ends at 12. A
    // canvas that does not override sorting is left alone.
    if (canvas != nullptr && canvas->GetOverrideSorting() && outer != nullptr)
    {
        canvas->SetSortingOrder(canvas->GetSortingOrder() + outer->GetEffectiveSortingOrder());
    }
}

engine::Ref<engine::Node> Lookup(engine::Node &skin, std::string_view name)
{
    return engine::Ref<engine::Node>(ComponentEx::SeachTrs<engine::Node>(skin, name));
}

} // namespace

void MainRewards::Bind(engine::Node &skin)
{
    m_FlyEND = Lookup(skin, "WithDraw_Text");
    m_CoinEffect = Lookup(skin, "CoinEffect");
    m_AllRed = Lookup(skin, "AllRedEnvelope");
    // WithDraw repeats itself by passing this name to Invoke, so the operation has to be
    // registered under the same constant.
    ExposeOperation(kWithDraw, [this] { WithDraw(); });
}

std::string MainRewards::RedPacketThreshold()
{
    const ConfigInfo config = HttpDataManager::GetConfigInfo();
    // The configuration's text is the starting point, a matching channel entry replaces it, and
    // "5" stands in when the result is empty. With "8" configured and an entry of 3 for this
    // channel, the result is "3".
    std::string threshold = config.composite_ball_number;
    const std::string channel = AndroidSend::getNative("channel");
    if (AndroidSend::getNative("is_channel") == "1" && !config.app_channel.empty())
    {
        for (const Channel &entry : config.app_channel)
        {
            LogUtil::D("配置渠道=" + entry.channel,
                       ">>>>composite_ball_number:" + std::to_string(entry.composite_ball_number));
            // The loop goes on after a match, so the last of several entries for the same channel
            // decides.
            if (entry.channel == channel)
            {
                threshold = std::to_string(entry.composite_ball_number);
            }
        }
    }
    if (threshold.empty())
    {
        threshold = "5";
    }
    LogUtil::D("渠道=" + channel, ">>>>composite_ball_number:" + threshold);
    return threshold;
}

bool MainRewards::QQMergaDone()
{
    // These merges return before either counter moves, so they bring neither the next offer nor
    // the sky cart closer.
    if (DataManager::getCurrentMoney() == 0.0f)
    {
        // While the balance stays 0 every merge offers the first red packet again.
        if (HttpDataManager::GetConfigInfo().cash_out)
        {
            StatisticUtil::sendEvent("red_cash_first_show");
            RedBagPanel::Show(RedBagPanel::INDEX_LOCK);
        }
        return true;
    }
    // Two counts run side by side. This one belongs to the component and restarts at each
    // threshold; the one in the preferences is kept apart and is what the sky cart receives.
    composite_ball_number += 1;
    auto &prefs = engine::Preferences::Get();
    prefs.SetInt(kSkyCartRedKey, prefs.GetInt(kSkyCartRedKey, 0) + 1);
    const std::optional<std::int32_t> threshold = ParseInt(RedPacketThreshold());
    // Raised before the threshold is tested, so the sky cart hears of this merge even when the
    // method returns false.
    Config::RaiseQQMergaSkyCart(prefs.GetInt(kSkyCartRedKey, 0));
    if (!threshold)
    {
        return false; // a threshold that is not a number abandons the rest of this merge's results
    }
    // With a threshold of 5, the fifth counted merge gets here. The counter then returns to 0
    // whether or not a packet was shown, so a reward of 0 or a disabled cash-out uses up the
    // round.
    if (composite_ball_number >= *threshold)
    {
        const double reward = NextReward();
        if (Config::isLevelShow)
        {
            // The connection test keeps at most one packet waiting, however many thresholds are
            // reached while the level-up dialog is open. The cash-out setting is left for
            // showRedBag to check.
            if (reward > 0.0 && !m_showRedBag.Connected())
            {
                m_showRedBag = Config::showRedBag.Connect([this] { showRedBag(); });
            }
        }
        else if (reward > 0.0 && Wallet::PositionKnown() && HttpDataManager::GetConfigInfo().cash_out)
        {
            RedBagPanel::Show(RedBagPanel::INDEX_LOCK);
        }
        composite_ball_number = 0;
    }
    return true;
}

void MainRewards::showRedBag()
{
    // The reward is asked for again because the balance may have changed since the packet was
    // deferred.
    if (NextReward() > 0.0 && HttpDataManager::GetConfigInfo().cash_out)
    {
        RedBagPanel::Show(RedBagPanel::INDEX_LOCK);
    }
    // It runs once either way.
    m_showRedBag.Disconnect();
}

void MainRewards::CreatRed()
{
    engine::Node *holder = m_AllRed.Get();
    ObjectPool *pool = ObjectPool::Instance();
    // The child count is what keeps envelopes to one at a time. Nothing is put up either when the
    // next reward is not above 0.
    if (holder == nullptr || pool == nullptr || holder->ChildCount() > 0 || !(NextReward() > 0.0))
    {
        return;
    }
    auto *button = pool->Spawn<ButtonEx>("RedEnvelope", holder);
    if (button == nullptr)
    {
        return;
    }
    StatisticUtil::sendEvent("Suspended_red_envelope_show");
    engine::Node &envelope = button->GetNode();
    // A pooled node can carry the position and scale of an earlier use, so both are set again
    // after each spawn.
    envelope.SetLocalPosition({0.0f, 0.0f, 0.0f});
    envelope.SetLocalScale({1.0f, 1.0f, 1.0f});
    LiftSorting(envelope, *holder);
    const engine::Ref<engine::Node> handle(&envelope);
    button->onLeftClick = [handle](engine::Node &)
    {
        StatisticUtil::sendEvent("Suspended_red_envelope_click");
        AdManager *ads = AdManager::Instance();
        // Without a rewarded video ready the envelope stays, and says why, as the red packet does.
        if (ads == nullptr || !ads->hasRewardAd())
        {
            LogicTips::Show(AdManager::kNoVideoTip);
            return;
        }
        // Once the video has paid, the envelope goes and its red packet opens.
        ads->showRewardAd(AdManager::OnMainThread(
            [handle]
            {
                ObjectPool *objects = ObjectPool::Instance();
                // The ten-second timer may have removed the envelope while the video was playing,
                // so it is returned only if it is still there. The red packet opens in both cases.
                if (handle && !handle->IsDestroyRequested() && objects != nullptr)
                {
                    objects->DestorySpawn(*handle);
                }
                if (HttpDataManager::GetConfigInfo().cash_out)
                {
                    RedBagPanel::Show(RedBagPanel::INDEX_FLY);
                }
            }));
    };
    StartRoutine(RemoveEnvelopeLater(handle));
}

engine::Routine MainRewards::RemoveEnvelopeLater(engine::Ref<engine::Node> envelope)
{
    co_await engine::WaitForSeconds(10.0);
    // The click may already have returned the envelope to the pool, in which case there is nothing
    // left to remove.
    if (envelope && !envelope->IsDestroyRequested())
    {
        if (ObjectPool *pool = ObjectPool::Instance())
        {
            pool->DestorySpawn(*envelope);
        }
    }
}

void MainRewards::WithDraw()
{
    engine::Node *holder = m_AllRed.Get();
    if (holder == nullptr)
    {
        return;
    }
    const engine::Ref<MainRewards> self(this);
    // The swing takes 0.1 + 0.2 + 0.1 = 0.4 seconds and ends upright. With the 1.5 second pause, a
    // new one starts about every 1.9 seconds. The repeat is requested only once the swing has
    // finished, so swings do not overlap, and a lost holder ends the chain at the check above.
    engine::Sequence::Create()
        .Append(engine::Tween::RotateZ(*holder, 20.0f, 0.1f))
        .Append(engine::Tween::RotateZ(*holder, -20.0f, 0.2f))
        .Append(engine::Tween::RotateZ(*holder, 0.0f, 0.1f))
        .AppendCallback(
            [self]
            {
                if (self)
                {
                    self->Invoke(kWithDraw, 1.5f);
                }
            });
}

void MainRewards::ShowAliRead(std::int32_t /*num*/)
{
    if (!HttpDataManager::GetConfigInfo().taobao__dialog)
    {
        // The host keeps the answer for its own prompt; the game only has to ask.
        AndroidSend::IsAliRead();
    }
}

// ---------------------------------------------------------------------------------------------
// HUD, money and buttons

void MainRewards::Isopen(bool obj)
{
    if (m_CoinEffect)
    {
        m_CoinEffect->SetActive(obj);
    }
}

// The amount passed in is only the text that flies. Nothing is added to the balance here, so the
// caller has to see to it that the balance is updated by the time the flight ends.
void MainRewards::RefreshMoney(double value)
{
    AudioMgr::Instance().PlayAudios("07", 1.0f);
    engine::Node *copy = ResourceMgr::GetInstance().CreateGameObject("Prefabs/FlyNumber", false);
    if (copy == nullptr)
    {
        return;
    }
    copy->SetParent(&GetNode(), false);
    copy->SetAnchoredPosition3D({0.0f, 100.0f, 0.0f});
    copy->SetLocalScale({1.0f, 1.0f, 1.0f});
    LiftSorting(*copy, GetNode());
    engine::Node *num = copy->Find("num");
    if (num == nullptr)
    {
        // Without this child no tween would start, and its completion is what normally destroys
        // the copy.
        engine::Destroy(*copy);
        return;
    }
    if (auto *text = num->GetComponent<engine::Text>())
    {
        text->SetText(F2(value));
    }
    const engine::Ref<engine::Node> fly(copy);
    const engine::Ref<engine::Text> label(m_FlyEND ? m_FlyEND->GetComponent<engine::Text>() : nullptr);
    // Without a balance label the number's own position serves as the target. The tween still
    // runs, so its completion still cleans up the copy.
    const engine::Vec3 target = m_FlyEND ? m_FlyEND->GetPosition() : num->GetPosition();
    engine::Tween::Move(*num, target, 1.0f)
        .SetDelay(1.0f)
        .OnStart(
            [fly]
            {
                if (!fly)
                {
                    return;
                }
                for (const char *child : {"Image1", "Image", "xing", "xing2"})
                {
                    if (engine::Node *n = fly->Find(child))
                    {
                        n->SetActive(false);
                    }
                }
            })
        .OnComplete(
            [fly, label]
            {
                if (label)
                {
                    // The count starts from what the label shows and ends at the stored balance:
                    // with "10.00" on screen and 12.5 stored, it runs from 10 to 12.5 in one
                    // second. A label that does not begin with a number starts from 0.
                    const float from = LabelNumber(*label);
                    const float to = DataManager::getCurrentMoney();
                    engine::Tween::To(
                        [label](float v)
                        {
                            // The count goes on after the flying copy is destroyed, so it tests
                            // the label at each step in case the label has gone too.
                            if (label)
                            {
                                label->SetText(F2(v));
                            }
                        },
                        from, to, 1.0f);
                }
                if (fly)
                {
                    engine::Destroy(*fly);
                }
            });
}
