#include "board/SkyCartTime.h"

#include "core/ComponentEx.h"
#include "data/HttpDataManager.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "engine/Time.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr const char *kShowCartRed = "ShowCartRed";

/// The host dismissed the sky cart today.
bool Dismissed()
{
    return engine::Preferences::Get().HasKey("FlyCart");
}
} // namespace

void SkyCartTime::Awake()
{
    ExposeOperation(kShowCartRed, [this] { ShowCartRed(); });
}

void SkyCartTime::Start()
{
    const ConfigInfo config = HttpDataManager::GetConfigInfo();
    m_time = static_cast<float>(config.taobao_appear_time);
    m_Time_ = ComponentEx::SeachTrs<engine::Text>(GetNode(), "Time_");
    if (!config.taobao__icon_home)
    {
        // The configuration does not let the sky cart appear on the home screen.
        GetNode().SetActive(false);
    }
}

void SkyCartTime::Update()
{
    const std::string text = Countdown(engine::Time::DeltaTime());
    if (engine::Text *label = Time_())
    {
        label->SetText(text);
    }
}

std::string SkyCartTime::Countdown(float deltaTime)
{
    const float d = std::fmod(m_time, 60.0f);
    timer += deltaTime;
    if (timer >= kTick)
    {
        timer = 0.0f;
        m_time -= kTick;
        if (m_time <= -kTick)
        {
            GetNode().SetActive(false);
            if (!Dismissed())
            {
                Invoke(kShowCartRed, kReturnDelay);
            }
        }
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(d));
    return buffer;
}

void SkyCartTime::ShowCartRed()
{
    const ConfigInfo config = HttpDataManager::GetConfigInfo();
    m_time = static_cast<float>(config.taobao_appear_time);
    // A return scheduled before the host's dismissal must not bring the button back that day.
    GetNode().SetActive(config.taobao__icon_home && !Dismissed());
}
