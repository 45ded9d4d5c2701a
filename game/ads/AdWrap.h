#pragma once

#include "ads/AdCallback.h"
#include "core/LogUtil.h"
#include "platform/AdNetwork.h"

#include <atomic>
#include <string>

/// Base of the ad wrappers: one ad format on one placement, turning the ad SDK's callbacks into the
/// wrapper's own. Every callback field receives the placement id first; each is clear until someone
/// sets it. The SDK calls them from its own thread.
class AdWrap
{
  public:
    using Callback = AdCallback<const std::string &>;
    /// (placement, code, message)
    using ErrorCallback = AdCallback<const std::string &, const std::string &, const std::string &>;

    virtual ~AdWrap() = default;

    Callback onAdLoadSuccess;
    ErrorCallback onAdLoadError;
    /// The impression.
    Callback onAdLoadShow;
    Callback onAdLoadClick;
    /// The ad was closed; for the rewarded video: the reward was earned.
    Callback onAdLoadClose;
    Callback onAdLoadReward;

    /// Requests an ad; nothing while one is loading or ready.
    virtual void loadAd() = 0;
    /// Shows the loaded ad; nothing when none is ready.
    virtual void showAd() = 0;
    virtual bool isAdReady() = 0;

    /// Clears what a show request sets: success, error, click, show and close.
    void ClearShowCallbacks()
    {
        onAdLoadClose.Clear();
        onAdLoadSuccess.Clear();
        onAdLoadError.Clear();
        onAdLoadClick.Clear();
        onAdLoadShow.Clear();
    }

  protected:
    /// A load's answer (on the ad thread): logs `callback` under `tag`, ends the load (`loading`, when the
    /// format keeps one) and tells onAdLoadSuccess or onAdLoadError.
    void LoadAnswered(const char *tag, const char *callback, const std::string &placement, std::atomic<bool> *loading,
                      const platform::AdError *error = nullptr)
    {
        if (loading != nullptr)
        {
            *loading = false;
        }
        if (error == nullptr)
        {
            LogUtil::D(tag, std::string(callback) + ":" + placement);
            onAdLoadSuccess(placement);
            return;
        }
        LogUtil::D(tag, std::string(callback) + ":" + placement + " code:" + error->code + " msg:" + error->message);
        onAdLoadError(placement, error->code, error->message);
    }
};
