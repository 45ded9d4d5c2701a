/*
 * Simulates a mediated ad network on the desktop: loads take time and can fail, m_screen draws the
 * ads, and listeners are called from a thread of its own. Post queues commands for that thread,
 * After schedules timed events on it, and OnScreen queues drawing for the main thread's next
 * frame. Screen events travel back through OnScreenEvent and Deliver. Slots, queues and flags are
 * shared under m_mutex, while the events, the clock m_now and the random source belong to the
 * network thread. In lockstep mode each frame waits for that thread; otherwise it follows the
 * steady clock.
 */
#include "platform/desktop/DesktopAdNetwork.h"

#include "base/Settings.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>

namespace platform
{

namespace
{

const char *FormatName(AdFormat format)
{
    switch (format)
    {
    case AdFormat::RewardedVideo:
        return "RewardedVideo";
    case AdFormat::Interstitial:
        return "Interstitial";
    case AdFormat::Banner:
        return "Banner";
    case AdFormat::Native:
        return "Native";
    }
    return "";
}

// These two formats pause the game and exclude each other through m_fullScreenBusy.
bool IsFullScreen(AdFormat format)
{
    return format == AdFormat::RewardedVideo || format == AdFormat::Interstitial;
}

bool IsLowerHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

/// The network's ids: a lowercase letter and 13 lowercase hexadecimal digits.
bool IsNetworkId(std::string_view id)
{
    return id.size() == 14 && id[0] >= 'a' && id[0] <= 'z' && IsLowerHex(id.substr(1));
}

// Accepts the text when strtod consumed all of it, so "1.5s" gives the fallback. The empty text
// needs its own test: strtod stops at its start, which is also its end, and would give 0.
double Number(const base::Settings &settings, std::string_view path, double fallback)
{
    const std::string text = settings.GetOr(path);
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return text.empty() || end != text.c_str() + text.size() ? fallback : value;
}

/// Ad sources the network mediates besides firm 100050.
constexpr int kOtherFirms[] = {8, 15, 22, 28};

// Holds no picture itself: the screen is told of a card by the view's id, and queued drawing
// carries that id instead of the view.
class DesktopNativeView final : public NativeAdView
{
  public:
    DesktopNativeView(const NativeAdLayout &layout, std::uint64_t id) : m_layout(layout), m_id(id)
    {
    }
    const NativeAdLayout &Layout() const override
    {
        return m_layout;
    }
    std::uint64_t Id() const
    {
        return m_id;
    }

  private:
    NativeAdLayout m_layout;
    std::uint64_t m_id;
};

} // namespace

// 0 stands for a null view or one of another type. CreateNativeView counts from 1, so 0 cannot be
// a real id.
std::uint64_t DesktopAdNetwork::ViewIdOf(const std::shared_ptr<NativeAdView> &view)
{
    const auto *own = dynamic_cast<const DesktopNativeView *>(view.get());
    return own != nullptr ? own->Id() : 0;
}

DesktopAdNetwork::Options DesktopAdNetwork::OptionsFrom(const base::Settings &settings, std::uint32_t seed,
                                                        bool lockstep)
{
    Options options;
    const std::string mode = settings.GetOr("adnet.mode", "fill");
    // Any text other than the two failing modes, a misspelt one included, means Fill.
    options.mode = mode == "no_fill" ? Mode::NoFill : (mode == "no_network" ? Mode::NoNetwork : Mode::Fill);
    // Each field's current value is passed as its own fallback, so the numeric defaults are kept
    // in Options alone.
    options.loadDelay = Number(settings, "adnet.load_delay", options.loadDelay);
    options.fillRate = Number(settings, "adnet.fill_rate", options.fillRate);
    options.share100050 = Number(settings, "adnet.share_100050", options.share100050);
    options.videoSeconds = Number(settings, "adnet.video_seconds", options.videoSeconds);
    options.interstitialSeconds = Number(settings, "adnet.interstitial_seconds", options.interstitialSeconds);
    options.bannerRefresh = Number(settings, "adnet.banner_refresh", options.bannerRefresh);
    options.seed = seed;
    options.lockstep = lockstep;
    options.rewardCallbackUrl = settings.GetOr("adnet.reward_callback_url");
    options.rewardSecret = settings.GetOr("adnet.reward_secret");
    return options;
}

DesktopAdNetwork &DesktopAdNetwork::InstallOn(engine::Engine &engine, const Options &options)
{
    DesktopAdNetwork &network = engine.GetService<DesktopAdNetwork>();
    network.Start(options);
    // The engine owns the network; the slot only points at it and is cleared when it goes.
    AdNetwork::Install(std::shared_ptr<AdNetwork>(&network, [](AdNetwork *) {}));
    return network;
}

// Hooks up the screen and the frame stage but starts no thread; commands posted before Start wait
// in the queue.
DesktopAdNetwork::DesktopAdNetwork(engine::Engine &engine) : m_engine(engine)
{
    m_screen.SetListener([this](const DesktopAdScreen::Event &event) { OnScreenEvent(event); });
    m_stage = m_engine.AddStage(engine::Stage::Tweens, [this] { OnFrame(); });
}

DesktopAdNetwork::~DesktopAdNetwork()
{
    {
        // The flag is set under the mutex so that the thread cannot miss it between testing its
        // wait condition and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
    {
        // Joined before the rest of the teardown: the thread's commands use the slots, the
        // listeners and the screen queue, all members of this object.
        m_thread.join();
    }
    m_engine.RemoveStage(m_stage);
    m_screen.Clear();
    // If the network goes away during a full-screen ad, the game would otherwise stay at time
    // scale 0.
    if (m_paused)
    {
        engine::Time::SetTimeScale(m_savedTimeScale);
    }
    // Another network may have been installed since; its entry is then left alone.
    if (AdNetwork::Current().get() == this)
    {
        AdNetwork::Install(nullptr);
    }
}

void DesktopAdNetwork::Start(const Options &options)
{
    std::lock_guard lock(m_mutex);
    // A second call changes nothing, its options included, because the running thread reads
    // m_options without the lock.
    if (m_started)
    {
        return;
    }
    m_started = true;
    m_options = options;
    m_random.seed(options.seed);
    m_rewardCallback = std::make_unique<DesktopRewardCallback>(options.rewardCallbackUrl, options.rewardSecret);
    // ThreadMain begins by locking m_mutex, so the new thread waits until Start has returned.
    m_thread = std::thread([this] { ThreadMain(); });
}

// --- the network's thread ---

void DesktopAdNetwork::Post(std::function<void()> command)
{
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    // In lockstep the command waits for the next frame's tick, which keeps the moment it runs
    // independent of thread timing.
    if (!m_options.lockstep)
    {
        m_wake.notify_all();
    }
}

// Belongs on the network thread, which alone touches m_events, m_now and m_nextSeq, so it takes no
// lock; code on other threads gets here through Post. A negative delay counts as 0, and an event
// due now still fires in the current Drain.
void DesktopAdNetwork::After(double delay, std::function<void()> fire)
{
    m_events.push_back({m_now + std::max(0.0, delay), m_nextSeq++, std::move(fire)});
}

// Both modes release m_mutex around Drain, because commands lock it themselves and call listeners
// that may call back into the network.
void DesktopAdNetwork::ThreadMain()
{
    std::unique_lock lock(m_mutex);
    if (m_options.lockstep)
    {
        // One round per frame: OnFrame raises m_tickRequested and sleeps until m_tickDone catches
        // up. Time here is the frame's time, not this thread's own clock.
        while (true)
        {
            m_wake.wait(lock, [this] { return m_stop || m_tickRequested != m_tickDone; });
            if (m_stop)
            {
                break;
            }
            const std::uint64_t tick = m_tickRequested;
            m_now = m_tickTime;
            lock.unlock();
            Drain();
            lock.lock();
            m_tickDone = tick;
            m_done.notify_all();
        }
        // Lets go of anyone still waiting for a tick that will not be run.
        m_tickDone = m_tickRequested;
        m_done.notify_all();
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    while (!m_stop)
    {
        m_now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lock.unlock();
        Drain();
        lock.lock();
        // A command posted after Drain found the queue empty, but before the lock was retaken, is
        // served without sleeping first.
        if (m_stop || !m_commands.empty())
        {
            continue;
        }
        if (m_events.empty())
        {
            m_wake.wait(lock, [this] { return m_stop || !m_commands.empty(); });
            continue;
        }
        // m_events is not sorted, so the earliest due time has to be searched for; the thread then
        // sleeps until that time or until a command arrives.
        double due = m_events.front().due;
        for (const Event &event : m_events)
        {
            due = std::min(due, event.due);
        }
        const auto deadline =
            start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(due));
        m_wake.wait_until(lock, deadline, [this] { return m_stop || !m_commands.empty(); });
    }
}

// Runs queued commands first, then due events one at a time, looking at the commands again after
// each. A callback may post or schedule more work, and whatever of it is due by m_now runs in the
// same call.
void DesktopAdNetwork::Drain()
{
    while (true)
    {
        std::function<void()> command;
        {
            std::lock_guard lock(m_mutex);
            // Tested between two pieces of work, so on shutdown the rest of the queue is dropped
            // and the join waits for the one in progress.
            if (m_stop)
            {
                return;
            }
            if (!m_commands.empty())
            {
                command = std::move(m_commands.front());
                m_commands.pop_front();
            }
        }
        if (command)
        {
            command();
            continue;
        }
        // The earliest event that is due; equal times in the order they were scheduled.
        auto next = m_events.end();
        for (auto it = m_events.begin(); it != m_events.end(); ++it)
        {
            // The pair compares due time first and sequence number second: (2.0, 7) runs before
            // (2.0, 9) but after (1.5, 12).
            if (it->due <= m_now &&
                (next == m_events.end() || std::tie(it->due, it->seq) < std::tie(next->due, next->seq)))
            {
                next = it;
            }
        }
        if (next == m_events.end())
        {
            return;
        }
        // Moved out and erased before the call, since the callback may use After, which grows
        // m_events and may invalidate the iterator.
        std::function<void()> fire = std::move(next->fire);
        m_events.erase(next);
        fire();
    }
}

// Carries a listener call to the network thread, where it may draw from the random source. Without
// jitter it runs there as an ordinary command, in posting order.
void DesktopAdNetwork::Deliver(std::function<void()> call)
{
    Post(
        [this, call = std::move(call)]() mutable
        {
            if (m_options.callbackJitter <= 0.0)
            {
                call();
                return;
            }
            // A little later, at a moment of the network's choosing, but never before an earlier callback.
            m_lastDelivery = std::max(m_lastDelivery, m_now + m_options.callbackJitter * Uniform());
            // If the drawn times are 10.12 and then 10.07, the maximum raises the second to 10.12.
            // After expects a delay, hence the subtraction of m_now.
            After(m_lastDelivery - m_now, std::move(call));
        });
}

// --- the main thread's frame ---

void DesktopAdNetwork::OnFrame()
{
    // The work runs outside the lock because a screen event raised by it would reach Post, which
    // takes m_mutex again.
    std::deque<std::function<void()>> screenWork;
    {
        std::lock_guard lock(m_mutex);
        screenWork.swap(m_screenWork);
    }
    for (auto &work : screenWork)
    {
        work();
    }
    // Comes before the tick, so in lockstep an event raised here can reach its listener in this
    // same frame. Drawing that the listener asks for during the tick waits for the next frame.
    m_screen.Update(engine::Time::RealTime());
    if (!m_options.lockstep)
    {
        return;
    }
    std::unique_lock lock(m_mutex);
    // With no thread running, nobody would answer the tick and the wait below would not end.
    if (!m_started || m_stop)
    {
        return;
    }
    m_tickTime = engine::Time::RealTime();
    const std::uint64_t tick = ++m_tickRequested;
    m_wake.notify_all();
    // Blocks the main thread until the tick has been drained, so in this mode a listener must not
    // wait for the main thread.
    m_done.wait(lock, [this, tick] { return m_tickDone >= tick; });
}

void DesktopAdNetwork::OnScreen(std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    m_screenWork.push_back(std::move(work));
}

void DesktopAdNetwork::Pause(bool paused)
{
    // Repeated calls are ignored: pausing twice would save time scale 0 as the one to restore.
    if (paused == m_paused)
    {
        return;
    }
    m_paused = paused;
    // What a phone does when the ad's own screen covers the game: the game is paused and gets no time
    // until the ad is gone.
    if (paused)
    {
        m_savedTimeScale = engine::Time::TimeScale();
        engine::Time::SetTimeScale(0.0f);
    }
    else
    {
        engine::Time::SetTimeScale(m_savedTimeScale);
    }
    m_engine.SetApplicationPaused(paused);
}

// Called on the main thread. The pause takes effect here at once, while listeners hear of the
// event later on the network thread; the lambdas therefore hold their own copies of the placement
// and the info.
void DesktopAdNetwork::OnScreenEvent(const DesktopAdScreen::Event &event)
{
    using Kind = DesktopAdScreen::Event::Kind;
    const std::string placement = event.placement;
    const AdCallbackInfo info = event.info;
    const bool fullScreen = event.format == AdFormat::RewardedVideo || event.format == AdFormat::Interstitial;
    if (fullScreen && event.kind == Kind::Shown)
    {
        Pause(true);
    }
    if (fullScreen && event.kind == Kind::Closed)
    {
        Pause(false);
    }
    switch (event.format)
    {
    case AdFormat::RewardedVideo:
        Deliver(
            [this, kind = event.kind, placement, info, completed = event.completed]
            {
                auto listener = Listener(m_videoListener);
                if (listener && kind == Kind::Closed)
                {
                    listener->OnRewardedVideoClosed(placement, completed, info);
                }
                // Done after the close was told and before the listener test: without a listener
                // the busy flag must drop all the same, or no further full-screen ad could be
                // shown.
                if (kind == Kind::Closed)
                {
                    EndFullScreen();
                }
                if (!listener)
                {
                    return;
                }
                switch (kind)
                {
                case Kind::Shown:
                    listener->OnRewardedVideoPlayStart(placement, info);
                    break;
                case Kind::Completed:
                    // The game's server hears of the reward from the network before the game does, so
                    // the credit the game then asks for finds its video confirmed.
                    if (const std::string user = UserId(); !user.empty() && m_rewardCallback)
                    {
                        m_rewardCallback->Confirm(user, placement);
                    }
                    // Told even when no user id is set; just the confirmation above is skipped
                    // then.
                    listener->OnRewardedVideoReward(placement, info);
                    listener->OnRewardedVideoPlayEnd(placement, info);
                    break;
                case Kind::Clicked:
                    listener->OnRewardedVideoClicked(placement, info);
                    break;
                case Kind::Closed:
                    break;
                case Kind::CloseCard:
                    break;
                }
            });
        break;
    case AdFormat::Interstitial:
        Deliver(
            [this, kind = event.kind, placement, info]
            {
                auto listener = Listener(m_interstitialListener);
                if (listener && kind == Kind::Closed)
                {
                    listener->OnInterstitialClosed(placement, info);
                }
                // As for videos, the busy flag drops whether or not a listener is set.
                if (kind == Kind::Closed)
                {
                    EndFullScreen();
                }
                if (!listener)
                {
                    return;
                }
                if (kind == Kind::Shown)
                {
                    listener->OnInterstitialShow(placement, info);
                }
                else if (kind == Kind::Clicked)
                {
                    listener->OnInterstitialClicked(placement, info);
                }
            });
        break;
    case AdFormat::Banner:
        Deliver(
            [this, kind = event.kind, placement, info]
            {
                if (kind == Kind::Shown)
                {
                    // Each showing gets a fresh number. A refresh timer remembers its own and
                    // gives up once the placement has another, so a banner shown again does not
                    // end up with two timers.
                    const std::uint64_t banner = m_nextBanner++;
                    m_bannerShown[placement] = banner;
                    ScheduleRefresh(placement, banner);
                }
                if (kind == Kind::Closed)
                {
                    // A banner stays Ready while it is shown, so its close has to empty the slot;
                    // another showing then needs a new load. The scope ends here so that m_mutex
                    // is free when the listener is called.
                    m_bannerShown.erase(placement);
                    std::lock_guard lock(m_mutex);
                    m_slots[placement].state = State::Idle;
                }
                auto listener = Listener(m_bannerListener);
                if (!listener)
                {
                    return;
                }
                if (kind == Kind::Shown)
                {
                    listener->OnBannerShow(placement, info);
                }
                else if (kind == Kind::Clicked)
                {
                    listener->OnBannerClicked(placement, info);
                }
                else if (kind == Kind::Closed)
                {
                    listener->OnBannerClose(placement, info);
                }
            });
        break;
    case AdFormat::Native:
        Deliver(
            [this, kind = event.kind, placement, info]
            {
                auto listener = Listener(m_nativeListener);
                if (!listener)
                {
                    return;
                }
                if (kind == Kind::Shown)
                {
                    listener->OnNativeShow(placement, info);
                }
                else if (kind == Kind::Clicked)
                {
                    listener->OnNativeClicked(placement, info);
                }
                else if (kind == Kind::CloseCard)
                {
                    // The button is reported and nothing more; the card is taken down through
                    // CleanNativeView.
                    listener->OnNativeCloseButton(placement, info);
                }
            });
        break;
    }
}

// --- set-up ---

void DesktopAdNetwork::Initialize(const std::string &appId, const std::string &appKey, InitCallback done)
{
    // The check runs on the network thread and the answer follows 0.3 seconds later, so done is
    // called on that thread and not from inside Initialize.
    Post(
        [this, appId, appKey, done = std::move(done)]
        {
            std::string problem;
            if (!IsNetworkId(appId))
            {
                problem = "app id missing or malformed";
            }
            else if (appKey.size() != 32 || !IsLowerHex(appKey))
            {
                problem = "app key missing or malformed";
            }
            After(0.3,
                  [this, problem, done]
                  {
                      {
                          std::lock_guard lock(m_mutex);
                          // A failed later attempt does not undo an earlier success.
                          m_initialised = m_initialised || problem.empty();
                      }
                      if (done)
                      {
                          // The lock is already released, so the callback may start loads
                          // directly.
                          done(problem.empty(), problem);
                      }
                  });
        });
}

void DesktopAdNetwork::InitCustomMap(const Extras &map)
{
    std::lock_guard lock(m_mutex);
    m_customMap = map;
    // A map without "user_id" keeps the earlier user; a rewarded video load can set it as well.
    if (const auto it = map.find("user_id"); it != map.end())
    {
        m_userId = it->second;
    }
}

std::string DesktopAdNetwork::UserId() const
{
    std::lock_guard lock(m_mutex);
    return m_userId;
}

DesktopAdNetwork::Extras DesktopAdNetwork::CustomMap() const
{
    std::lock_guard lock(m_mutex);
    return m_customMap;
}

void DesktopAdNetwork::SetRewardedVideoListener(std::shared_ptr<RewardedVideoListener> listener)
{
    std::lock_guard lock(m_listenerMutex);
    m_videoListener = listener;
}

void DesktopAdNetwork::SetInterstitialListener(std::shared_ptr<InterstitialListener> listener)
{
    std::lock_guard lock(m_listenerMutex);
    m_interstitialListener = listener;
}

void DesktopAdNetwork::SetBannerListener(std::shared_ptr<BannerListener> listener)
{
    std::lock_guard lock(m_listenerMutex);
    m_bannerListener = listener;
}

void DesktopAdNetwork::SetNativeListener(std::shared_ptr<NativeListener> listener)
{
    std::lock_guard lock(m_listenerMutex);
    m_nativeListener = listener;
}

// --- loading ---

int DesktopAdNetwork::LoadRequests(const std::string &placement) const
{
    // The count includes requests that joined a load under way or found an ad already waiting. An
    // unknown placement gives 0 and creates no slot.
    std::lock_guard lock(m_mutex);
    const auto it = m_slots.find(placement);
    return it == m_slots.end() ? 0 : it->second.requests;
}

void DesktopAdNetwork::Load(AdFormat format, const std::string &placement)
{
    {
        std::lock_guard lock(m_mutex);
        // The request is counted on the caller's thread at once, while the slot's state changes
        // when StartLoad runs on the network thread.
        Slot &slot = m_slots[placement];
        slot.format = format;
        slot.requests++;
    }
    Post([this, format, placement] { StartLoad(format, placement); });
}

void DesktopAdNetwork::StartLoad(AdFormat format, const std::string &placement)
{
    // The slot's state decides: Idle starts a timed load, Loading adds nothing because the
    // FinishLoad to come answers both requests, and Ready repeats the loaded callback. The state
    // is copied out so that the lock is not held while events are scheduled.
    State state;
    {
        std::lock_guard lock(m_mutex);
        Slot &slot = m_slots[placement];
        state = slot.state;
        if (state == State::Idle)
        {
            slot.state = State::Loading;
        }
    }
    if (state == State::Loading)
    {
        return; // joins the load under way
    }
    if (state == State::Idle)
    {
        // The factor runs from 0.5 up to 1.5, so a load delay of 2 seconds gives 1 to 3 seconds.
        After(m_options.loadDelay * (0.5 + Uniform()), [this, format, placement] { FinishLoad(format, placement); });
        return;
    }
    // An ad waits: say so again, unless it was shown meanwhile; then this request loads a new one.
    After(0.0,
          [this, format, placement]
          {
              bool ready;
              {
                  std::lock_guard lock(m_mutex);
                  ready = m_slots[placement].state == State::Ready;
              }
              if (ready)
              {
                  Announce(format, placement, std::nullopt);
              }
              else
              {
                  StartLoad(format, placement);
              }
          });
}

// For the network thread, as m_random has no lock. Values start at 0 and stay below 1, so with the
// "<" tests a rate of 1 passes and a rate of 0 fails.
double DesktopAdNetwork::Uniform()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
}

void DesktopAdNetwork::FinishLoad(AdFormat format, const std::string &placement)
{
    std::optional<AdError> error;
    bool initialised;
    {
        std::lock_guard lock(m_mutex);
        initialised = m_initialised;
    }
    // Drawn before the checks, so a load takes this number from the random source whatever its
    // outcome.
    const double roll = Uniform();
    // The first matching cause is the one reported: a missing initialisation hides the network
    // mode, and both hide the fill rate.
    if (!initialised)
    {
        error = AdError{kNotInitialised, "sdk not initialised"};
    }
    else if (m_options.mode == Mode::NoNetwork)
    {
        error = AdError{kNetworkError, "network error: no connection"};
    }
    else if (m_options.mode == Mode::NoFill || roll >= m_options.fillRate)
    {
        error = AdError{kNoFill, "no fill"};
    }
    {
        std::lock_guard lock(m_mutex);
        Slot &slot = m_slots[placement];
        if (error)
        {
            // There is no retry here; an Idle slot lets the next Load start over.
            slot.state = State::Idle;
        }
        else
        {
            slot.state = State::Ready;
            slot.info = MakeInfo(format, placement);
            slot.creative = static_cast<int>(m_random() % 4);
        }
    }
    // Called after the lock is released: a listener is free to ask whether the ad is ready or to
    // show it, and both lock m_mutex.
    Announce(format, placement, error);
}

void DesktopAdNetwork::Announce(AdFormat format, const std::string &placement, const std::optional<AdError> &error)
{
    // The error chooses between the two callbacks of each format. StartLoad passes none to repeat
    // a success for an ad that is still waiting.
    switch (format)
    {
    case AdFormat::RewardedVideo:
        if (auto listener = Listener(m_videoListener))
        {
            error ? listener->OnRewardedVideoLoadFailed(placement, *error) : listener->OnRewardedVideoLoaded(placement);
        }
        break;
    case AdFormat::Interstitial:
        if (auto listener = Listener(m_interstitialListener))
        {
            error ? listener->OnInterstitialLoadFailed(placement, *error) : listener->OnInterstitialLoaded(placement);
        }
        break;
    case AdFormat::Banner:
        if (auto listener = Listener(m_bannerListener))
        {
            error ? listener->OnBannerLoadFailed(placement, *error) : listener->OnBannerLoaded(placement);
        }
        break;
    case AdFormat::Native:
        if (auto listener = Listener(m_nativeListener))
        {
            error ? listener->OnNativeLoadFailed(placement, *error) : listener->OnNativeLoaded(placement);
        }
        break;
    }
}

AdCallbackInfo DesktopAdNetwork::MakeInfo(AdFormat format, const std::string &placement)
{
    // Called with m_mutex held, on the network's thread (the random source is its own).
    AdCallbackInfo info;
    info.adunitId = placement;
    info.adunitFormat = FormatName(format);
    info.currency = "CNY";
    // With a share of 0.7, draws below 0.7 give 100050 and the others pick one of the remaining
    // firms.
    info.networkFirmId = Uniform() < m_options.share100050 ? 100050 : kOtherFirms[m_random() % std::size(kOtherFirms)];
    info.adsourceIndex = static_cast<int>(m_random() % 4);
    const double ecpm = 5.0 + Uniform() * 55.0; // yuan per thousand impressions
    // Rounds to a tenth of a yuan and converts to a single impression: 23.46 becomes 235 tenths,
    // and so 0.0235 yuan.
    info.publisherRevenue = std::round(ecpm * 10.0) / 10000.0;
    info.precision = info.adsourceIndex == 0 ? "exact" : "estimated";
    // The offsets fix the length: seven digits here, six for the source id below.
    info.networkPlacementId = std::to_string(1000000 + m_random() % 9000000);
    info.adsourceId = std::to_string(100000 + m_random() % 900000);
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
    {
        info.showId += kHex[m_random() % 16];
    }
    // InitCustomMap may replace this map from another thread, which is one reason for the caller's
    // lock.
    info.segmentId = m_customMap.empty() ? 0 : 1;
    return info;
}

bool DesktopAdNetwork::IsReady(AdFormat format, const std::string &placement)
{
    std::lock_guard lock(m_mutex);
    // While a full-screen ad is up, another one that has finished loading keeps its Ready state
    // but is reported as not ready. Banners and native ads are unaffected.
    if (m_fullScreenBusy && IsFullScreen(format))
    {
        return false;
    }
    const auto it = m_slots.find(placement);
    return it != m_slots.end() && it->second.state == State::Ready;
}

// Tests and claims the ad under one lock, so two shows cannot get the same one. The slot is Idle
// afterwards, which lets the next ad load while this one is still on the screen. Banners do not go
// through here and stay Ready.
std::optional<std::pair<AdCallbackInfo, int>> DesktopAdNetwork::Take(AdFormat format, const std::string &placement)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_slots.find(placement);
    if (it == m_slots.end() || it->second.state != State::Ready || (m_fullScreenBusy && IsFullScreen(format)))
    {
        return std::nullopt;
    }
    it->second.state = State::Idle;
    // One full-screen ad at a time: the next is neither ready nor shown before this one's close is told.
    m_fullScreenBusy = m_fullScreenBusy || IsFullScreen(format);
    return std::pair{it->second.info, it->second.creative};
}

void DesktopAdNetwork::EndFullScreen()
{
    std::lock_guard lock(m_mutex);
    m_fullScreenBusy = false;
}

// --- full-screen formats ---

void DesktopAdNetwork::LoadRewardedVideo(const std::string &placement, const Extras &extras)
{
    // The id is not tied to this load: the confirmation in OnScreenEvent uses whichever user is
    // current when a video completes.
    if (const auto it = extras.find("user_id"); it != extras.end())
    {
        std::lock_guard lock(m_mutex);
        m_userId = it->second;
    }
    Load(AdFormat::RewardedVideo, placement);
}

bool DesktopAdNetwork::IsRewardedVideoReady(const std::string &placement)
{
    return IsReady(AdFormat::RewardedVideo, placement);
}

void DesktopAdNetwork::ShowRewardedVideo(const std::string &placement)
{
    ShowFullScreen(AdFormat::RewardedVideo, placement);
}

void DesktopAdNetwork::ShowFullScreen(AdFormat format, const std::string &placement)
{
    const bool video = format == AdFormat::RewardedVideo;
    const auto ad = Take(format, placement);
    if (!ad)
    {
        // Posted, so the caller hears of the failure on the network thread and not from inside its
        // own show call. The info is empty because no ad was taken.
        Post(
            [this, video, placement]
            {
                const AdError error{kNotReady, "no ad ready"};
                if (!video)
                {
                    if (auto listener = Listener(m_interstitialListener))
                    {
                        listener->OnInterstitialShowFailed(placement, error, {});
                    }
                }
                else if (auto listener = Listener(m_videoListener))
                {
                    listener->OnRewardedVideoPlayFailed(placement, error, {});
                }
            });
        return;
    }
    const double seconds = video ? m_options.videoSeconds : m_options.interstitialSeconds;
    // The screen is used from the main thread, so the showing waits for the next OnFrame. The ad
    // is captured by copy, since its slot may have been filled again by then.
    OnScreen([this, format, placement, ad, seconds]
             { m_screen.ShowFullScreen(format, placement, ad->first, ad->second, seconds, engine::Time::RealTime()); });
}

void DesktopAdNetwork::LoadInterstitial(const std::string &placement, const Extras &)
{
    Load(AdFormat::Interstitial, placement);
}

bool DesktopAdNetwork::IsInterstitialReady(const std::string &placement)
{
    return IsReady(AdFormat::Interstitial, placement);
}

void DesktopAdNetwork::ShowInterstitial(const std::string &placement)
{
    ShowFullScreen(AdFormat::Interstitial, placement);
}

// --- banner ---

void DesktopAdNetwork::LoadBanner(const std::string &placement, int width, int height)
{
    {
        std::lock_guard lock(m_mutex);
        Slot &slot = m_slots[placement];
        // Kept in the slot until ShowBanner reads it. A zero or negative height becomes 150.
        slot.bannerHeight = height > 0 ? height : 150;
        (void)width; // the strip always spans the screen
    }
    Load(AdFormat::Banner, placement);
}

bool DesktopAdNetwork::IsBannerReady(const std::string &placement)
{
    return IsReady(AdFormat::Banner, placement);
}

void DesktopAdNetwork::ShowBanner(const std::string &placement, BannerPosition position)
{
    AdCallbackInfo info;
    int creative = 0;
    int height = 150;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_slots.find(placement);
        // Silent, unlike the full-screen formats: no callback tells the caller that there was
        // nothing to show.
        if (it == m_slots.end() || it->second.state != State::Ready)
        {
            return;
        }
        // The ad is copied and the slot left Ready, in contrast to Take.
        info = it->second.info;
        creative = it->second.creative;
        height = it->second.bannerHeight;
    }
    OnScreen([this, placement, info, creative, position, height]
             { m_screen.ShowBanner(placement, info, creative, position, height); });
}

// One timer per showing, renewed at each firing. A refresh that does not fill leaves the old ad on
// the screen and keeps the timer going.
void DesktopAdNetwork::ScheduleRefresh(const std::string &placement, std::uint64_t banner)
{
    After(m_options.bannerRefresh,
          [this, placement, banner]
          {
              const auto it = m_bannerShown.find(placement);
              if (it == m_bannerShown.end() || it->second != banner)
              {
                  return; // hidden or replaced since
              }
              const bool fill = m_options.mode == Mode::Fill && Uniform() < m_options.fillRate;
              AdCallbackInfo info;
              int creative = 0;
              if (fill)
              {
                  std::lock_guard lock(m_mutex);
                  Slot &slot = m_slots[placement];
                  slot.info = MakeInfo(AdFormat::Banner, placement);
                  // Advances by 1 to 3 among 4 creatives, so the new one differs from the last:
                  // from 2, with a remainder of 1, it becomes (2 + 1 + 1) % 4 = 0.
                  slot.creative = (slot.creative + 1 + static_cast<int>(m_random() % 3)) % 4;
                  info = slot.info;
                  creative = slot.creative;
              }
              if (fill)
              {
                  OnScreen([this, placement, info, creative] { m_screen.RefreshBanner(placement, info, creative); });
              }
              ScheduleRefresh(placement, banner);
              if (auto listener = Listener(m_bannerListener))
              {
                  fill ? listener->OnBannerAutoRefreshed(placement, info)
                       : listener->OnBannerAutoRefreshFailed(placement, {kNoFill, "no fill"});
              }
          });
}

void DesktopAdNetwork::HideBanner(const std::string &placement)
{
    // m_bannerShown is used on the network thread without a lock, so the erase is posted there; a
    // refresh timer that finds no entry stops. This method does not touch the slot's ad.
    Post([this, placement] { m_bannerShown.erase(placement); });
    OnScreen([this, placement] { m_screen.RemoveBanner(placement); });
}

void DesktopAdNetwork::RemoveBanner(const std::string &placement)
{
    {
        std::lock_guard lock(m_mutex);
        // Discards the waiting ad besides hiding the banner. A load under way stays Loading and
        // still finishes.
        if (const auto it = m_slots.find(placement); it != m_slots.end() && it->second.state == State::Ready)
        {
            it->second.state = State::Idle;
        }
    }
    HideBanner(placement);
}

// --- native ---

void DesktopAdNetwork::SetNativeLocalExtras(const std::string &placement, const Extras &extras)
{
    std::lock_guard lock(m_mutex);
    m_slots[placement].localExtras = extras;
}

void DesktopAdNetwork::LoadNative(const std::string &placement, const Extras &)
{
    Load(AdFormat::Native, placement);
}

bool DesktopAdNetwork::IsNativeReady(const std::string &placement)
{
    return IsReady(AdFormat::Native, placement);
}

std::shared_ptr<NativeAdView> DesktopAdNetwork::CreateNativeView(const NativeAdLayout &layout)
{
    // Static and atomic, so ids are unique in the process even when views are created on several
    // threads or by several networks.
    static std::atomic<std::uint64_t> next{1};
    return std::make_shared<DesktopNativeView>(layout, next++);
}

void DesktopAdNetwork::RenderNative(const std::string &placement, const std::shared_ptr<NativeAdView> &view)
{
    const std::uint64_t id = ViewIdOf(view);
    // Tested before Take, so that a null or foreign view does not use up the waiting ad.
    if (id == 0)
    {
        return;
    }
    const auto ad = Take(AdFormat::Native, placement);
    // No listener hears of this failure; it is logged instead.
    if (!ad)
    {
        engine::Log::Warning("ad network: no native ad ready for " + placement);
        return;
    }
    // The layout is copied, so the caller may release the view before the card is drawn.
    OnScreen([this, id, placement, ad, layout = view->Layout()]
             { m_screen.ShowCard(id, placement, ad->first, ad->second, layout); });
}

void DesktopAdNetwork::CleanNativeView(const std::shared_ptr<NativeAdView> &view)
{
    // Null and foreign views are ignored. Queued behind earlier drawing, the removal also follows
    // a RenderNative made just before it.
    if (const std::uint64_t id = ViewIdOf(view); id != 0)
    {
        OnScreen([this, id] { m_screen.RemoveCard(id); });
    }
}

} // namespace platform
