/*
 * Runs the ad life cycle from a delayed start to reloads after each close. Start schedules initAd,
 * whose success callback posts cacheAd to the main thread, and that requests the first ad of each
 * format. The show methods display an ad only if one is ready and otherwise just start a load.
 * Callbacks given to the network or the ad wrappers hold an engine::Ref and post their work
 * through ThreadManager, testing the Ref only when that work runs, because the manager may be
 * destroyed in between.
 */
#include "ads/AdManager.h"

#include "ads/AdUnitId.h"
#include "ads/ThreadManager.h"
#include "ads/TopBannerAd.h"
#include "ads/TopInterstitialAd.h"
#include "ads/TopNativeAd.h"
#include "ads/TopVideoAd.h"
#include "analytics/AfStatisticUtil.h"
#include "analytics/AndroidSend.h"
#include "analytics/StatisticUtil.h"
#include "core/LogUtil.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "engine/Ref.h"
#include "platform/AdNetwork.h"

#include <map>

// The placement is dropped, and each call posts its own copy of the work, so a callback that fires
// twice queues it twice.
AdManager::Callback AdManager::OnMainThread(std::function<void()> work)
{
    return [work = std::move(work)](const std::string &) { ThreadManager::Post(work); };
}

void AdManager::Awake()
{
    SingletonGetMono<AdManager>::Awake();
    // A second instance must not subscribe, or each lottery change would send the targeting map
    // again.
    if (Instance() == this)
    {
        m_lotteryStored = DataManager::LotteryStored().Connect([this] { updateInitCustomMap(); });
    }
}

void AdManager::Start()
{
    Invoke("initAd", kInitDelay, [this] { initAd(); });
}

// The channel statistics go out before the network is looked up, so they are sent even where no ad
// network exists.
void AdManager::initAd()
{
    if (AndroidSend::getNative("is_channel") == "1")
    {
        StatisticUtil::sendEventWithChannel(AndroidSend::getNative("channel"));
    }
    StatisticUtil::sendEventWithTabao(AndroidSend::isTaoBao() ? "1" : "2");
    auto network = platform::AdNetwork::Current();
    if (network == nullptr)
    {
        LogUtil::D(kTag, "no ad network: no ads");
        return;
    }
    const engine::Ref<AdManager> self(this);
    network->Initialize(AdUnitId::APP_ID(), AdUnitId::APP_KEY(),
                        [self](bool success, const std::string &message)
                        {
                            if (!success)
                            {
                                // Nothing is cached; requests still load on demand.
                                LogUtil::D(kTag, "ad init fail>>>" + message);
                                return;
                            }
                            LogUtil::D(kTag, "ad init success");
                            ThreadManager::Post(
                                [self]
                                {
                                    if (self)
                                    {
                                        self->cacheAd();
                                    }
                                });
                        });
}

void AdManager::cacheAd()
{
    loadInterstitialAd();
    loadRewardAd();
    // The wrapper and its handler are set up once, while loadAd runs on every call. Each
    // successful load then leads to showAd through callBackBannerLoadSuccess.
    if (mBannerAd == nullptr)
    {
        mBannerAd = TopBannerAd::Create(AdUnitId::AD_ID_BANNER());
        const engine::Ref<AdManager> self(this);
        mBannerAd->onAdLoadSuccess.Set(
            [self](const std::string &placement)
            {
                // The placement is captured by value because the reference may no longer be valid
                // when the posted work runs.
                ThreadManager::Post(
                    [self, placement]
                    {
                        if (self)
                        {
                            self->callBackBannerLoadSuccess(placement);
                        }
                    });
            });
    }
    mBannerAd->loadAd();
    loadNativeAd();
}

void AdManager::loadInterstitialAd()
{
    // Created on first use, so a show request can start a load even if initialisation failed or
    // has not finished. Later loads reuse the same wrapper.
    if (mInterstitialAd == nullptr)
    {
        mInterstitialAd = TopInterstitialAd::Create(AdUnitId::AD_ID_INTERSTITIAL());
    }
    mInterstitialAd->loadAd();
}

void AdManager::loadRewardAd()
{
    if (mRewardAd == nullptr)
    {
        mRewardAd = TopVideoAd::Create(AdUnitId::AD_ID_REWARD());
    }
    mRewardAd->loadAd();
}

void AdManager::loadNativeAd()
{
    if (mNativeAd == nullptr)
    {
        mNativeAd = TopNativeAd::Create(AdUnitId::AD_ID_NATIVE());
    }
    mNativeAd->loadAd();
}

void AdManager::callBackBannerLoadSuccess(const std::string & /*placement*/)
{
    if (mBannerAd != nullptr)
    {
        mBannerAd->showAd();
    }
}

// The name is kept as a bare pointer, so callers must pass a string that outlives the callback,
// such as a literal.
AdManager::Callback AdManager::CloseCallback(const std::shared_ptr<AdWrap> &wrap, const char *name,
                                             void (AdManager::*reload)())
{
    const engine::Ref<AdManager> self(this);
    // The result is stored in a field of the wrapper itself. A shared_ptr here would make the
    // wrapper own itself and never be freed, hence the weak_ptr.
    return [self, weak = std::weak_ptr<AdWrap>(wrap), name, reload](const std::string &)
    {
        LogUtil::D(kTag, name);
        if (auto ad = weak.lock())
        {
            // This may clear the very field being called; AdCallback iterates over a copy, so the
            // running call is not disturbed.
            ad->ClearShowCallbacks();
        }
        // The network is asked from the main thread only.
        ThreadManager::Post(
            [self, reload]
            {
                if (self)
                {
                    ((*self).*reload)();
                }
            });
    };
}

// The event is sent before the readiness check, so it counts requests and not ads shown.
void AdManager::showInterstitialAd(Callback close)
{
    AfStatisticUtil::senEvent("ad_inter_readyshow");
    if (mInterstitialAd == nullptr || !mInterstitialAd->isAdReady())
    {
        loadInterstitialAd();
        return;
    }
    // Set discards what an earlier show left behind, and Append puts the reload after the caller's
    // handler. With an empty close the field is merely cleared, and the reload still runs.
    mInterstitialAd->onAdLoadClose.Set(std::move(close));
    mInterstitialAd->onAdLoadClose.Append(
        CloseCallback(mInterstitialAd, "callBackInterstitialClose", &AdManager::loadInterstitialAd));
    mInterstitialAd->showAd();
}

// Not a pure query: each call sends an event and, when nothing is ready, asks for a load. A true
// result reserves nothing, so showRewardAd checks again.
bool AdManager::hasRewardAd()
{
    AfStatisticUtil::senEvent("ad_rv_readyshow");
    if (mRewardAd != nullptr && mRewardAd->isAdReady())
    {
        return true;
    }
    loadRewardAd();
    return false;
}

void AdManager::showRewardAd(Callback close)
{
    if (mRewardAd == nullptr || !mRewardAd->isAdReady())
    {
        loadRewardAd();
        return;
    }
    mRewardAd->onAdLoadClose.Set(std::move(close));
    mRewardAd->onAdLoadClose.Append(CloseCallback(mRewardAd, "callBackRewardClose", &AdManager::loadRewardAd));
    mRewardAd->showAd();
}

void AdManager::showNativeAd(int height, Callback click)
{
    if (mNativeAd == nullptr || !mNativeAd->isAdReady())
    {
        loadNativeAd();
        return;
    }
    // Must come before the click handler is set, since removal clears that field. When no click is
    // passed, the previous card's handler is therefore gone as well.
    removeNativeAd();
    if (click)
    {
        mNativeAd->onAdLoadClick.Set(std::move(click));
    }
    mNativeAd->showNativeAd(height);
}

void AdManager::removeNativeAd()
{
    if (mNativeAd != nullptr)
    {
        mNativeAd->removeAd();
        mNativeAd->onAdLoadClick.Clear();
    }
    // Runs even if no card was ever shown, in which case it creates the wrapper.
    loadNativeAd();
}

std::string AdManager::SignedInUserId()
{
    const std::int64_t id = HttpDataManager::getUser().user_id;
    // Zero and negative ids count as signed out: 42 gives "42", 0 gives an empty string.
    return id > 0 ? std::to_string(id) : std::string();
}

void AdManager::updateInitCustomMap()
{
    // The map is rebuilt from nothing each time. Only day is always present; channel and user_id
    // are left out, not sent empty, when they do not apply.
    std::map<std::string, std::string> map;
    if (AndroidSend::getNative("is_channel") == "1")
    {
        map["channel"] = AndroidSend::getNative("channel");
        LogUtil::D("razure", "is_channel");
    }
    const std::string day = std::to_string(DataManager::getShowAli());
    map["day"] = day;
    if (const std::string user = SignedInUserId(); !user.empty())
    {
        map["user_id"] = user;
    }
    LogUtil::D("loginDay-createDay:", day);
    if (auto network = platform::AdNetwork::Current())
    {
        network->InitCustomMap(map);
    }
}
