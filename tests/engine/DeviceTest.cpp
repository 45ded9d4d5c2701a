/*
 * Checks the device id, the opening of addresses, vibration and the forced network state against a
 * temporary data directory. Addresses go to a small shell script in place of the real browser
 * launcher; it writes what it received to a record file that the tests poll for. Whether an
 * address is launched or just logged depends on the display variables, so the tests set or clear
 * those around each OpenUrl call and restore them afterwards.
 */
#include "engine/Device.h"

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "support/EngineTest.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using engine::Device;
using engine::OpenUrlResult;

namespace
{

/// Sets or clears an environment variable for one test and puts it back afterwards.
class ScopedEnv
{
  public:
    // Keeps the name pointer without copying the text, so the name must outlive the object; the
    // tests pass literals. A null value clears the variable, while an empty string would set it to
    // empty.
    ScopedEnv(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
        {
            // Copied at once, because the setenv or unsetenv below may invalidate the pointer
            // getenv returned.
            m_old = old;
        }
        if (value != nullptr)
        {
            ::setenv(name, value, 1);
        }
        else
        {
            ::unsetenv(name);
        }
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
    ~ScopedEnv()
    {
        // A variable that was unset before is unset again, not left empty. Guards on the same name
        // undo each other in reverse order of construction, which ends at the first value.
        if (m_old)
        {
            ::setenv(m_name, m_old->c_str(), 1);
        }
        else
        {
            ::unsetenv(m_name);
        }
    }

  private:
    const char *m_name;
    std::optional<std::string> m_old;
};

/// Every log line while it lives.
class LogCapture
{
  public:
    LogCapture()
    {
        m_id = engine::Log::Subscribe([this](engine::LogLevel, const std::string &line) { lines.push_back(line); });
    }
    // The subscribed lambda holds this object's address, so the object must stay where it is until
    // the destructor unsubscribes.
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
    ~LogCapture()
    {
        engine::Log::Unsubscribe(m_id);
    }
    bool Contains(const std::string &text) const
    {
        for (const auto &line : lines)
        {
            if (line.find(text) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> lines;

  private:
    engine::Log::ListenerId m_id = 0;
};

class DeviceTest : public testing_support::EngineTest
{
  protected:
    /// A stand-in browser launcher that records how many arguments it got and the first one.
    std::filesystem::path FakeOpener()
    {
        const auto script = DataDir() / "fake-xdg-open";
        // The script writes the argument count, a newline and the first argument without a
        // trailing newline, so one address gives "1\n" followed by the address. It fills a .tmp
        // file and renames it, so a polling reader finds either no record or a complete one.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"" << Record().string() << ".tmp\"\n"
                              << "mv \"" << Record().string() << ".tmp\" \"" << Record().string() << "\"\n";
        // The script has to be executable to be launched.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }
    std::filesystem::path Record() const
    {
        return DataDir() / "opened.txt";
    }
    // The launcher runs as a separate process and may finish after OpenUrl has returned, so this
    // polls every 10 ms, 500 times, about five seconds in all. Returns nullopt if no record
    // appears by then.
    std::optional<std::string> WaitForRecord() const
    {
        for (int i = 0; i < 500; ++i)
        {
            if (auto text = engine::AtomicFile::Read(Record()))
            {
                return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
};

TEST_F(DeviceTest, DeviceIdIsMadeOnceAndKeptInTheDataDirectory)
{
    const std::string id = Device::GetDeviceUniqueIdentifier();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Device::GetDeviceUniqueIdentifier(), id);

    RestartEngine(); // a new start of the game on the same data directory
    EXPECT_EQ(Device::GetDeviceUniqueIdentifier(), id);

    const auto other = testing_support::MakeTempDir("morvessa-device-");
    // Passing a directory selects the id kept there; the check two lines below shows that making a
    // second id leaves the first one alone.
    const std::string otherId = Device::GetDeviceUniqueIdentifier(other);
    EXPECT_NE(otherId, id);
    EXPECT_EQ(Device::GetDeviceUniqueIdentifier(DataDir()), id);
    std::filesystem::remove_all(other);
}

TEST_F(DeviceTest, DamagedDeviceIdIsReplaced)
{
    engine::AtomicFile::Write(DataDir() / "device-id", "not-an-id");
    LogCapture log;
    const std::string id = Device::GetDeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(log.Contains("damaged"));
    RestartEngine();
    // The same id after a restart shows that the replacement was saved and not just used for one
    // run.
    EXPECT_EQ(Device::GetDeviceUniqueIdentifier(), id);
}

TEST_F(DeviceTest, OnlyWebAndMailAddressesAreOpened)
{
    Device::SetUrlOpener(FakeOpener());
    // With a display and a working launcher in place, a result of Refused can come just from the
    // address itself.
    ScopedEnv display("DISPLAY", ":0");
    engine::Log::SetStderrEnabled(false);
    // Covers other schemes, a longer scheme that starts with http, a missing host, blanks and line
    // breaks inside or in front, and texts a launcher could take for an option.
    for (const char *url :
         {"javascript:alert(1)", "file:///etc/passwd", "ftp://example.com/", "", "http://", "https://example.com/a b",
          "https://example.com/\n--help", "--help", "xdg-open", "httpx://example.com", " https://example.com"})
    {
        SCOPED_TRACE(url);
        EXPECT_EQ(Device::OpenUrl(url), OpenUrlResult::Refused);
    }
    engine::Log::SetStderrEnabled(true);
    EXPECT_FALSE(std::filesystem::exists(Record()));
    // The scheme is matched without regard to case. These are asked about rather than opened, so
    // nothing is launched.
    for (const char *url : {"http://example.com", "HTTPS://Example.com/path?q=1", "mailto:support@example.com"})
    {
        EXPECT_TRUE(Device::IsOpenableUrl(url)) << url;
    }
}

TEST_F(DeviceTest, AddressReachesTheLauncherAsOneArgumentWithoutAShell)
{
    Device::SetUrlOpener(FakeOpener());
    ScopedEnv display("DISPLAY", ":0");
    const auto marker = DataDir() / "injected";
    // Each of these would create the marker if a shell read the address.
    const std::string url = "https://example.com/?a=1;touch${IFS}" + marker.string() + "&b=$(touch${IFS}" +
                            marker.string() + ")|`touch${IFS}" + marker.string() + "`";
    // A shell expands ${IFS} to whitespace, so the address can carry commands without containing a
    // blank. With a real blank it would be refused, as in the test above, and the launcher would
    // not be reached.
    EXPECT_EQ(Device::OpenUrl(url), OpenUrlResult::Launched);
    const auto record = WaitForRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(*record, "1\n" + url);
    // Looked at after the record has appeared, because before that the launcher may not have run
    // yet.
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(DeviceTest, MissingLauncherFails)
{
    Device::SetUrlOpener(DataDir() / "no-such-program");
    ScopedEnv display("DISPLAY", ":0");
    engine::Log::SetStderrEnabled(false);
    EXPECT_EQ(Device::OpenUrl("https://example.com"), OpenUrlResult::Failed);
    engine::Log::SetStderrEnabled(true);
}

TEST_F(DeviceTest, WithoutADisplayTheAddressIsLogged)
{
    Device::SetUrlOpener(FakeOpener());
    // Both variables are cleared because either one, X11 or Wayland, can stand for a display.
    ScopedEnv x11("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    LogCapture log;
    EXPECT_EQ(Device::OpenUrl("https://example.com/help"), OpenUrlResult::Logged);
    EXPECT_TRUE(log.Contains("https://example.com/help"));
    // With a display the next address is launched: the launcher's record is that one, never the first.
    ScopedEnv display("DISPLAY", ":0");
    EXPECT_EQ(Device::OpenUrl("https://example.com/next"), OpenUrlResult::Launched);
    const auto record = WaitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, "1\nhttps://example.com/next");
}

TEST_F(DeviceTest, VibrateLogsWithoutAHapticDevice)
{
    // The haptic subsystem is opened just for the count and closed again before Device is used.
    // SDL_NumHaptics gives a negative number on error, which counts as no device here.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_HAPTIC), 0);
    const int haptics = SDL_NumHaptics();
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (haptics > 0)
    {
        GTEST_SKIP() << "this machine has a haptic device";
    }
    LogCapture log;
    Device::Vibrate();
    Device::Vibrate();
    // Comparing the whole list shows that the second call logs again and that no other line is
    // written.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"vibrate", "vibrate"}));
}

TEST_F(DeviceTest, ForcedReachabilityComesFromItsSettingName)
{
    struct Case
    {
        const char *text;
        std::optional<engine::NetworkReachability> expected;
    };
    const Case cases[] = {
        {"NotReachable", engine::NetworkReachability::NotReachable},
        {"ViaCarrierDataNetwork", engine::NetworkReachability::ViaCarrierDataNetwork},
        {"ViaLocalAreaNetwork", engine::NetworkReachability::ViaLocalAreaNetwork},
        {"wifi", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(engine::ParseNetworkReachability(c.text), c.expected) << c.text;
    }
    Device::ForceReachability(engine::ParseNetworkReachability("ViaCarrierDataNetwork"));
    EXPECT_EQ(Device::GetInternetReachability(), engine::NetworkReachability::ViaCarrierDataNetwork);
}

} // namespace
