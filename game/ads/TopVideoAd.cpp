/*
 * Plays a rewarded video and turns the network's events into a payment and statistics. The payment
 * is onAdLoadClose, taken by a click or by a rewarded close, so it must be set again for each show
 * that should pay. Counters and most reports are posted to the main thread, because the listener
 * methods run on the ad thread.
 */
#include "ads/TopVideoAd.h"

#include "ads/AdManager.h"
#include "ads/ThreadManager.h"
#include "analytics/AfStatisticUtil.h"
#include "analytics/AndroidSend.h"
#include "analytics/StatisticConstant.h"
#include "analytics/StatisticUtil.h"
#include "core/LogUtil.h"
#include "data/DataManager.h"

std::shared_ptr<TopVideoAd> TopVideoAd::Create(std::string adId)
{
    std::shared_ptr<TopVideoAd> ad(new TopVideoAd(std::move(adId)));
    if (auto network = platform::AdNetwork::Current())
    {
        network->SetRewardedVideoListener(ad);
    }
    return ad;
}

void TopVideoAd::loadAd()
{
    auto network = platform::AdNetwork::Current();
    if (network == nullptr || adId.empty() || isLoading)
    {
        return;
    }
    LogUtil::D(kTag, "load video ad>>>" + adId);
    // Raised before the request so that a quick answer on the ad thread cannot be overwritten;
    // LoadAnswered lowers it on success and failure alike.
    isLoading = true;
    platform::AdNetwork::Extras extras;
    // The user is asked for at each load, and the key is left out when nobody is signed in rather
    // than sent empty.
    if (const std::string user = AdManager::SignedInUserId(); !user.empty())
    {
        extras["user_id"] = user;
    }
    network->LoadRewardedVideo(adId, extras);
}

void TopVideoAd::showAd()
{
    // When no video is ready, no callback field is called, so a caller waiting for onAdLoadClose
    // hears nothing.
    if (auto network = platform::AdNetwork::Current(); network != nullptr && isAdReady())
    {
        network->ShowRewardedVideo(adId);
    }
}

bool TopVideoAd::isAdReady()
{
    auto network = platform::AdNetwork::Current();
    return network != nullptr && !adId.empty() && network->IsRewardedVideoReady(adId);
}

void TopVideoAd::OnRewardedVideoLoaded(const std::string &placement)
{
    LoadAnswered(kTag, "onRewardedVideoAdLoaded", placement, &isLoading);
}

void TopVideoAd::OnRewardedVideoLoadFailed(const std::string &placement, const platform::AdError &error)
{
    LoadAnswered(kTag, "onRewardedVideoAdFailed", placement, &isLoading, &error);
}

void TopVideoAd::OnRewardedVideoPlayStart(const std::string &placement, const platform::AdCallbackInfo &info)
{
    LogUtil::D(kTag, "onRewardedVideoAdPlayStart:" + placement);
    // Marks the current play only: lowered at its start, raised by the reward. The close goes by
    // its own `rewarded` argument, not by this flag.
    isReward = false;
    // The counters live in the preference store and the host bridge belongs to the main thread.
    ThreadManager::Post(
        [info]
        {
            // Works on a copy of `info`, since this may run frames after the callback has
            // returned.
            if (info.networkFirmId == StatisticUtil::kFixedRevenueFirm)
            {
                DataManager::setShowAli(DataManager::getShowAli() + 1);
                StatisticUtil::sendEvent(StatisticConstant::TAO_BAO_SHOW);
            }
            AfStatisticUtil::senEvent("ad_rv_show");
            StatisticUtil::sendEvent(StatisticConstant::AD_RV_SHOW);
            StatisticUtil::adAdd();
            StatisticUtil::sendILRD(info);
            DataManager::addRv();
            AndroidSend::send("ad_rv_show");
            AndroidSend::sendWithUserId("ad_rv_show");
            const int shown = DataManager::getRvCount();
            // Holds at each tenth show, so 10, 20 and 30 send the extra event and 11 does not.
            // Zero needs its own test because 0 % 10 is 0 too.
            if (shown > 0 && shown % 10 == 0)
            {
                AndroidSend::send("adRVshow_over10");
            }
        });
}

void TopVideoAd::OnRewardedVideoPlayEnd(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onRewardedVideoAdPlayEnd:" + placement);
}

void TopVideoAd::OnRewardedVideoPlayFailed(const std::string &placement, const platform::AdError &error,
                                           const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onRewardedVideoAdPlayFailed:" + placement + " code:" + error.code + " msg:" + error.message);
}

void TopVideoAd::OnRewardedVideoClosed(const std::string &placement, bool rewarded, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onRewardedVideoAdClosed:" + placement + " rewarded:" + (rewarded ? "true" : "false"));
    // A close without a reward pays nothing and leaves the callback set; ClearShowCallbacks
    // removes it.
    if (rewarded)
    {
        onAdLoadClose.TakeAndCall(placement);
    }
}

void TopVideoAd::OnRewardedVideoClicked(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onRewardedVideoAdPlayClicked:" + placement);
    // A click pays at once, before the video ends; the later close then finds nothing to pay.
    onAdLoadClose.TakeAndCall(placement);
    AfStatisticUtil::senEvent("ad_rv_click");
}

void TopVideoAd::OnRewardedVideoReward(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onReward:" + placement);
    isReward = true;
    // Announces the reward but does not pay it: onAdLoadClose stays in place for the close or
    // click.
    onAdLoadReward(placement);
    ThreadManager::Post(
        []
        {
            const std::int32_t rewards = DataManager::RVNUM() + 1;
            DataManager::setRVNUM(rewards);
            // Compares the new total, so a stored 2 becomes 3 and sends "ad_show_3", while a
            // stored 3 becomes 4 and sends nothing.
            if (rewards == 3 || rewards == 5 || rewards == 7)
            {
                AfStatisticUtil::senEvent("ad_show_" + std::to_string(rewards));
            }
        });
}
