#pragma once

#include "ads/AdCallback.h"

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
};
