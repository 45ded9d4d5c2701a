/*
 * Answers the game client: two plain JSON files by GET, and a table of calls for sign-in, balance,
 * lottery, active days, tags and withdrawals whose replies are encrypted. Handle matches method
 * and path, checks the headers of non-GET calls, runs the handler and seals its result in an
 * envelope; a BadRequest becomes an envelope with its code. Apart from the time and tag calls,
 * handlers find their account by the session cookie that SignIn issues, so a client signs in
 * first. What the client claims is measured against the store's own balance, videos and days.
 * Accounts are handled as copies, so a change lasts only once it is saved.
 */
#include "GameApi.h"

#include "base/Crypto.h"

#include <algorithm>
#include <functional>

namespace devserver
{

namespace
{

// The outcome travels as "code" inside the body; none of the replies built here sets reply.status,
// so a refusal must be read from the envelope.
Json Envelope(int code, const std::string &msg, Json data)
{
    return Json{{"msg", msg}, {"code", code}, {"data", std::move(data)}};
}

Json WithdrawEnvelope(int code, const std::string &msg, Json list)
{
    // Taken before list is moved into the object below.
    const auto count = static_cast<std::int64_t>(list.size());
    return Json{{"count", count}, {"wwd", 0},        {"code", code},
                {"msg", msg},     {"page_total", 1}, {"data", std::move(list)}};
}

std::string IntText(std::int64_t n)
{
    return std::to_string(n);
}

// Values are compared exactly, so "application/json; charset=utf-8", with a space, is refused here
// although the admin path takes it. The first header that fails is the one named in the error.
void CheckHeaders(const Request &request, const ServerSettings &settings)
{
    const struct
    {
        const char *name;
        std::function<bool(const std::string &)> ok;
    } checks[] = {
        {"lang", [](const std::string &v) { return v == "cn"; }},
        {"iv", [&settings](const std::string &v) { return v == settings.iv; }},
        {"Pkg-Name", [](const std::string &v) { return !v.empty(); }},
        {"Content-Type", [](const std::string &v) { return v == "application/json;charset=utf-8"; }},
    };
    for (const auto &check : checks)
    {
        const auto value = request.Header(check.name);
        if (!value || !check.ok(*value))
        {
            throw BadRequest(400, std::string("header \"") + check.name + "\" missing or wrong");
        }
    }
}

/// The value of cookie `name` in the "Set-Cookie" header the game sends back (or a "Cookie" header).
std::optional<std::string> CookieValue(const Request &request, std::string_view name)
{
    for (const char *header : {"Set-Cookie", "Cookie"})
    {
        const auto value = request.Header(header);
        if (!value)
        {
            continue;
        }
        // The "=" belongs to the prefix so that a cookie named "a" does not match a part like
        // "ab=1".
        const std::string prefix = std::string(name) + "=";
        for (std::size_t at = 0; at < value->size();)
        {
            // For "x=1; y=2" the first part ends at 3 and the next starts at 4, where the loop
            // drops its leading space. The last part has no semicolon, so the end is the size, 8,
            // and at becomes 9, which ends the loop.
            const auto end = std::min(value->find(';', at), value->size());
            std::string_view part(value->data() + at, end - at);
            while (!part.empty() && part.front() == ' ')
            {
                part.remove_prefix(1);
            }
            if (part.starts_with(prefix))
            {
                return std::string(part.substr(prefix.size()));
            }
            at = end + 1;
        }
    }
    return std::nullopt;
}

std::optional<std::string> SessionToken(const Request &request)
{
    return CookieValue(request, GameApi::kCookie);
}

std::string Cents(std::int64_t cents)
{
    return field::Shortest(field::Yuan(cents));
}

} // namespace

Reply GameApi::Handle(const Request &request)
{
    const std::string &path = request.path;
    const std::string &method = request.method;
    const std::string api = "/api/" + m_service.Settings().baseKey + "/";
    if (method == "GET" && path == api + "config")
    {
        return PlainFile(request, "config.json");
    }
    if (method == "GET" && path == api + "update")
    {
        return PlainFile(request, "update.json");
    }

    using Handler = Json (GameApi::*)(const Request &);
    // Sign-in has no handler pointer because SignIn also needs the Reply, to add its cookie
    // header; the null entry is what selects it below. withdrawEnvelope picks the wider envelope
    // for both cash calls, in success and refusal alike.
    static const struct Route
    {
        std::string_view method;
        std::string_view path;
        Handler handler;
        bool withdrawEnvelope;
    } kRoutes[] = {
        {"PUT", "/lw/user/info", &GameApi::SyncBalance, false},
        {"POST", "/lw/user/info", &GameApi::Balance, false},
        {"PUT", "/lw/client/data", &GameApi::PutLottery, false},
        {"POST", "/lw/client/data", &GameApi::GetLottery, false},
        {"POST", "/lw/withdraw/lucky", &GameApi::Lucky, false},
        {"PUT", "/lw/user/active/days", &GameApi::PutDays, false},
        {"GET", "/lw/user/active/days", &GameApi::Days, false},
        {"GET", "/lw/common/data", &GameApi::Time, false},
        {"GET", "/gexiang/querytag", &GameApi::UserTags, false},
        {"POST", "/lw/withdraw/cash", &GameApi::Withdrawals, true},
        {"PUT", "/lw/withdraw/cash", &GameApi::RequestCash, true},
        {"POST", "/lw/auth2", nullptr, false},
    };
    for (const Route &route : kRoutes)
    {
        if (route.method != method || route.path != path)
        {
            continue;
        }
        // Only collects headers from SignIn; they are moved into the sealed reply on success. When
        // the handler throws they are dropped, so a refused sign-in sets no cookie.
        Reply reply;
        try
        {
            if (method != "GET")
            {
                CheckHeaders(request, m_service.Settings());
            }
            const Json data = route.handler != nullptr ? (this->*route.handler)(request) : SignIn(request, reply);
            const Json envelope =
                route.withdrawEnvelope ? WithdrawEnvelope(200, "ok", data) : Envelope(200, "ok", data);
            Reply sealed = Sealed(envelope);
            sealed.headers = std::move(reply.headers);
            // Asked for on the cash request alone, so other calls arriving in between leave the
            // hold from /admin/hold untouched.
            sealed.holdSeconds = route.handler == &GameApi::RequestCash ? m_service.TakeWithdrawalHold() : 0;
            return sealed;
        }
        catch (const BadRequest &e)
        {
            m_service.Log(std::to_string(e.Code()) + " " + method + " " + path + ": " + e.what());
            // e.Data() lets a refusal carry the server's state, such as the true balance from
            // SyncBalance. The withdrawal envelope counts its data, so there it is an empty list.
            Reply refused = Sealed(route.withdrawEnvelope ? WithdrawEnvelope(e.Code(), e.what(), Json::array())
                                                          : Envelope(e.Code(), e.what(), e.Data()));
            refused.holdSeconds = route.handler == &GameApi::RequestCash ? m_service.TakeWithdrawalHold() : 0;
            return refused;
        }
    }
    // An unmatched path is answered in plain JSON; only the routes in the table are sealed.
    m_service.Log("404 " + method + " " + path);
    Reply reply;
    reply.body = base::JsonMapper::Dump(Envelope(404, "no such path", nullptr));
    return reply;
}

Reply GameApi::Sealed(const Json &envelope)
{
    const auto &settings = m_service.Settings();
    Reply reply;
    reply.contentType = "text/plain;charset=utf-8";
    // If encryption fails the body is empty, so the envelope is not sent in plain text.
    reply.body =
        base::Crypto::EncryptBody(base::JsonMapper::Dump(envelope), settings.key, settings.iv).value_or(std::string());
    return reply;
}

Reply GameApi::PlainFile(const Request &request, const std::string &name)
{
    Reply reply;
    if (name == "update.json")
    {
        const auto code = request.Query("app_version_code");
        // Nine digits at most keep the number at 999999999 or below, inside a 32-bit integer. The
        // value is only checked: it does not change which document is sent.
        if (!code || code->empty() || code->size() > 9 || code->find_first_not_of("0123456789") != std::string::npos)
        {
            m_service.Log("400 GET " + request.path + ": app_version_code must be a decimal number");
            reply.body = base::JsonMapper::Dump(Envelope(400, "app_version_code must be a decimal number", nullptr));
            return reply;
        }
    }
    // An override set through /admin/update wins over update.json; config.json has no override and
    // is read from its file.
    auto file =
        name == "update.json" && m_service.UpdateOverride() ? m_service.UpdateOverride() : m_service.ReadFile(name);
    reply.body = base::JsonMapper::Dump(file ? Envelope(200, "ok", std::move(*file))
                                             : Envelope(500, name + " is missing or broken", nullptr));
    return reply;
}

// An empty body is an error only when required; otherwise it gives a null Json. Callers that pass
// false and drop the result still refuse a body that is present but does not decrypt or parse.
Json GameApi::Body(const Request &request, bool required)
{
    if (request.body.empty())
    {
        if (required)
        {
            throw BadRequest(400, "body missing");
        }
        return Json();
    }
    const auto &settings = m_service.Settings();
    const auto text = base::Crypto::DecryptBody(request.body, settings.key, settings.iv);
    if (!text)
    {
        throw BadRequest(400, "body is not Base64 of AES-128-CBC under the shared key");
    }
    auto json = field::Parse(*text);
    if (!json)
    {
        throw BadRequest(400, "body is not JSON");
    }
    return std::move(*json);
}

Account GameApi::SessionAccount(const Request &request)
{
    const auto token = SessionToken(request);
    if (token && !token->empty())
    {
        if (auto account = m_service.GetStore().FindBySession(*token))
        {
            // Once this is set, SignIn no longer gives out a new secret to a sign-in that lacks
            // the old one. It is saved the first time only, so later requests cause no write here.
            if (!account->secretProven)
            {
                // The session came in the same reply as the device's secret: the device has both.
                account->secretProven = true;
                m_service.GetStore().Save(*account);
            }
            return *account;
        }
    }
    // A missing cookie, an empty one and a token the store does not know all end in the same 401.
    throw BadRequest(401, "not signed in");
}

Account GameApi::GetAccount(const Request &request)
{
    // Answering for the address's last sign-in would answer, behind a carrier's NAT, with a stranger's count.
    if (!SessionToken(request))
    {
        throw BadRequest(401, "this GET answers only with a session cookie");
    }
    return SessionAccount(request);
}

Account GameApi::WithDailyChance(Account account)
{
    // The game adds one wheel chance at each new day it sees.
    const std::int64_t today = m_service.Day();
    // However many days have passed, one chance is added: with spinDay 10 and today 13 the account
    // gains one and spinDay becomes 13. A negative spinDay only takes today's number. A day at or
    // before spinDay changes nothing, so a clock set back does not pay twice. The result is a copy
    // that the caller must save.
    if (account.spinDay < today)
    {
        account.spinChances += account.spinDay < 0 ? 0 : 1;
        account.spinDay = today;
    }
    return account;
}

// Platform 0 signs a device in, creating its account or checking its secret; platform 1 binds an
// open id to the account of an existing session. Both end with an account whose session goes into
// the cookie. Errors are thrown before that cookie is built.
Json GameApi::SignIn(const Request &request, Reply &reply)
{
    const Json body = Body(request, true);
    const auto platformId = field::Integer(body, "platform", 0, 1);
    const std::string openId = field::Text(body, "openid");
    const std::string deviceId = field::Text(body, "device_id");
    if (!field::IsIdentifier(deviceId))
    {
        throw BadRequest(400, "field \"device_id\" must be 1 to 128 letters, digits or _-.:");
    }
    Store &store = m_service.GetStore();
    const std::int64_t now = m_service.Now();
    Account account;
    const ServerSettings::Rules &rules = m_service.Settings().rules;
    std::string secret = CookieValue(request, kDeviceCookie).value_or("");
    if (platformId == 0)
    {
        if (openId != deviceId)
        {
            throw BadRequest(400, "field \"openid\" must be the device id at sign-in");
        }
        // Counted before the account is looked up, so sign-ins refused further down use up the
        // allowance as well. The comparison is ">", so a count equal to the limit still passes.
        if (store.CountEvent("sign_in", deviceId, now - 60, now) > rules.signInsPerDevicePerMinute)
        {
            throw BadRequest(429, "too many sign-ins for this device; try again in a minute");
        }
        if (auto found = store.FindByDevice(deviceId))
        {
            account = *found;
            // The store keeps only the SHA-256 of the secret, so the one sent is hashed before
            // comparing. An empty secret or an empty stored hash counts as not holding it, which
            // leaves the next branches to decide between a new secret and a refusal.
            const bool holdsSecret = !secret.empty() && !account.secretHash.empty() &&
                                     base::Crypto::SameText(base::Crypto::Sha256Hex(secret), account.secretHash);
            if (holdsSecret)
            {
                account.secretProven = true;
            }
            else if (account.secretHash.empty() || !account.secretProven)
            {
                // An account from an older database, before devices had secrets, or one whose first reply
                // never reached its device (nothing has come back with what it carried, so nothing has
                // reached the account either): this sign-in claims it, with a new secret.
                secret = Service::RandomHex();
                account.secretHash = base::Crypto::Sha256Hex(secret);
            }
            else
            {
                // The throw comes before a new session is drawn, so the device that holds the
                // secret stays signed in.
                account.refusedSignIns += 1;
                store.Save(account);
                m_service.Signal(account.userId, request.peer, "sign_in", "device " + deviceId + " without its secret",
                                 "the device's secret");
                throw BadRequest(403, "this device's account is reached only with the secret issued to it");
            }
        }
        else
        {
            // Counted only for a device id the store does not know, so returning devices do not
            // use up their address's allowance for new accounts.
            if (store.CountEvent("create", request.peer, now - 3600, now) > rules.accountsPerAddressPerHour)
            {
                throw BadRequest(429, "too many new accounts from this address; try again later");
            }
            secret = Service::RandomHex();
            // The game starts with one wheel chance and adds one at the first day it sees.
            account = store.Create(deviceId, Service::RandomHex(), base::Crypto::Sha256Hex(secret), 2, now);
            // Marks today as counted: the 2 chances given at creation already include today's, so
            // WithDailyChance below adds none.
            account.spinDay = m_service.Day();
        }
        account.session = Service::RandomHex();
        account.loginTime = now;
        account = WithDailyChance(account);
        store.Save(account);
    }
    else
    {
        // Binding: the account of the session, the open id and token a WeChat code exchange issued.
        account = SessionAccount(request);
        // The session decides the account; the device id in the body only has to agree with it and
        // cannot choose another one.
        if (account.deviceId != deviceId)
        {
            throw BadRequest(403, "field \"device_id\" does not belong to the session");
        }
        const std::string token = field::Text(body, "token");
        if (openId.empty() || token.empty())
        {
            throw BadRequest(400, "binding needs an open id and a token");
        }
        // The open id in the body counts only when the store has it on record for this token, so a
        // client cannot bind an id just by naming it.
        const auto issued = store.WxOpenIdForToken(token);
        if (!issued || *issued != openId)
        {
            throw BadRequest(403, "wechat token not issued for this open id");
        }
        // An account keeps its first open id. Sending that same id again passes and changes
        // nothing, and the reply repeats the current session.
        if (!account.wxOpenId.empty() && account.wxOpenId != openId)
        {
            m_service.Signal(account.userId, request.peer, "bind", "open id " + openId,
                             "the bound open id " + account.wxOpenId);
            throw BadRequest(403, "this account is bound to another WeChat account");
        }
        // Example: the session belongs to account 7 and the open id to account 3. From here on the
        // reply, the session and the cookie are those of account 3; account 7 is neither merged
        // nor changed.
        if (const auto holder = store.FindByOpenId(openId); holder && holder->userId != account.userId)
        {
            // One open id, one account: a proved open id reaches the account it is bound to (a reinstall
            // that lost its device secret gets its account back this way).
            account = *holder;
            account.session = Service::RandomHex();
            account.loginTime = now;
            store.Save(account);
        }
        else if (account.wxOpenId.empty())
        {
            account.wxOpenId = openId;
            store.Save(account);
        }
    }
    std::string cookie = std::string(kCookie) + "=" + account.session;
    // The secret is the one just made or the one the request brought, so the device gets it back
    // each time. It shares one header with the session, which is why CookieValue splits that
    // header at semicolons.
    if (!secret.empty())
    {
        cookie += "; " + std::string(kDeviceCookie) + "=" + secret;
    }
    reply.headers.emplace_back("Set-Cookie", cookie + "; Path=/; HttpOnly");
    return LoginResponse(account, request);
}

// The fields given as constant 0, "" or an empty list have no account state behind them.
// is_bind_wechat is a number, 0 or 1, here but a boolean in AdminApi::State.
Json GameApi::LoginResponse(const Account &a, const Request &request)
{
    const auto withdrawals = m_service.GetStore().Withdrawals(a.userId);
    return Json{
        {"package_name", request.Header("Pkg-Name").value_or("")},
        {"create_version", 0},
        {"pk_id", 0},
        {"money", field::Yuan(a.balanceCents)},
        {"create_time", a.createTime},
        {"be_invited", 0},
        {"share_monty_total", 0},
        {"user_id", a.userId},
        {"extra", Json::array()},
        {"invite_code", ""},
        {"m2s", 0},
        {"money_today", 0},
        {"update_version", 0},
        {"login_time", a.loginTime},
        {"status", 0},
        {"rv_count", a.rvCount},
        {"adid", ""},
        {"coin_today", 0},
        {"cash_shared", 0},
        {"ratio", 0},
        {"coin", a.coin},
        {"device_id", a.deviceId},
        {"name", ""},
        {"country", "CN"},
        {"share_wd_total", static_cast<std::int64_t>(withdrawals.size())},
        {"share_invite_num", 0},
        {"avatar_url", ""},
        {"token_for_business", ""},
        {"be_invited_code", ""},
        {"is_bind_wechat", a.wxOpenId.empty() ? 0 : 1},
        {"wd_mode", 0},
    };
}

Json GameApi::SynResponse(const Account &a)
{
    return Json{{"package_name", ""}, {"extra", Json::array()}, {"money", field::Yuan(a.balanceCents)},
                {"money_today", 0},   {"coin_today", 0},        {"coin", a.coin}};
}

// Takes the balance and position the client claims and credits the difference only when the reward
// rules can explain the step from the stored state. Each way out, the 403 for an unexplained claim
// included, carries the stored balance through SynResponse.
Json GameApi::SyncBalance(const Request &request)
{
    Account account = SessionAccount(request);
    const Json body = Body(request, true);
    const auto coin = field::IntegerText(body, "coin", 0, INT32_MAX);
    // This field and money_today are only checked for form and range; their values are dropped.
    field::IntegerText(body, "coin_today", 0, INT32_MAX);
    const auto cents = field::YuanText(body, "money");
    field::NumberText(body, "money_today", 0, 100000);
    const auto rvCount = field::Integer(body, "rv_count", 0, INT32_MAX);
    // The client's video count is information only; the server counts what the ad network confirmed.
    account.rvCount = static_cast<std::int32_t>(rvCount);
    Store &store = m_service.GetStore();
    // Saved with the credit below, or here when there is none; the whole request is one transaction.
    account = WithDailyChance(account);
    const std::int64_t today = m_service.Day();
    // These facts are read before anything is credited, so daily, the confirmed videos and the
    // last ledger entry describe the state the claim is measured against.
    const Store::SyncFacts facts = store.FactsForSync(account.userId, today);
    const bool withdrawn = facts.withdrawn;
    // Before the first withdrawal the reward position is not used by the rules, so it does not move.
    const auto claimedPosition = withdrawn ? static_cast<std::int32_t>(coin) : account.coin;
    // Example with 5000 cents stored at position 3: a claim of 5000 at 3 or of 4000 at any
    // position ends here. A claim of 6000, or of 5000 at position 4 after a first withdrawal, goes
    // on to the rules.
    if (cents <= account.balanceCents && (claimedPosition == account.coin || cents < account.balanceCents))
    {
        // Nothing to credit; only a withdrawal lowers the balance. The reply carries the server's word.
        store.Save(account);
        return SynResponse(account);
    }

    const ServerSettings::Rules &rules = m_service.Settings().rules;
    DailyCount daily = facts.daily;
    RewardRules::State state;
    state.balanceCents = account.balanceCents;
    state.position = account.coin;
    state.rowOpened = account.rowOpened;
    state.withdrawn = withdrawn;
    // Set only when the newest ledger entry is a withdrawal. Its delta is negative, so -20000 is
    // passed on as 20000.
    if (facts.lastCause == "withdraw")
    {
        state.inFlightWithdrawalCents = -facts.lastDeltaCents;
    }
    state.freeRedUsed = account.freeRedUsed;
    // With 12 confirmed and 9 used, 3 videos can still pay for rewards. The floor of 0 keeps a
    // negative number from the rules.
    state.videos = std::max<std::int64_t>(0, facts.videosConfirmed - account.videosUsed);
    state.spinChances = account.spinChances;
    // The floor covers a limit set below what the day already used: 30 allowed and 35 taken leaves
    // 0, not -5. It is applied in 64 bits before the cast.
    state.redPacketsLeft =
        static_cast<std::int32_t>(std::max<std::int64_t>(0, rules.redPacketsPerDay - daily.redPackets));
    state.spinsLeft = static_cast<std::int32_t>(std::max<std::int64_t>(0, rules.spinsPerDay - daily.spins));
    state.creditCentsLeft = std::max<std::int64_t>(0, rules.creditCentsPerDay - daily.creditCents);
    const auto explained = m_service.Rules().Explain(state, cents, claimedPosition);
    if (!explained)
    {
        const std::string claimed = "balance " + Cents(cents) + " position " + std::to_string(claimedPosition);
        const std::string allowed = "from balance " + Cents(account.balanceCents) + " position " +
                                    std::to_string(account.coin) + " with " + std::to_string(state.videos) +
                                    " unspent confirmed videos and " + std::to_string(state.spinChances) +
                                    " wheel chances";
        // Keeps the day's wheel chance and the client's video count, while balance and position
        // stay as they were. The exception carries SynResponse, so the client is told the stored
        // balance along with the refusal.
        store.Save(account);
        m_service.Signal(account.userId, request.peer, "sync", claimed, allowed);
        throw BadRequest(403, "the game's rules cannot explain this balance (" + claimed + ", " + allowed + ")",
                         SynResponse(account));
    }
    // The rules return what the step cost, and each cost is booked here: videos as used, chances
    // as spent. freeRedUsed, once true, stays true.
    account.coin = explained->position;
    account.rowOpened = explained->rowOpened;
    account.videosUsed += explained->videosSpent;
    account.spinChances -= explained->chancesSpent;
    account.freeRedUsed = account.freeRedUsed || explained->freeRedSpent;
    // Every tenth red packet of a day earns a wheel chance, three a day at most (the first day's
    // counter starts at one).
    const auto earned = [](std::int32_t redPackets) { return std::min(3, (redPackets + 1) / 10); };
    // Only the difference is added, so chances paid by earlier syncs are not paid again. With 8
    // packets before and 12 new ones, earned(20) is 2 and earned(8) is 0, so 2 are added. The
    // steps come at 9, 19 and 29 packets.
    account.spinChances += earned(daily.redPackets + explained->redPackets) - earned(daily.redPackets);
    daily.redPackets += explained->redPackets;
    daily.spins += explained->spins;
    // Needs the old balance, so account.balanceCents must not be updated before this line; the
    // difference would be 0 and the daily limit would never fill.
    daily.creditCents += cents - account.balanceCents;
    store.Credit(account, daily, cents, "sync", m_service.Now());
    // The account stays locked until the request commits, so this is what the store now holds.
    account.balanceCents = cents;
    return SynResponse(account);
}

Json GameApi::Balance(const Request &request)
{
    const Account account = SessionAccount(request);
    Body(request, false);
    return SynResponse(account);
}

Json GameApi::LotteryResponse(const Account &a)
{
    const Lottery &l = a.lottery;
    // The first five go out as text and the last three as numbers, the same split PutLottery
    // expects in a request.
    return Json{{"lotteryNum", IntText(l.lotteryNum)},
                {"allDebrisNum", field::Shortest(l.allDebrisNum)},
                {"redmergaNum", IntText(l.redmergaNum)},
                {"showVideoNum", IntText(l.showVideoNum)},
                {"redmergalotteryNum", IntText(l.redmergalotteryNum)},
                {"NextRedNum", l.nextRedNum},
                {"isOne", l.isOne},
                {"aliShow", l.aliShow}};
}

Json GameApi::PutLottery(const Request &request)
{
    Account account = SessionAccount(request);
    const Json body = Body(request, true);
    // A fresh Lottery is filled completely before it replaces the stored one, so a bad field
    // throws and leaves the old values whole. The numbers are the client's own, checked for range
    // but not against the reward rules.
    Lottery l;
    l.lotteryNum = field::IntegerText(body, "lotteryNum", 0, INT32_MAX);
    l.allDebrisNum = field::NumberText(body, "allDebrisNum", 0, 1e9);
    l.redmergaNum = field::IntegerText(body, "redmergaNum", 0, INT32_MAX);
    l.redmergalotteryNum = field::IntegerText(body, "redmergalotteryNum", 0, INT32_MAX);
    l.showVideoNum = field::IntegerText(body, "showVideoNum", 0, INT32_MAX);
    l.nextRedNum = static_cast<std::int32_t>(field::Integer(body, "NextRedNum", 0, INT32_MAX));
    l.isOne = static_cast<std::int32_t>(field::Integer(body, "isOne", 0, INT32_MAX));
    l.aliShow = static_cast<std::int32_t>(field::Integer(body, "aliShow", INT32_MIN, INT32_MAX));
    account.lottery = l;
    m_service.GetStore().Save(account);
    return LotteryResponse(account);
}

Json GameApi::GetLottery(const Request &request)
{
    const Account account = SessionAccount(request);
    Body(request, false);
    return LotteryResponse(account);
}

Json GameApi::PutDays(const Request &request)
{
    Account account = SessionAccount(request);
    const Json body = Body(request, true);
    // The number sent is the client's own count; the server counts at most one day per server day.
    field::Integer(body, "days", 0, INT32_MAX);
    const std::int64_t today = m_service.Day();
    // Once today is counted, further calls return the same number without a new check, so a client
    // may repeat the request.
    if (account.lastActiveDay != today)
    {
        // An active day needs the day's red-packet quota; each of those red packets was a video the ad
        // network confirmed today.
        const auto found = m_service.ActiveDayQuota();
        if (!found)
        {
            throw BadRequest(500, "config.json is missing or broken");
        }
        const std::int64_t quota = *found;
        const std::int64_t videos = m_service.GetStore().VideosOnDay(account.userId, today);
        // With a quota of 5, four videos today give a 403 that carries the unchanged day count,
        // and the fifth lets the next call add one day.
        if (videos < quota)
        {
            m_service.Signal(account.userId, request.peer, "days", "an active day",
                             std::to_string(videos) + " confirmed videos today of the " + std::to_string(quota) +
                                 " the day's red packets need");
            throw BadRequest(403, "today's red-packet quota is not reached on the server's count",
                             Json{{"days", account.activeDays}});
        }
        account.activeDays += 1;
        account.lastActiveDay = today;
        m_service.GetStore().Save(account);
    }
    return Json{{"days", account.activeDays}};
}

Json GameApi::Days(const Request &request)
{
    return Json{{"days", GetAccount(request).activeDays}};
}

Json GameApi::Time(const Request &)
{
    return Json{{"timestamp", m_service.Now()}};
}

Json GameApi::Lucky(const Request &request)
{
    const Account account = SessionAccount(request);
    Body(request, false);
    return Json{{"is_lucky_dog", account.lucky}};
}

Json GameApi::WithdrawalList(const Account &account)
{
    Json list = Json::array();
    for (const Withdrawal &w : m_service.GetStore().Withdrawals(account.userId))
    {
        list.push_back(Json{{"status", w.status}});
    }
    return list;
}

Json GameApi::Withdrawals(const Request &request)
{
    const Account account = SessionAccount(request);
    Body(request, false);
    return WithdrawalList(account);
}

// The order of checks matters: the body's form first, then balance, active days, WeChat binding
// and amount, then the server's own limits, and last the totals that need a lock. The account is a
// copy read at the start; the payment goes through store.Withdraw by user id and not by saving
// this copy.
Json GameApi::RequestCash(const Request &request)
{
    const Account account = SessionAccount(request);
    const Json body = Body(request, true);
    // Only its form is checked; the value is not used.
    field::Integer(body, "code", INT32_MIN, INT32_MAX);
    const std::int64_t amount = field::YuanText(body, "amount");
    if (field::Text(body, "wd_type") != "1")
    {
        throw BadRequest(400, "field \"wd_type\" must be \"1\"");
    }
    if (field::IntegerText(body, "account", 0, INT32_MAX) != account.userId)
    {
        m_service.Signal(account.userId, request.peer, "withdraw", "for account " + field::Text(body, "account"),
                         "the signed-in account only");
        throw BadRequest(403, "field \"account\" is not the signed-in account");
    }
    if (!body.contains("data") || !body["data"].is_array())
    {
        throw BadRequest(400, "field \"data\" must be an array");
    }

    Store &store = m_service.GetStore();
    const auto previous = store.Withdrawals(account.userId);
    const auto config = m_service.ReadFile("config.json");
    if (!config)
    {
        throw BadRequest(500, "config.json is missing or broken");
    }
    // The tier depends on the balance as well as on earlier withdrawals: 15000 cents and no
    // withdrawal uses the "_100" field, while 20000 cents uses "_200" even for the first one. A
    // key absent from the file asks for 0 days.
    const bool laterTier = account.balanceCents >= 20000 || !previous.empty();
    const char *daysField = laterTier ? "tixian_ad_time_200" : "tixian_ad_time_100";
    const std::int64_t daysNeeded = config->value(daysField, 0);
    const std::int64_t today = m_service.Day();

    // The balance must reach 10000 cents, 100 yuan, whatever the amount, and must also cover the
    // amount.
    if (amount <= 0 || account.balanceCents < 10000 || account.balanceCents < amount)
    {
        throw BadRequest(403, "balance too low");
    }
    if (account.activeDays < daysNeeded)
    {
        throw BadRequest(403, "not enough active days");
    }
    if (account.wxOpenId.empty())
    {
        throw BadRequest(403, "no wechat account bound");
    }
    // The first withdrawal is exactly 10000 cents even for an account holding 20000 or more,
    // although that balance already needs the longer count of days. Later ones start at 20000
    // cents.
    if (previous.empty() && amount != 10000)
    {
        throw BadRequest(403, "the first withdrawal must be exactly 100");
    }
    if (!previous.empty() && amount < 20000)
    {
        throw BadRequest(403, "withdrawals after the first must be at least 200");
    }
    const ServerSettings::Rules &rules = m_service.Settings().rules;
    // Always throws, so the code after a call to it does not run. It also records a signal, which
    // the balance, active-day and amount checks above do not.
    const auto refuse = [&](const std::string &reason)
    {
        m_service.Signal(account.userId, request.peer, "withdraw", Cents(amount) + " on day " + std::to_string(today),
                         reason);
        throw BadRequest(403, reason);
    };
    for (const Withdrawal &w : previous)
    {
        // Whatever the clock says: a day not after the last paid one is the same day or an earlier one.
        if (w.day >= today)
        {
            refuse("one withdrawal per day, on a server day after the last paid one");
        }
    }
    if (amount > rules.withdrawMaxCents)
    {
        refuse("a withdrawal is at most " + Cents(rules.withdrawMaxCents));
    }
    // Other accounts' withdrawals from this address or to this WeChat account count in the caps: they
    // wait until this one is paid or refused.
    store.LockWithdrawalsOf(request.peer, account.wxOpenId);
    // Each entry totals what its owner withdrew from a given day on, so one loop applies both
    // windows to all three. The totals must be read after the lock above; read earlier, two
    // requests could each miss the other's amount and both pass.
    const struct
    {
        const char *who;
        std::function<WithdrawalSum(std::int64_t fromDay)> sum;
    } caps[] = {
        {"this account", [&](std::int64_t from) { return store.WithdrawnByAccount(account.userId, from); }},
        {"this WeChat account", [&](std::int64_t from) { return store.WithdrawnByOpenId(account.wxOpenId, from); }},
        {"this address", [&](std::int64_t from) { return store.WithdrawnByPeer(request.peer, from); }},
    };
    for (const auto &cap : caps)
    {
        // Reaching the limit exactly is allowed: with 50000 as the limit and 30000 already paid
        // today, a request for 20000 passes.
        if (cap.sum(today).cents + amount > rules.withdrawCentsPerDay)
        {
            refuse(std::string("the day's withdrawals for ") + cap.who + " would pass " +
                   Cents(rules.withdrawCentsPerDay));
        }
        // Today counts as one of the thirty: on day 100 the window starts at day 71.
        if (cap.sum(today - 29).cents + amount > rules.withdrawCentsPer30Days)
        {
            refuse(std::string("30 days' withdrawals for ") + cap.who + " would pass " +
                   Cents(rules.withdrawCentsPer30Days));
        }
    }
    if (!store.Withdraw(account.userId, amount, today, account.wxOpenId, request.peer, m_service.Now()))
    {
        // Another request for this account, through this server or another, was paid first.
        throw BadRequest(403, "one withdrawal per day");
    }
    // Read again from the store, so the list includes the withdrawal just paid, which previous
    // does not.
    return WithdrawalList(account);
}

Json GameApi::UserTags(const Request &request)
{
    const auto list = request.Query("userid_list");
    const auto ids = list ? field::Parse(*list) : std::nullopt;
    // Takes a list of exactly one id, such as ["abc"]; an empty list or two ids get 400. No
    // session is needed for this call, since the id itself selects the tags.
    if (!ids || !ids->is_array() || ids->size() != 1 || !(*ids)[0].is_string())
    {
        throw BadRequest(400, "userid_list must be a JSON array of one string");
    }
    const std::string uid = (*ids)[0].get<std::string>();
    if (!field::IsIdentifier(uid))
    {
        throw BadRequest(400, "the user id must be letters, digits or _-.:");
    }
    Json valid = Json::array();
    Json invalid = Json::array();
    const auto tags = m_service.GetStore().Tags(uid);
    const auto parsed = tags ? field::Parse(*tags) : std::nullopt;
    // One of the two lists gets the user and the other stays empty. Having no stored tags is not a
    // failed request: the envelope still says 200 and the user appears under invalid_user_tags.
    if (parsed && parsed->is_array())
    {
        Json codes = Json::array();
        for (const auto &code : *parsed)
        {
            codes.push_back(Json{{"code", code}});
        }
        valid.push_back(Json{{"userId", uid}, {"tags", std::move(codes)}});
    }
    else
    {
        invalid.push_back(Json{{"userId", uid}, {"error_code", 1001}, {"error_msg", "no tags for this user"}});
    }
    return Json{{"invalid_user_tags", std::move(invalid)}, {"valid_user_tags", std::move(valid)}};
}

} // namespace devserver
