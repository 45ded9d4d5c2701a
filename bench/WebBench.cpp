// A web request's round trip through the engine's service on loopback: send, one frame, callback.
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/web/WebRequests.h"
#include "support/LoopbackServer.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_WebRequestRoundTrip(benchmark::State &state)
{
    engine::Log::SetStderrEnabled(false);
    // Answers with as many bytes as it was sent, so the benchmark's argument sizes both
    // directions. Declared before the engine, the server is destroyed after it and outlives any
    // request.
    testing_support::LoopbackServer server(
        [](const testing_support::LoopbackServer::Request &request)
        { return testing_support::LoopbackServer::Answer(200, std::string(request.body.size(), 'r')); });
    engine::EngineOptions options;
    options.logToFile = false;
    engine::Engine engine(options);
    engine::Node &owner = engine::Node::Create("Owner");
    auto &web = engine.GetService<engine::WebRequests>();
    engine::WebRequest request;
    request.method = engine::WebMethod::Post;
    request.url = server.Url("/lw/user/info");
    request.headers = {{"lang", "cn"}, {"iv", "1029384756102938"}, {"Content-Type", "application/json;charset=utf-8"}};
    request.body = std::string(static_cast<std::size_t>(state.range(0)), 'b');
    int answered = 0;
    for (auto _ : state)
    {
        // The callback holds a reference to the local counter, so it has to run while this
        // function is active.
        web.Send(owner, request, [&answered](const engine::WebReply &reply) { answered += reply.Ok() ? 1 : 0; });
        engine.StepFrames(1); // the stepped clock waits for the reply
    }
    // Each iteration must add exactly one: a reply that is not Ok, or one that missed its frame,
    // leaves the count short.
    if (answered != state.iterations())
    {
        state.SkipWithError("a request failed");
    }
    engine::Log::SetStderrEnabled(true);
}
// Bodies of 64 and 16384 bytes (16 << 10).
BENCHMARK(BM_WebRequestRoundTrip)->Arg(64)->Arg(16 << 10)->Unit(benchmark::kMicrosecond);

} // namespace
