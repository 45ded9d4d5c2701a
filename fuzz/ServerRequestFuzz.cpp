// The reference server's request path without sockets: Base64 → AES → JSON → handler → SQLite.
// Input: byte 0 picks the route, byte 1 the options, the rest is the body (or the query value).
#include "Service.h"
#include "Store.h"
#include "base/Crypto.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace
{

// One endpoint a fuzz input can select. A GET with a null param still gets the payload, but as its
// body, because the entry point branches on param and not on the method.
struct Route
{
    const char *method;
    const char *path;
    /// The query parameter the payload goes into for GETs, or null.
    const char *param;
};

// The first input byte is reduced modulo the row count, here 22, so byte 200 picks index 2, POST
// /lw/user/info. Inserting or removing a row changes which route a saved input reaches.
constexpr Route kRoutes[] = {
    {"POST", "/lw/auth2", nullptr},
    {"PUT", "/lw/user/info", nullptr},
    {"POST", "/lw/user/info", nullptr},
    {"PUT", "/lw/client/data", nullptr},
    {"POST", "/lw/client/data", nullptr},
    {"POST", "/lw/withdraw/lucky", nullptr},
    {"PUT", "/lw/user/active/days", nullptr},
    {"GET", "/lw/user/active/days", nullptr},
    {"GET", "/lw/common/data", nullptr},
    {"GET", "/gexiang/querytag", "userid_list"},
    {"POST", "/lw/withdraw/cash", nullptr},
    {"PUT", "/lw/withdraw/cash", nullptr},
    {"GET", "/api/morvessa/config", nullptr},
    {"GET", "/api/morvessa/update", "app_version_code"},
    {"GET", "/wx/sns/oauth2/access_token", "code"},
    {"POST", "/tencent/v1.1/user_actions/add", nullptr},
    {"POST", "/oppo/api/uploadActiveData", nullptr},
    {"POST", "/admin/account", nullptr},
    {"POST", "/admin/clock", nullptr},
    {"POST", "/admin/tags", nullptr},
    {"GET", "/admin/ledger", "user_id"},
    {"GET", "/admin/account", "device_id"},
};

// Server state shared by all inputs of one process. Members are initialised in declaration order,
// and service is built from settings and store, so it has to stay below them.
struct Harness
{
    devserver::ServerSettings settings;
    // An in-memory SQLite database: it starts empty with the process, and rows written by one
    // input are still there for the next.
    devserver::Store store{":memory:"};
    devserver::Service service;
    std::string cookie;

    static devserver::ServerSettings LoadSettings()
    {
        std::string error;
        auto settings = devserver::ServerSettings::Load(MORVESSA_EXAMPLE_SETTINGS, {}, error);
        if (!settings)
        {
            __builtin_trap();
        }
        return *settings;
    }

    // The game's own tables, as the server reads them, so credits meet the real rules.
    static devserver::RewardRules LoadRules()
    {
        std::string error;
        std::optional<devserver::RewardRules> rules = devserver::RewardRules::Load({MORVESSA_ASSET_DIR}, error);
        if (!rules)
        {
            std::fprintf(stderr, "ServerRequestFuzz: %s\n", error.c_str());
            __builtin_trap();
        }
        return *rules;
    }

    // The clock passed to the service returns a constant, so its reading does not depend on when
    // the fuzzer runs.
    Harness()
        : settings(LoadSettings()),
          service({settings, MORVESSA_DEVSERVER_FILES, [] { return std::int64_t{1766500000}; }, nullptr, LoadRules()},
                  store)
    {
        // One signed-in account and a WeChat token, so inputs reach the handlers behind the session.
        devserver::Request signIn = Base("POST", "/lw/auth2");
        // The body is encrypted with the same key and iv that the service was given, and Base
        // sends that iv as a header too.
        signIn.body = *base::Crypto::EncryptBody(R"({"platform":0,"openid":"fuzz-0","device_id":"fuzz-0"})",
                                                 settings.key, settings.iv);
        for (const auto &[name, value] : service.Handle(signIn).headers)
        {
            // The cookie stays empty if the reply carries no such header; with several, the last
            // one wins.
            if (name == "Set-Cookie")
            {
                cookie = value;
            }
        }
    }

    // Gives non-GET requests the client's usual headers and leaves GETs with none. It reads
    // settings, so it can be called only once they are loaded.
    devserver::Request Base(const char *method, const char *path) const
    {
        devserver::Request request;
        request.method = method;
        request.path = path;
        if (request.method != "GET")
        {
            request.headers = {{"lang", "cn"},
                               {"iv", settings.iv},
                               {"Pkg-Name", "com.sallovet.game"},
                               {"Content-Type", "application/json;charset=utf-8"}};
        }
        return request;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Harness harness;
    if (size < 2)
    {
        return 0;
    }
    const Route &route = kRoutes[data[0] % std::size(kRoutes)];
    const std::uint8_t options = data[1];
    const std::string payload(reinterpret_cast<const char *>(data + 2), size - 2);

    devserver::Request request = harness.Base(route.method, route.path);
    if (route.param != nullptr)
    {
        // The payload is stored as the parameter's value without URL parsing. On these routes
        // option bit 1 has no effect.
        request.query.emplace(route.param, payload);
    }
    else if ((options & 1) != 0)
    {
        request.body = payload; // raw: exercises the Base64 and AES checks
    }
    else
    {
        // Encrypting here lets the payload get past the cipher, so mutations reach the JSON reader
        // and the handlers.
        request.body = *base::Crypto::EncryptBody(payload, harness.settings.key, harness.settings.iv);
    }
    if ((options & 2) != 0)
    {
        request.headers.emplace_back("Set-Cookie", harness.cookie);
    }
    if ((options & 4) != 0)
    {
        request.peer = "10.0.0.1"; // not loopback: the admin path must refuse
    }
    // Drops the first header only: lang on a non-GET, the cookie on a GET that was given one. A
    // GET without the cookie has nothing to drop.
    if ((options & 8) != 0 && !request.headers.empty())
    {
        request.headers.erase(request.headers.begin());
    }
    const devserver::Reply reply = harness.service.Handle(request);
    // Holds for any payload and header mix: a remote peer must get 403 even when the body is
    // malformed, so the peer check has to come before body errors are reported.
    if (request.path.starts_with("/admin/") && !request.FromLoopback() && reply.status != 403)
    {
        __builtin_trap();
    }
    return 0;
}
