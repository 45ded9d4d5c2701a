#pragma once

#include "ads/AdWrap.h"

/// A wrapper of a native ad: a card the game places on the screen and takes away again.
class NativeAdWrap : public AdWrap
{
  public:
    /// Shows the ready ad as a card whose centre sits `height` design units (of a 1920-unit-high
    /// screen) above the screen's centre.
    virtual void showNativeAd(int height) = 0;
    /// Takes the shown card away; nothing when none is shown.
    virtual void removeAd() = 0;
};
