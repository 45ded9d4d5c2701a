#pragma once

#include "engine/Component.h"
#include "engine/Signal.h"
#include "engine/web/WebRequests.h"
#include "net/HttpReply.h"
#include "net/WithDrawResponseData.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// The game server's transport: the server's address, the four headers, the body cipher, the
/// session cookie, and the reply pipeline up to the typed envelope with its log lines. It knows no
/// operation; HttpClient's API is built on it. Replies are handled on the main thread; callbacks may
/// be absent and run at most once, with true and the payload or with false and none.
class HttpTransport
{
  public:
    template <class T> using CallBack = std::function<void(bool success, std::optional<T> data)>;
    using CashCallBack = CallBack<std::vector<WithDrawResponseData>>;

    enum class Logging
    {
        Get,   // debug line "拉取错误" on a refusal
        Post,  // engine line "http>>>res>>>error code=" on a refusal
        Quiet, // the withdraw path: no line, the refusal goes to its callback
    };
    enum class Outcome
    {
        Success,
        Refused, // the envelope's code said no
        Unknown, // no reply, or one that could not be read
    };
    /// The reply text of a request, or null when there is none (already logged), and the address.
    using TextHandler = std::function<void(const std::string *text, const std::string &url)>;

    /// `owner`: the component whose requests these are (they end with it).
    explicit HttpTransport(engine::Component &owner);

    /// The package name sent in the "Pkg-Name" header ("server.pkg_name").
    static std::string APPLICATION_ID();
    /// The chosen server's root (SdkAll.BaseUrl), without a trailing "/".
    static std::string BaseUrl();
    /// Base address + "/" + `oldUrl`, also written to the log.
    static std::string getEncodeUrl(const std::string &oldUrl);

    /// GET of the absolute address `url`: no headers, no body; `withSession`: the saved cookie goes with
    /// it; `encrypted`: the reply is.
    void Get(const std::string &url, bool encrypted, bool withSession, TextHandler handler);
    /// `method` of `parameter` (JSON text, encrypted; absent: no body) to the path `url` with the
    /// headers and the cookie. `sendOnce`: a fresh connection that the transport never resends on.
    void Send(engine::WebMethod method, const std::string &url, std::optional<std::string> parameter, bool sendOnce,
              TextHandler handler);

    /// Raised after the handler of every reply that came from the server, read or not.
    engine::Signal<void(), HttpTransport> &Answered()
    {
        return m_answered;
    }

    /// Reads `text` (null: no reply) as a `Model` envelope, writing the log line of a failure.
    template <class Model>
    static Outcome Read(const std::string *text, const std::string &url, Model &model, Logging logging)
    {
        if (text == nullptr)
        {
            return Outcome::Unknown;
        }
        std::string error;
        if (!HttpReply::Read(*text, model, error))
        {
            LogUnreadable(url, error);
            return Outcome::Unknown;
        }
        if (model.code != 200)
        {
            LogRefusal(logging, model.code, model.msg);
            return Outcome::Refused;
        }
        return Outcome::Success;
    }
    /// Reports the reply to `callBack`; with `refused` set, failures go to it alone (the withdraw POST).
    template <class Model, class T>
    static void Finish(const std::string *text, const std::string &url, const CallBack<T> &callBack, Logging logging,
                       const CashCallBack *refused = nullptr)
    {
        Model model;
        if (Read(text, url, model, logging) == Outcome::Success)
        {
            if (callBack)
            {
                callBack(true, std::move(model.data));
            }
        }
        else if (refused != nullptr)
        {
            if (*refused)
            {
                (*refused)(false, std::nullopt);
            }
        }
        else if (callBack)
        {
            callBack(false, std::nullopt);
        }
    }

    static void LogPut(const std::string &parameter);
    static void LogUnreadable(const std::string &url, const std::string &error);
    static void LogRefusal(Logging logging, int code, const std::string &msg);

  private:
    engine::Component &m_owner;
    engine::Signal<void(), HttpTransport> m_answered;
};
