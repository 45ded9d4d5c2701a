/*
 * Runs the engine's web request service against loopback HTTP servers and checks both what reaches
 * a server and what the sender gets back. Tests queue requests through the fixture's Send, which
 * appends replies to one shared list, then run frames and read that list. On the stepped clock a
 * frame waits for requests sent before it, so one Step is enough to have the answers; the fixture
 * on the machine's clock has to run frames in a loop instead. Callbacks run in the order of the
 * sends, so a reply is found by the position of its send, while a server's own record of requests
 * has no such order.
 */
#include "engine/web/WebRequests.h"

#include "engine/AtomicFile.h"
#include "engine/Clock.h"
#include "engine/FrameLoop.h"
#include "engine/Node.h"
#include "support/EngineTest.h"
#include "support/LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using engine::Node;
using engine::WebMethod;
using engine::WebReply;
using engine::WebRequest;
using engine::WebRequests;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testing_support::LoopbackServer;

namespace
{

class WebRequestsTest : public testing_support::EngineTest
{
  protected:
    /// Sends `request` for `owner` (a fresh node by default) and records the one reply.
    void Send(WebRequest request, engine::Object *owner = nullptr)
    {
        // The cast is unchecked, so an owner passed here must really be a Node. Without one, each
        // call creates its own node, and no two such requests share an owner that could end them
        // both.
        Node &node = owner == nullptr ? Node::Create("Owner") : static_cast<Node &>(*owner);
        // The callback runs in a later frame, not inside this call, so a test must step before it
        // looks at the replies.
        WebRequests::Get().Send(node, std::move(request), [this](const WebReply &reply) { replies.push_back(reply); });
    }
    static WebRequest Get(std::string url)
    {
        // The method stays at the request's default, which is GET; tests that need another set it
        // afterwards.
        WebRequest request;
        request.url = std::move(url);
        return request;
    }

    // Filled in the order of the sends, whichever server answers first, so tests may index it by
    // send position. It grows over the whole test unless the test clears it.
    std::vector<WebReply> replies;
};

TEST_F(WebRequestsTest, SendsMethodHeadersAndBodyAndReadsTheReply)
{
    // The answer echoes method and body, which ties each reply to its request. Status 201 with no
    // error lets the test show that Ok() asks for more than a missing error.
    LoopbackServer server(
        [](const LoopbackServer::Request &request) {
            return LoopbackServer::Answer(201, request.method + ":" + request.body, "Set-Cookie: abc\r\nX-Two: 2\r\n");
        });
    struct Case
    {
        WebMethod method;
        // No value means no body was set. A POST without one must still go out as a POST, and the
        // server then sees an empty body.
        std::optional<std::string> body;
        const char *method_text;
        const char *sentBody;
    };
    const Case cases[] = {
        {WebMethod::Get, std::nullopt, "GET", ""},
        {WebMethod::Post, std::string("aGVsbG8="), "POST", "aGVsbG8="},
        {WebMethod::Post, std::nullopt, "POST", ""},
        {WebMethod::Put, std::string("{}"), "PUT", "{}"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case &c = cases[i];
        // The index in the query lets the test match the server's unordered requests to the table
        // again.
        WebRequest request = Get(server.Url("/lw/user/info?case=" + std::to_string(i)));
        request.method = c.method;
        request.body = c.body;
        request.headers = {{"lang", "cn"}, {"iv", "1029384756102938"}, {"Set-Cookie", "abc"}};
        Send(request);
    }
    Step();

    ASSERT_EQ(replies.size(), 4u);
    auto requests = server.Requests(); // they travel side by side: the server sees them in any order
    ASSERT_EQ(requests.size(), 4u);
    // This compares text, which gives table order for case=0 to case=3. With more than ten cases,
    // case=10 would sort before case=2 and the loop below would compare the wrong pairs.
    std::sort(requests.begin(), requests.end(), [](const auto &a, const auto &b) { return a.target < b.target; });
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(cases[i].method_text);
        const LoopbackServer::Request &sent = requests[i];
        EXPECT_EQ(sent.method, cases[i].method_text);
        EXPECT_EQ(sent.target, "/lw/user/info?case=" + std::to_string(i));
        EXPECT_EQ(sent.body, cases[i].sentBody);
        // Ours in the order given, after the transport's own; no "Expect" wait.
        std::vector<std::string> ours;
        // Headers the transport adds itself, such as Host, are left out so that the list can be
        // compared exactly. One of ours sent twice would show as a fourth entry.
        for (const auto &[name, value] : sent.headers)
        {
            if (name == "lang" || name == "iv" || name == "Set-Cookie")
            {
                ours.push_back(name + "=" + value);
            }
        }
        EXPECT_THAT(ours, ElementsAre("lang=cn", "iv=1029384756102938", "Set-Cookie=abc"));
        EXPECT_EQ(sent.Header("Expect"), nullptr);

        EXPECT_TRUE(replies[i].error.empty()) << replies[i].error;
        EXPECT_EQ(replies[i].status, 201);
        EXPECT_FALSE(replies[i].Ok());
        // Replies need no sorting, unlike the server's requests: reply i belongs to the i-th send.
        EXPECT_EQ(replies[i].body, std::string(cases[i].method_text) + ":" + cases[i].sentBody);
        // The server wrote Set-Cookie and the lookup uses lower case, so header names match
        // whatever their case. A header that is absent gives null.
        ASSERT_NE(replies[i].Header("set-cookie"), nullptr);
        EXPECT_EQ(*replies[i].Header("set-cookie"), "abc");
    }
}

TEST_F(WebRequestsTest, UnsafeRequestsAreRefusedWithoutTouchingTheNetwork)
{
    // It would answer 200, so a request that got through would show both as a successful reply and
    // as a connection.
    LoopbackServer server([](const LoopbackServer::Request &) { return LoopbackServer::Answer(200, "ok"); });
    const std::string url = server.Url("/");
    struct Case
    {
        const char *what;
        WebRequest request;
    };
    // Each case starts from the same plain GET and changes one field, so a refusal can only come
    // from that field.
    auto with = [&](auto change)
    {
        WebRequest request = Get(url);
        change(request);
        return request;
    };
    // The ftp and scheme-less addresses carry the live server's port. If the transport tried them,
    // for instance by assuming http where no scheme is given, the connection count at the end
    // would show it.
    const Case cases[] = {
        {"file scheme", with([](WebRequest &r) { r.url = "file:///etc/passwd"; })},
        {"ftp scheme", with([&](WebRequest &r) { r.url = "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/"; })},
        {"no scheme", with([&](WebRequest &r) { r.url = "127.0.0.1:" + std::to_string(server.Port()); })},
        {"space in address", with([&](WebRequest &r) { r.url = url + " x"; })},
        {"CRLF in a value", with(
                                [](WebRequest &r) {
                                    // Written out as it stands, this value would end its own line
                                    // and start a second header, X-Admin.
                                    r.headers = {{"Set-Cookie", "abc\r\nX-Admin: 1"}};
                                })},
        {"LF in a value", with(
                              [](WebRequest &r) {
                                  r.headers = {{"code", "a\nb"}};
                              })},
        {"NUL in a value", with(
                               [](WebRequest &r) {
                                   // The explicit length of 3 keeps the NUL and the b; built from
                                   // the literal alone, the string would stop after the a.
                                   r.headers = {{"code", std::string("a\0b", 3)}};
                               })},
        {"DEL in a value", with(
                               [](WebRequest &r) {
                                   r.headers = {{"code", "a\x7f"}};
                               })},
        {"colon in a name", with(
                                [](WebRequest &r) {
                                    r.headers = {{"X-A: b", "c"}};
                                })},
        {"empty name", with(
                           [](WebRequest &r) {
                               r.headers = {{"", "c"}};
                           })},
        {"GET with a body", with([](WebRequest &r) { r.body = "x"; })},
        {"download outside", with([](WebRequest &r) { r.downloadTo = "../escape"; })},
        {"download absolute", with([](WebRequest &r) { r.downloadTo = "/tmp/escape"; })},
    };
    for (const Case &c : cases)
    {
        Send(c.request);
    }
    EXPECT_TRUE(replies.empty()) << "never from inside Send";
    // Refusals are delivered like any other reply, in the next frame and in send order, so reply i
    // can be checked against case i.
    Step();
    ASSERT_EQ(replies.size(), std::size(cases));
    for (std::size_t i = 0; i < replies.size(); ++i)
    {
        EXPECT_THAT(replies[i].error, StartsWith("refused")) << cases[i].what;
        // Status 0 means there was no HTTP answer at all.
        EXPECT_EQ(replies[i].status, 0) << cases[i].what;
    }
    // This separates a refusal made before connecting from an error reported after an attempt.
    EXPECT_EQ(server.Connections(), 0);
    // Taken relative to the data directory, "../escape" would land right beside it.
    EXPECT_FALSE(std::filesystem::exists(DataDir().parent_path() / "escape"));
}

TEST_F(WebRequestsTest, OnlyADownloadFollowsRedirectsAndOnlyToItsOwnScheme)
{
    // Where a redirect points: another port, which must never see a request's body or headers.
    LoopbackServer elsewhere([](const LoopbackServer::Request &) { return LoopbackServer::Answer(200, "elsewhere"); });
    // The server's handler holds a reference to this string, so it is declared first and destroyed
    // after the server.
    const std::string away = "Location: " + elsewhere.Url("/taken") + "\r\n";
    LoopbackServer server(
        [&away](const LoopbackServer::Request &request)
        {
            if (request.target == "/away")
            {
                // A 307 asks the client to repeat the same method and body at the new address, so
                // following it for the sign-in would hand its body to the other port.
                return LoopbackServer::Answer(307, "", away);
            }
            if (request.target == "/to-final")
            {
                // X-Hop is sent only with the redirect itself, so finding it in a reply would mean
                // headers of two answers were mixed.
                return LoopbackServer::Answer(302, "", "Location: /final\r\nX-Hop: 1\r\n");
            }
            if (request.target == "/to-file")
            {
                return LoopbackServer::Answer(302, "", "Location: file:///etc/passwd\r\n");
            }
            if (request.target == "/to-https")
            {
                return LoopbackServer::Answer(302, "", "Location: https://127.0.0.1:1/x\r\n");
            }
            return LoopbackServer::Answer(200, "final");
        });
    WebRequest signIn = Get(server.Url("/away"));
    signIn.method = engine::WebMethod::Post;
    signIn.body = "device id";
    signIn.headers = {{"Set-Cookie", "session"}};
    Send(signIn);
    Send(Get(server.Url("/to-final")));
    // Each download has a file of its own: two downloads to one file in one frame end in either order.
    const auto download = [&](const char *path, const char *file)
    {
        WebRequest request = Get(server.Url(path));
        request.downloadTo = file;
        Send(request);
    };
    download("/to-final", "package");
    download("/to-file", "package-file");
    download("/to-https", "package-https");
    download("/away", "package-away");
    // A download that carries headers is refused, even when its address, as here, does not
    // redirect. Since it never starts, it can name the same file as the first download without
    // racing it.
    WebRequest withHeader = Get(server.Url("/final"));
    withHeader.downloadTo = "package";
    withHeader.headers = {{"Set-Cookie", "session"}};
    Send(withHeader);
    Step();

    // By send order: 0 is the sign-in, 1 the plain GET, 2 to 5 the four downloads, and 6 the
    // download with a header.
    ASSERT_EQ(replies.size(), 7u);
    EXPECT_EQ(replies[0].error, "redirect refused: HTTP 307 to " + elsewhere.Url("/taken"));
    EXPECT_EQ(replies[0].status, 307);
    // The message quotes the Location as the server gave it: a relative one stays "/final" and is
    // not expanded to a full address. The status of the redirect is kept in the reply too.
    EXPECT_EQ(replies[1].error, "redirect refused: HTTP 302 to /final");
    EXPECT_FALSE(replies[1].Ok());
    EXPECT_TRUE(replies[2].Ok()) << replies[2].error;
    EXPECT_EQ(replies[2].Header("X-Hop"), nullptr) << "only the final reply's headers";
    EXPECT_EQ(engine::AtomicFile::Read(DataDir() / "package"), "final");
    EXPECT_EQ(engine::AtomicFile::Read(DataDir() / "package-away"), "elsewhere");
    // These are the redirects to file and to https. Only the presence of an error is checked, not
    // its wording.
    for (int i : {3, 4})
    {
        EXPECT_FALSE(replies[i].Ok());
        EXPECT_FALSE(replies[i].error.empty()) << i;
    }
    EXPECT_TRUE(replies[5].Ok()) << "a download may follow to another port of its scheme: " << replies[5].error;
    EXPECT_THAT(replies[6].error, StartsWith("refused"));
    // The only request that reached the other port was the download's, without a body or the session.
    const auto taken = elsewhere.Requests();
    // A followed sign-in would add a second entry here.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].method, "GET");
    EXPECT_EQ(taken[0].Header("Set-Cookie"), nullptr);
}

TEST_F(WebRequestsTest, ADownloadLongerThanTheTimeOutGoesThroughWhileItMovesAndFailsWhenItStalls)
{
    // A silent server: the download fails on the stall, not on the (longer) time-out.
    LoopbackServer silent([](const LoopbackServer::Request &) { return LoopbackServer::Silence(); });
    // The two limits lie far apart so that the error shows which one ended the download: at 60 s
    // the frame would wait a minute, at 1 s it ends soon. Fields not named take the defaults of
    // the limits type.
    WebRequests::Get().SetLimits({.timeoutSeconds = 60, .stallSeconds = 1});
    WebRequest stalled = Get(silent.Url("/package"));
    stalled.downloadTo = "package";
    Send(stalled);
    Step();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].error, "stalled: nothing received for 1 s");
    EXPECT_FALSE(std::filesystem::exists(DataDir() / "package"));
}

TEST_F(WebRequestsTest, ASilentServerFailsAfterTheTimeOutWithinTheFrameThatWaits)
{
    LoopbackServer server([](const LoopbackServer::Request &) { return LoopbackServer::Silence(); });
    // A plain request is held to the total time-out. Fractions of a second count, which keeps the
    // waiting frame short.
    WebRequests::Get().SetLimits({.timeoutSeconds = 0.3});
    Send(Get(server.Url("/")));
    Step(); // the stepped clock: this frame waits for the request sent before it
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_THAT(replies[0].error, HasSubstr("timed out"));
    EXPECT_FALSE(replies[0].Ok());
}

/// The engine as a window runs it: on the machine's clock.
class WindowWebRequestsTest : public WebRequestsTest
{
  protected:
    void SetUp() override
    {
        // The clock goes into the options before the base SetUp runs, so that it is already there
        // when they are used.
        m_options.clock = std::make_shared<engine::SteadyClock>();
        WebRequestsTest::SetUp();
    }
};

TEST_F(WindowWebRequestsTest, NoFrameWaitsForASilentServer)
{
    LoopbackServer server([](const LoopbackServer::Request &) { return LoopbackServer::Silence(); });
    WebRequests::Get().SetLimits({.timeoutSeconds = 1.5});
    Send(Get(server.Url("/")));
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    std::chrono::steady_clock::duration longest{};
    // The 10 s bound ends the loop if no reply ever comes; the check after it then fails instead
    // of the test hanging.
    while (replies.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    {
        const auto before = std::chrono::steady_clock::now();
        Eng().Frame();
        ++frames;
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
        // With 5 ms of sleep per frame, the 1.5 s time-out leaves room for at most about 300
        // frames, so asking for more than ten allows for a slow machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_THAT(replies[0].error, HasSubstr("timed out"));
    // A frame that waited for the server would have met the time-out in the first frame or two.
    EXPECT_GT(frames, 10);
    // The longest frame is only recorded in the test report, not checked, because a busy machine
    // can delay any single frame.
    RecordProperty("longest_frame_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
}

TEST_F(WebRequestsTest, AnOversizedReplyIsRefusedAtTheCap)
{
    // This is 104857600 bytes, a hundred times the cap set below. The last check allows a quarter
    // of it, 26214400 bytes, which leaves room for what the server pushes into socket buffers
    // before it notices the client has gone.
    constexpr std::size_t kHundredMegabytes = 100u << 20;
    LoopbackServer server(
        [](const LoopbackServer::Request &request)
        {
            LoopbackServer::Reply reply;
            // Announced up front, or only found out while reading a reply that ends when the connection does.
            reply.raw = request.target == "/announced"
                            ? "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kHundredMegabytes) + "\r\n\r\n"
                            : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
            reply.streamBytes = kHundredMegabytes;
            return reply;
        });
    // 1u << 20 is 1048576, the number the error text must name.
    WebRequests::Get().SetLimits({.maxReplyBytes = 1u << 20});
    Send(Get(server.Url("/announced")));
    Send(Get(server.Url("/streamed")));
    Step();
    ASSERT_EQ(replies.size(), 2u);
    for (const WebReply &reply : replies)
    {
        EXPECT_THAT(reply.error, HasSubstr("larger than 1048576 bytes"));
        EXPECT_FALSE(reply.Ok());
    }
    // Refused while the server was still sending, not after reading it all (socket buffers hold a few MB).
    EXPECT_LT(server.BytesSent(), kHundredMegabytes / 4);
}

TEST_F(WebRequestsTest, ADownloadReplacesItsFileOnlyOnStatus200)
{
    LoopbackServer server(
        [](const LoopbackServer::Request &request)
        {
            if (request.target == "/missing")
            {
                return LoopbackServer::Answer(404, "not here");
            }
            if (request.target == "/huge")
            {
                return LoopbackServer::Answer(200, std::string(4096, 'x'));
            }
            return LoopbackServer::Answer(200, "package bytes");
        });
    // The 4096 bytes of /huge exceed both caps, and the error is expected to name 1024, not 16: a
    // download is measured against its own cap.
    WebRequests::Get().SetLimits({.maxReplyBytes = 16, .maxDownloadBytes = 1024});
    const auto file = DataDir() / "update" / "package";
    std::filesystem::create_directories(file.parent_path());
    // The old content is what a failed download must leave in place.
    ASSERT_TRUE(engine::AtomicFile::Write(file, "old"));
    // Each download is stepped to its end before the next starts, so the file can be checked after
    // each one and the downloads never compete for it.
    auto download = [&](const char *path)
    {
        WebRequest request = Get(server.Url(path));
        request.downloadTo = "update/package";
        Send(request);
        Step();
    };

    for (const char *path : {"/missing", "/huge"})
    {
        download(path);
        EXPECT_EQ(engine::AtomicFile::Read(file), "old") << path;
    }
    ASSERT_EQ(replies.size(), 2u);
    // A 404 is a complete answer and its status is reported, yet its body does not reach the file.
    EXPECT_EQ(replies[0].status, 404);
    EXPECT_THAT(replies[1].error, HasSubstr("larger than 1024"));

    download("/ok"); // larger than the reply cap, within the download cap
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_TRUE(replies[2].Ok()) << replies[2].error;
    // The bytes of a finished download go to the file only: the body stays empty, and the reply
    // names the full path, not the relative one that was asked for.
    EXPECT_EQ(replies[2].body, "");
    EXPECT_EQ(replies[2].file, file);
    EXPECT_EQ(engine::AtomicFile::Read(file), "package bytes");
    // No part files left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST_F(WebRequestsTest, CallbacksComeInSendOrderAndDieWithTheirOwner)
{
    LoopbackServer server(
        [](const LoopbackServer::Request &request)
        {
            if (request.target == "/slow")
            {
                // The delay makes the first request sent the last to finish. Callbacks run in
                // order of arrival would put "/fast" first.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return LoopbackServer::Answer(200, request.target);
        });
    Node &gone = Node::Create("Gone");
    Node &stays = Node::Create("Stays");
    Send(Get(server.Url("/slow")), &stays);
    Send(Get(server.Url("/owner-gone")), &gone);
    // Sent directly because the fixture's Send does not return the handle that Cancel needs.
    const auto cancelled = WebRequests::Get().Send(stays, Get(server.Url("/cancelled")),
                                                   [this](const WebReply &reply) { replies.push_back(reply); });
    Send(Get(server.Url("/fast")), &stays);
    engine::Destroy(gone);
    WebRequests::Get().Cancel(cancelled);
    // Four were sent and three still count, so at this point only one of the two dropped requests
    // has left the count. The next frame brings it to zero.
    EXPECT_EQ(WebRequests::Get().PendingCount(), 3u);
    Step();

    std::vector<std::string> bodies;
    for (const WebReply &reply : replies)
    {
        bodies.push_back(reply.body);
    }
    EXPECT_THAT(bodies, ElementsAre("/slow", "/fast"));
    EXPECT_EQ(WebRequests::Get().PendingCount(), 0u);

    // A callback that sends again is answered in the next frame, not in the same one.
    replies.clear();
    // The outer callback records nothing itself, so the list stays empty after the first step and
    // only the nested request can fill it.
    WebRequests::Get().Send(stays, Get(server.Url("/first")),
                            [&](const WebReply &) { Send(Get(server.Url("/second")), &stays); });
    Step();
    EXPECT_TRUE(replies.empty());
    Step();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].body, "/second");
}

TEST_F(WebRequestsTest, ASendOnceRequestIsNeverResentOnAPooledConnection)
{
    // The server keeps the connection alive after a GET, then drops whatever comes next on it
    // without answering: libcurl's habit is to resend a request that died on a reused connection.
    LoopbackServer server(
        [](const LoopbackServer::Request &request)
        {
            if (request.method == "GET")
            {
                return LoopbackServer::Answer(200, "warm");
            }
            LoopbackServer::Reply drop;
            // Closing without an answer looks to the client like a pooled connection that went
            // stale, the case in which libcurl would try again.
            drop.close = true;
            return drop;
        });
    Send(Get(server.Url("/warm")));
    Step();
    Send(Get(server.Url("/warm-again")));
    Step();
    ASSERT_EQ(replies.size(), 2u);
    // The setup is only meaningful if this holds: it shows that an idle connection is kept and
    // reused, so the PUT below could have gone out on it.
    ASSERT_EQ(server.Connections(), 1) << "plain requests share a connection";

    WebRequest put = Get(server.Url("/lw/withdraw/cash"));
    put.method = WebMethod::Put;
    put.body = "cipher";
    // With this set the request gets a connection of its own. Since libcurl resends only after a
    // failure on a reused connection, the PUT cannot go out twice.
    put.sendOnce = true;
    Send(put);
    Step();
    ASSERT_EQ(replies.size(), 3u);
    // The lost answer reaches the sender as an error, and whether to send again is left to the
    // caller.
    EXPECT_FALSE(replies[2].error.empty());
    const auto requests = server.Requests();
    // Counted at the server, where a silent resend would show as a second PUT even though the
    // sender sees one reply.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto &r) { return r.method == "PUT"; }), 1);
    EXPECT_EQ(requests.back().connection, 2) << "on a fresh connection";
}

// A bot in a window: the loop steps the clock, and a slow reply is waited for between frames while
// the window's events keep being pumped. The server holds its reply until the loop has pumped events
// during the wait; a loop that waited inside the frame would never pump, and the request would time out.
TEST_F(WebRequestsTest, AWindowLoopKeepsPumpingEventsWhileASteppedFrameWaitsForAReply)
{
    // Set by the loop and read on the server's side while it holds the reply, hence atomic.
    // Declared before the server so that it outlives the handler that refers to it.
    std::atomic<bool> release{false};
    LoopbackServer server(
        [&](const LoopbackServer::Request &)
        {
            // The handler gives up after 1000 waits of 10 ms, about 10 s. That is well past the 3
            // s time-out, so a loop that never pumps fails by timing out, and the handler still
            // ends.
            for (int i = 0; i < 1000 && !release.load(); ++i)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return LoopbackServer::Answer(200, "late");
        });
    engine::WebLimits limits;
    limits.timeoutSeconds = 3.0;
    WebRequests::Get().SetLimits(limits);
    Send(Get(server.Url("/lw/cash")));

    std::uint64_t sentIn = Eng().GetTimeState().frameCount;
    int pumpsWhileWaiting = 0;
    engine::FrameLoopOptions loop;
    loop.frames = 3;
    loop.stepClock = true;
    loop.framesPerSecond = 60.0;
    // This moves the wait out of the frame: the loop holds the next frame back until the reply is
    // there and keeps calling beforeFrame meanwhile.
    loop.awaitRepliesBetweenFrames = true;
    loop.beforeFrame = [&]
    {
        // The order of the conditions matters. The counter goes up only when no reply has come and
        // the request has reached the server, so calls before the wait do not count. The third
        // such call releases the reply; a few more may follow before it arrives, which is why the
        // check below asks for at least three.
        if (replies.empty() && !server.Requests().empty() && ++pumpsWhileWaiting >= 3)
        {
            release = true;
        }
    };
    engine::FrameLoop::Run(Eng(), loop);

    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].Ok()) << replies[0].error;
    EXPECT_EQ(replies[0].body, "late");
    EXPECT_GE(pumpsWhileWaiting, 3);
    // The count rises by exactly the three frames asked for, however often beforeFrame ran during
    // the wait.
    EXPECT_EQ(Eng().GetTimeState().frameCount, sentIn + 3) << "the wait is no frame of the game";
}

} // namespace
