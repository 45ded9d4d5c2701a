#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Text.h"

#include <string>

/// The sky-cart button's countdown: shows the seconds left on its "Time_" child, hides the button
/// when the time is up and brings it back two minutes later, unless the sky cart was dismissed today
/// ("FlyCart" stored). The button shows at all only while the configuration's `taobao__icon_home`
/// lets it.
class SkyCartTime : public engine::Component
{
  public:
    /// Game seconds between the hide and the return.
    static constexpr float kReturnDelay = 120.0f;
    /// The countdown's step: it moves by this much at most once per frame.
    static constexpr float kTick = 0.1f;

    /// Starts the countdown over and shows the button (when the configuration lets it and the sky
    /// cart was not dismissed today).
    void ShowCartRed();

    /// The countdown step for a frame of `deltaTime` seconds: the text to show.
    std::string Countdown(float deltaTime);

    engine::Text *Time_() const
    {
        return m_Time_.Get();
    }
    float m_time = 0.0f;
    float timer = 0.0f;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    engine::Ref<engine::Text> m_Time_;
};
