// The HTTP stack's ceiling: the devserver's transport answering every request with one fixed
// sealed envelope (a reward callback with a fixed plain one), no store and no lock, to compare a real
// server against.
#include "HttpServer.h"
#include "base/Crypto.h"
#include "base/Settings.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

int main(int argc, char **argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: morvessa_ceiling SETTINGS PORT-FILE  (listens on a free loopback port)\n";
        return 2;
    }
    std::string error;
    const auto settings = base::Settings::Load({argv[1], {}, &std::getenv, {}}, error);
    if (!settings)
    {
        std::cerr << "ceiling: " << error << "\n";
        return 2;
    }
    devserver::Reply reply;
    reply.contentType = "text/plain;charset=utf-8";
    reply.body = base::Crypto::EncryptBody(R"({"msg":"ok","code":200,"data":{"user_id":1,"money":0}})",
                                           settings->GetOr("cipher.key"), settings->GetOr("cipher.iv"))
                     .value_or("");
    reply.headers.emplace_back("Set-Cookie", "mvs_session=ceiling; Path=/; HttpOnly");

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The ad network's reward callbacks get the plain answer they expect, so the players' red packets
    // run here as against a server.
    devserver::Reply confirmed;
    confirmed.contentType = "application/json";
    confirmed.body = R"({"ok":true,"videos":1})";

    devserver::HttpServer server([&reply, &confirmed](const devserver::Request &request)
                                 { return request.path.ends_with("/adnet/reward") ? confirmed : reply; },
                                 {});
    const int port = server.Bind("127.0.0.1", 0, error);
    if (port <= 0)
    {
        std::cerr << "ceiling: " << error << "\n";
        return 1;
    }
    const std::string temp = std::string(argv[2]) + ".tmp";
    std::ofstream(temp) << port << "\n";
    std::rename(temp.c_str(), argv[2]);
    std::thread stopper(
        [&server, &stopSignals]
        {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            server.Stop();
        });
    server.Run();
    stopper.join();
    return 0;
}
