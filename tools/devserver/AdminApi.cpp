/*
 * Serves the JSON requests under /admin/ that read and change the clock offset, accounts, tags,
 * update information and packages. Handle runs Forbidden first, so no route, not even the health
 * check, answers before the peer, proxy, Host, key and Content-Type checks have passed; it then
 * picks a handler by exact method and path. Handlers return plain Json and refuse by throwing
 * BadRequest, which Handle turns into a status and an "error" text. Account handlers choose their
 * account through Find and print it through State, so reads and writes answer in one shape.
 * Lasting state sits in the Store and Service behind m_service.
 */
#include "AdminApi.h"

#include "base/Crypto.h"

namespace devserver
{

namespace
{

constexpr int kNotFound = 404;

Reply JsonReply(int status, const Json &json)
{
    Reply reply;
    reply.status = status;
    reply.body = base::JsonMapper::Dump(json);
    return reply;
}

// Text that does not parse and text that parses to an array, a number or null get the same 400, so
// callers can look up keys in the result without checking its type again.
Json ObjectBody(const Request &request)
{
    auto json = field::Parse(request.body);
    if (!json || !json->is_object())
    {
        throw BadRequest(400, "body must be a JSON object");
    }
    return std::move(*json);
}

/// The host part of a "Host" header is a loopback name or address.
bool LoopbackHost(std::string_view host)
{
    // In "[::1]:8080" the bracket closes at index 4, so the first five characters are compared and
    // the next one must be the port's colon. "[::1]x" is refused for that reason.
    if (host.starts_with("["))
    {
        const auto close = host.find(']');
        return close != std::string_view::npos && host.substr(0, close + 1) == "[::1]" &&
               (close + 1 == host.size() || host[close + 1] == ':');
    }
    // Without a port find gives npos and substr keeps the whole text; with one, "localhost:8080"
    // becomes "localhost". The comparison below is exact, so "Localhost" is refused.
    host = host.substr(0, host.find(':'));
    if (host == "localhost")
    {
        return true;
    }
    // The prefix alone would also accept a name such as "127.0.0.1.example.com". The loop stops
    // that one at its first letter, and the dot count refuses short forms such as "127.1".
    if (!host.starts_with("127."))
    {
        return false;
    }
    int dots = 0;
    for (const char c : host)
    {
        dots += c == '.' ? 1 : 0;
        if (c != '.' && (c < '0' || c > '9'))
        {
            return false;
        }
    }
    return dots == 3;
}

/// Why the request may not use the admin path, or "" when it may.
std::string Forbidden(const Request &request, const std::string &token)
{
    // This has to come before the key comparison: with an empty token the expected header would be
    // just "Bearer ", which a client could send without knowing a key.
    if (token.empty())
    {
        return "the admin path is off: no admin.token in the settings";
    }
    if (!request.FromLoopback())
    {
        return "the admin path answers loopback peers only";
    }
    // A relayed request is a stranger's, whatever address the relay claims for it.
    for (const char *relayed : {"X-Forwarded-For", "Forwarded", "X-Real-IP"})
    {
        if (request.Header(relayed))
        {
            return std::string("the admin path is not answered through a proxy (") + relayed + ")";
        }
    }
    const auto host = request.Header("Host");
    if (!host || !LoopbackHost(*host))
    {
        return "the admin path answers a loopback Host only";
    }
    const std::string bearer = "Bearer ";
    // A missing header becomes "", which cannot equal the expected text because that text at least
    // holds "Bearer ".
    const std::string sent = request.Header("Authorization").value_or("");
    if (!base::Crypto::SameText(sent, bearer + token))
    {
        return "the admin path needs its key";
    }
    // HTML forms can send urlencoded, multipart or text/plain bodies but not JSON, so a form on
    // some web page cannot make a change here. The match is exact: besides the bare type only two
    // spellings of the charset pass, and "charset=UTF-8" does not.
    if (request.method != "GET")
    {
        const std::string type = request.Header("Content-Type").value_or("");
        if (type != "application/json" && type != "application/json; charset=utf-8" &&
            type != "application/json;charset=utf-8")
        {
            return "the admin path takes Content-Type application/json only";
        }
    }
    return {};
}

} // namespace

Reply AdminApi::Handle(const Request &request)
{
    // An empty answer means allowed. The reason goes both to the log and to the client, so
    // Forbidden must not put the token or the header that was sent into its text.
    if (const std::string why = Forbidden(request, m_service.Settings().adminToken); !why.empty())
    {
        m_service.Log("403 " + request.method + " " + request.path + " from " +
                      (request.peer.empty() ? "-" : request.peer) + ": " + why);
        return JsonReply(403, Json{{"error", why}});
    }
    using Handler = Json (AdminApi::*)(const Request &);
    // Built once and shared by all requests. Clock stands in two rows and looks at the method
    // itself, while /admin/account has one handler for each method. The handlers are member
    // pointers, hence the this->* call below.
    static const struct Route
    {
        std::string_view method;
        std::string_view path;
        Handler handler;
    } kRoutes[] = {
        {"GET", "/admin/clock", &AdminApi::Clock},
        {"POST", "/admin/clock", &AdminApi::Clock},
        {"GET", "/admin/accounts", &AdminApi::Accounts},
        {"GET", "/admin/account", &AdminApi::GetAccount},
        {"POST", "/admin/account", &AdminApi::SetAccount},
        {"GET", "/admin/ledger", &AdminApi::Ledger},
        {"GET", "/admin/ledger/check", &AdminApi::CheckLedger},
        {"GET", "/admin/withdrawals", &AdminApi::Withdrawals},
        {"GET", "/admin/reports", &AdminApi::Reports},
        {"GET", "/admin/fraud", &AdminApi::Fraud},
        {"POST", "/admin/tags", &AdminApi::SetTags},
        {"POST", "/admin/update", &AdminApi::SetUpdate},
        {"POST", "/admin/package", &AdminApi::SetPackage},
        {"POST", "/admin/hold", &AdminApi::Hold},
    };
    // Comes after Forbidden, so a 200 here also shows that the caller's key and Host were
    // accepted.
    if (request.method == "GET" && request.path == "/admin/health")
    {
        return JsonReply(200, Json{{"ok", true}});
    }
    for (const Route &route : kRoutes)
    {
        if (route.method == request.method && route.path == request.path)
        {
            // Only BadRequest becomes a reply here. Anything else a handler throws, such as an
            // SqlConnection::Error, leaves Handle and is the caller's to deal with.
            try
            {
                return JsonReply(200, (this->*route.handler)(request));
            }
            catch (const BadRequest &e)
            {
                m_service.Log(std::to_string(e.Code()) + " " + request.method + " " + request.path + ": " + e.what());
                return JsonReply(e.Code(), Json{{"error", e.what()}});
            }
        }
    }
    // A known path with a method the table does not list ends here too: DELETE /admin/clock gets
    // 404, not 405.
    return JsonReply(kNotFound, Json{{"error", "no such admin path"}});
}

// The body is searched before the query, and user_id before device_id, so the first name present
// decides and the rest are ignored. The account comes back as a copy, and a change to it reaches
// the store only through Save.
Account AdminApi::Find(const Request &request, const Json &body)
{
    Store &store = m_service.GetStore();
    std::optional<Account> account;
    if (body.is_object() && body.contains("user_id"))
    {
        account = store.FindById(field::Integer(body, "user_id", 1, INT64_MAX));
    }
    else if (body.is_object() && body.contains("device_id"))
    {
        account = store.FindByDevice(field::Text(body, "device_id"));
    }
    else if (const auto id = request.Query("user_id"))
    {
        // A query value is text, so it is wrapped as a field and read by IntegerText with the same
        // bounds as the body's integer.
        const Json wrapped{{"user_id", *id}};
        account = store.FindById(field::IntegerText(wrapped, "user_id", 1, INT64_MAX));
    }
    else if (const auto device = request.Query("device_id"))
    {
        account = store.FindByDevice(*device);
    }
    else
    {
        throw BadRequest(400, "name the account with user_id or device_id");
    }
    if (!account)
    {
        throw BadRequest(kNotFound, "no such account");
    }
    return *account;
}

// The withdrawal count and the confirmed videos are asked of the store for each account, so
// listing 50 accounts makes 100 such calls on top of reading the list. The keys under "lottery"
// are spelled as SetAccount reads them.
Json AdminApi::State(const Account &a)
{
    const Lottery &l = a.lottery;
    return Json{
        {"user_id", a.userId},
        {"device_id", a.deviceId},
        {"balance", field::Yuan(a.balanceCents)},
        {"balance_cents", a.balanceCents},
        {"coin", a.coin},
        {"rv_count", a.rvCount},
        {"active_days", a.activeDays},
        {"last_active_day", a.lastActiveDay},
        {"lucky", a.lucky},
        {"is_bind_wechat", !a.wxOpenId.empty()},
        {"wechat_openid", a.wxOpenId},
        {"withdrawals", static_cast<std::int64_t>(m_service.GetStore().Withdrawals(a.userId).size())},
        {"videos_confirmed", m_service.GetStore().VideosConfirmed(a.userId)},
        {"videos_used", a.videosUsed},
        {"spin_chances", a.spinChances},
        {"free_red_used", a.freeRedUsed},
        {"refused_sign_ins", a.refusedSignIns},
        {"lottery", Json{{"lotteryNum", l.lotteryNum},
                         {"allDebrisNum", l.allDebrisNum},
                         {"redmergaNum", l.redmergaNum},
                         {"redmergalotteryNum", l.redmergalotteryNum},
                         {"showVideoNum", l.showVideoNum},
                         {"NextRedNum", l.nextRedNum},
                         {"isOne", l.isOne},
                         {"aliShow", l.aliShow}}},
    };
}

Json AdminApi::Clock(const Request &request)
{
    Store &store = m_service.GetStore();
    if (request.method == "POST")
    {
        const Json body = ObjectBody(request);
        // The limit of 2^40 seconds, about 34,800 years either way, leaves a clock reading plus
        // the offset far inside 64 bits. INT64_C matters because shifting a 32-bit 1 by 40 is
        // undefined.
        store.SetClockOffset(field::Integer(body, "offset_seconds", -(INT64_C(1) << 40), INT64_C(1) << 40));
    }
    return Json{{"offset_seconds", store.ClockOffset()}, {"now", m_service.Now()}, {"day", m_service.Day()}};
}

Json AdminApi::Hold(const Request &request)
{
    // GameApi::Handle asks for this value when it answers PUT /lw/withdraw/cash, paid or refused,
    // and puts it in the reply's holdSeconds.
    const std::int64_t seconds = field::Integer(ObjectBody(request), "withdrawal_seconds", 0, 60);
    m_service.SetWithdrawalHold(seconds);
    return Json{{"withdrawal_seconds", seconds}};
}

Json AdminApi::Accounts(const Request &)
{
    Json list = Json::array();
    for (const Account &a : m_service.GetStore().Accounts())
    {
        list.push_back(State(a));
    }
    return list;
}

Json AdminApi::GetAccount(const Request &request)
{
    // The null Json makes Find skip its body branches, so only the query can name the account.
    return State(Find(request, Json()));
}

// Works on a copy and saves once at the end, so a field that fails its check throws before
// anything is stored, even when earlier fields were good. A field left out keeps its value;
// user_id and device_id only choose the account.
Json AdminApi::SetAccount(const Request &request)
{
    const Json body = ObjectBody(request);
    Account a = Find(request, body);
    const auto has = [&body](const char *key) { return body.contains(key); };
    if (has("coin"))
    {
        a.coin = static_cast<std::int32_t>(field::Integer(body, "coin", 0, INT32_MAX));
    }
    if (has("active_days"))
    {
        a.activeDays = static_cast<std::int32_t>(field::Integer(body, "active_days", 0, 1000000));
    }
    if (has("spin_chances"))
    {
        a.spinChances = static_cast<std::int32_t>(field::Integer(body, "spin_chances", 0, 1000000));
    }
    if (has("last_active_day"))
    {
        // GameApi::PutDays compares this with the server's day: any other value lets it count an
        // active day today, and today's number stops it from counting another.
        a.lastActiveDay = field::Integer(body, "last_active_day", -1, INT32_MAX);
    }
    if (has("lucky"))
    {
        a.lucky = field::Boolean(body, "lucky");
    }
    if (has("wechat_openid"))
    {
        a.wxOpenId = field::Text(body, "wechat_openid");
        // One open id belongs to one account, the rule GameApi::SignIn keeps when binding. An
        // account sent the id it already has finds itself as the holder and passes.
        if (const auto holder = m_service.GetStore().FindByOpenId(a.wxOpenId); holder && holder->userId != a.userId)
        {
            throw BadRequest(409, "that open id is bound to account " + std::to_string(holder->userId));
        }
    }
    if (has("lottery"))
    {
        const Json &l = field::Object(body, "lottery");
        const auto set = [&l](const char *key, auto &out)
        {
            if (l.contains(key))
            {
                // The lottery fields need not share one integer type. out is a reference, so its
                // own type is recovered for the cast, and the upper bound of INT32_MAX fits a
                // 32-bit field.
                out = static_cast<std::remove_reference_t<decltype(out)>>(field::Integer(l, key, 0, INT32_MAX));
            }
        };
        set("lotteryNum", a.lottery.lotteryNum);
        set("redmergaNum", a.lottery.redmergaNum);
        set("redmergalotteryNum", a.lottery.redmergalotteryNum);
        set("showVideoNum", a.lottery.showVideoNum);
        set("NextRedNum", a.lottery.nextRedNum);
        set("isOne", a.lottery.isOne);
        set("aliShow", a.lottery.aliShow);
        // This one is a double and may have a fraction such as 2.5, so it cannot go through the
        // integer helper above.
        if (l.contains("allDebrisNum"))
        {
            if (!l["allDebrisNum"].is_number() || l["allDebrisNum"].get<double>() < 0)
            {
                throw BadRequest(400, "field \"allDebrisNum\" must be a number of at least 0");
            }
            a.lottery.allDebrisNum = l["allDebrisNum"].get<double>();
        }
    }
    Store &store = m_service.GetStore();
    std::optional<std::int64_t> cents;
    // The balance is kept out of the account copy and handed to Save as a BalanceChange with its
    // cause and time. The optional tells "set it to 0" from "not given". The upper bound of
    // 10000000 cents is 100000 yuan.
    if (has("balance_cents"))
    {
        cents = field::Integer(body, "balance_cents", 0, 10000000);
    }
    if (cents)
    {
        store.Save(a, BalanceChange{*cents, "admin", m_service.Now()});
    }
    else
    {
        store.Save(a);
    }
    // Read again because a.balanceCents in the copy still holds the old balance after a balance
    // change.
    return State(*store.FindById(a.userId));
}

Json AdminApi::Ledger(const Request &request)
{
    Json list = Json::array();
    for (const LedgerEntry &e : m_service.GetStore().Ledger(Find(request, Json()).userId))
    {
        list.push_back(Json{{"id", e.id},
                            {"delta_cents", e.deltaCents},
                            {"balance_cents", e.balanceCents},
                            {"cause", e.cause},
                            {"time", e.time}});
    }
    return list;
}

Json AdminApi::CheckLedger(const Request &)
{
    Json mismatches = Json::array();
    for (const LedgerMismatch &m : m_service.GetStore().CheckLedger())
    {
        mismatches.push_back(
            Json{{"user_id", m.userId}, {"balance_cents", m.balanceCents}, {"ledger_cents", m.ledgerCents}});
    }
    // Braced values are evaluated from left to right, so empty() is read before the array is moved
    // away. With the two swapped, "ok" would no longer depend on the list.
    return Json{{"ok", mismatches.empty()}, {"mismatches", std::move(mismatches)}};
}

Json AdminApi::Withdrawals(const Request &request)
{
    Json list = Json::array();
    for (const Withdrawal &w : m_service.GetStore().Withdrawals(Find(request, Json()).userId))
    {
        list.push_back(Json{
            {"id", w.id}, {"amount_cents", w.amountCents}, {"day", w.day}, {"time", w.time}, {"status", w.status}});
    }
    return list;
}

Json AdminApi::Reports(const Request &)
{
    Json list = Json::array();
    for (const Report &r : m_service.GetStore().Reports())
    {
        list.push_back(
            Json{{"id", r.id}, {"kind", r.kind}, {"accepted", r.accepted}, {"detail", r.detail}, {"time", r.time}});
    }
    return list;
}

Json AdminApi::Fraud(const Request &request)
{
    // 0 stands for no account named; Find takes no user_id below 1, so a query cannot ask for it
    // by number. A query naming an unknown account gets 404 instead of an empty list.
    const std::int64_t user = request.Query("user_id") || request.Query("device_id") ? Find(request, Json()).userId : 0;
    Json list = Json::array();
    for (const FraudSignal &f : m_service.GetStore().FraudSignals(user))
    {
        list.push_back(Json{{"id", f.id},
                            {"user_id", f.userId},
                            {"peer", f.peer},
                            {"kind", f.kind},
                            {"claimed", f.claimed},
                            {"allowed", f.allowed},
                            {"time", f.time}});
    }
    return list;
}

Json AdminApi::SetTags(const Request &request)
{
    const Json body = ObjectBody(request);
    const std::string uid = field::Text(body, "gt_uid");
    if (!body.contains("tags") || !body["tags"].is_array())
    {
        throw BadRequest(400, "field \"tags\" must be an array of strings");
    }
    // All entries are checked before anything is stored. The array is kept as JSON text, which
    // GameApi::UserTags parses again and wraps entry by entry; an empty array is allowed and lists
    // the user there as valid with no tags.
    for (const auto &tag : body["tags"])
    {
        if (!tag.is_string())
        {
            throw BadRequest(400, "field \"tags\" must be an array of strings");
        }
    }
    m_service.GetStore().SetTags(uid, base::JsonMapper::Dump(body["tags"]));
    return Json{{"gt_uid", uid}, {"tags", body["tags"]}};
}

Json AdminApi::SetUpdate(const Request &request)
{
    Json body = ObjectBody(request);
    if (body.empty())
    {
        m_service.SetUpdateOverride(std::nullopt); // back to update.json
        return Json::object();
    }
    for (const char *key : {"latest_version", "force_version", "path", "title", "des"})
    {
        field::OptionalText(body, key); // each a text when given, as the game reads them
    }
    // GameApi::PlainFile serves this document instead of update.json without merging the two, so a
    // key left out here is missing from the game's reply as well.
    m_service.SetUpdateOverride(body);
    return body;
}

Json AdminApi::SetPackage(const Request &request)
{
    const Json body = ObjectBody(request);
    const std::string name = field::Text(body, "name");
    // The allowed set has no slash, backslash or percent sign, so a name cannot hold a path
    // separator or an escaped one.
    const bool plain = !name.empty() && name.size() <= 64 &&
                       name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
                           std::string::npos;
    if (!plain)
    {
        throw BadRequest(400, "name must be 1 to 64 letters, digits, '.', '_' or '-'");
    }
    Service::Package package;
    package.bytes = static_cast<std::size_t>(field::Integer(body, "bytes", 0, 64 << 20));
    // A field left out keeps the default in Service::Package, and the reply shows the values in
    // force. A chunk is at least 1 byte, since chunks of 0 would never get through the package.
    if (body.contains("chunk_bytes"))
    {
        package.chunkBytes = static_cast<std::size_t>(field::Integer(body, "chunk_bytes", 1, 64 << 20));
    }
    if (body.contains("chunk_delay_ms"))
    {
        package.chunkDelayMs = static_cast<int>(field::Integer(body, "chunk_delay_ms", 0, 10000));
    }
    m_service.SetPackage(name, package);
    return Json{{"name", name},
                {"bytes", package.bytes},
                {"chunk_bytes", package.chunkBytes},
                {"chunk_delay_ms", package.chunkDelayMs}};
}

} // namespace devserver
