/*
 * Requests and shows one interstitial placement and turns the network's answers into the wrapper's
 * callbacks and the show statistics. loadAd raises isLoading and either load answer lowers it,
 * while readiness is asked of the network each time. Callbacks run on the thread the network calls
 * from; the counting of a show is posted to the main thread.
 */
#include "ads/TopInterstitialAd.h"

#include "ads/ThreadManager.h"
#include "analytics/AfStatisticUtil.h"
#include "analytics/AndroidSend.h"
#include "analytics/StatisticConstant.h"
#include "analytics/StatisticUtil.h"
#include "core/LogUtil.h"
#include "data/DataManager.h"

std::shared_ptr<TopInterstitialAd> TopInterstitialAd::Create(std::string adId)
{
    std::shared_ptr<TopInterstitialAd> ad(new TopInterstitialAd(std::move(adId)));
    // Registration needs the finished shared_ptr, so it happens here and not in the constructor.
    // Without a network the wrapper is still returned, but it is not registered.
    if (auto network = platform::AdNetwork::Current())
    {
        network->SetInterstitialListener(ad);
    }
    return ad;
}

void TopInterstitialAd::loadAd()
{
    auto network = platform::AdNetwork::Current();
    if (network == nullptr || adId.empty() || isLoading)
    {
        return;
    }
    LogUtil::D(kTag, "load>>>" + adId);
    // Raised before the request: the answer comes on another thread, and if it lowered the flag
    // first, a late true would block every further load.
    isLoading = true;
    network->LoadInterstitial(adId, {});
}

void TopInterstitialAd::showAd()
{
    // When nothing is ready this returns silently and no callback follows, so a caller that needs
    // to know asks isAdReady first.
    if (auto network = platform::AdNetwork::Current(); network != nullptr && isAdReady())
    {
        network->ShowInterstitial(adId);
    }
}

bool TopInterstitialAd::isAdReady()
{
    auto network = platform::AdNetwork::Current();
    // An empty id ends the test before the network is asked.
    return network != nullptr && !adId.empty() && network->IsInterstitialReady(adId);
}

void TopInterstitialAd::OnInterstitialLoaded(const std::string &placement)
{
    LoadAnswered(kTag, "onInterstitialAdLoaded", placement, &isLoading);
}

void TopInterstitialAd::OnInterstitialLoadFailed(const std::string &placement, const platform::AdError &error)
{
    // LoadAnswered lowers isLoading before it calls onAdLoadError, so a handler that calls loadAd
    // again is not stopped by the flag.
    LoadAnswered(kTag, "onInterstitialAdLoadFail", placement, &isLoading, &error);
}

void TopInterstitialAd::OnInterstitialShow(const std::string &placement, const platform::AdCallbackInfo &info)
{
    LogUtil::D(kTag, "onInterstitialAdShow:" + placement);
    onAdLoadShow(placement);
    // The counter lives in the preference store and the host bridge belongs to the main thread.
    ThreadManager::Post(
        [info]
        {
            // These calls share one posted action and so run in the same frame. The action holds
            // its own copy of info and no pointer to the wrapper, so it may outlive both the
            // callback's argument and the wrapper.
            DataManager::addInter();
            AfStatisticUtil::senEvent("ad_inter_show");
            StatisticUtil::sendEvent(StatisticConstant::AD_INTER_SHOW);
            StatisticUtil::adAdd();
            StatisticUtil::sendILRD(info);
            AndroidSend::send("ad_inter_show");
        });
}

void TopInterstitialAd::OnInterstitialShowFailed(const std::string &placement, const platform::AdError &error,
                                                 const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onInterstitialAdShowFail:" + placement + " code:" + error.code + " msg:" + error.message);
}

void TopInterstitialAd::OnInterstitialClosed(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onInterstitialAdClose:" + placement);
    // The handler runs on the network's thread; work that changes the game has to be wrapped with
    // AdManager::OnMainThread.
    onAdLoadClose(placement);
}

void TopInterstitialAd::OnInterstitialClicked(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onInterstitialAdClicked:" + placement);
    onAdLoadClick(placement);
    AfStatisticUtil::senEvent("ad_inter_click");
}

void TopInterstitialAd::OnInterstitialVideoStart(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onInterstitialAdVideoStart:" + placement);
}

void TopInterstitialAd::OnInterstitialVideoEnd(const std::string &placement, const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onInterstitialAdVideoEnd:" + placement);
}

void TopInterstitialAd::OnInterstitialVideoFailed(const std::string &placement, const platform::AdError &error,
                                                  const platform::AdCallbackInfo &)
{
    LogUtil::D(kTag, "onInterstitialAdVideoError:" + placement + " code:" + error.code + " msg:" + error.message);
}
