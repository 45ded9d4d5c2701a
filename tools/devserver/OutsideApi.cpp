/*
 * Picks one of three handlers by the request's method and path, checks the request against the
 * server's settings and answers in JSON. Each handler walks an else-if chain that stops at the
 * first failed check and leaves its text in a problem string, which stays empty when all is well.
 * That one string then decides what Record stores and logs and what the reply says, so a sender
 * reads the same reason the store holds. The settings come first in each chain, because an unset
 * value must not match a missing parameter.
 */
#include "OutsideApi.h"

#include "base/Crypto.h"

namespace devserver
{

namespace
{

// Only the body is set; status and content type keep Reply's defaults, so a refusal shows in the
// JSON fields and not in the HTTP status.
Reply JsonReply(const Json &json)
{
    Reply reply;
    reply.body = base::JsonMapper::Dump(json);
    return reply;
}

// Takes 1 to 19 decimal digits; a sign, a space or an empty text fails. The callers go on
// comparing the value as text.
bool AllDigits(const std::string &text)
{
    return !text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

// A known path with the wrong method also gives nothing, just like an unknown path. "/oppo" must
// be the whole path, while the other three may follow any root.
std::optional<Reply> OutsideApi::Handle(const Request &request)
{
    const std::string &path = request.path;
    if (request.method == "GET" && path.ends_with("/sns/oauth2/access_token"))
    {
        return WeChatToken(request);
    }
    if (request.method == "POST" && path.ends_with("/v1.1/user_actions/add"))
    {
        return TencentActions(request);
    }
    if (request.method == "POST" && (path.ends_with("/api/uploadActiveData") || path == "/oppo"))
    {
        return OppoActivation(request);
    }
    return std::nullopt;
}

// An empty problem means accepted. Both outcomes are stored, but only a refusal is logged.
void OutsideApi::Record(const std::string &kind, const std::string &problem)
{
    if (!problem.empty())
    {
        m_service.Log(kind + " report refused: " + problem);
    }
    m_service.GetStore().AddReport(kind, problem.empty(), problem.empty() ? "accepted" : problem, m_service.Now());
}

Reply OutsideApi::WeChatToken(const Request &request)
{
    const ServerSettings &s = m_service.Settings();
    // A missing parameter becomes an empty string, which the checks below then refuse like any
    // other wrong value.
    const std::string appId = request.Query("appid").value_or("");
    const std::string secret = request.Query("secret").value_or("");
    const std::string code = request.Query("code").value_or("");
    const std::string grant = request.Query("grant_type").value_or("");
    struct
    {
        // Code and text are set together in each branch: Record goes by the text, the reply by the
        // code, and 0 with an empty text means accepted.
        int errcode;
        std::string problem;
    } refusal{0, ""};
    if (s.wxAppId.empty() || s.wxSecret.empty())
    {
        refusal = {40013, "the server has no WeChat app id or secret setting"};
    }
    else if (appId != s.wxAppId)
    {
        refusal = {40013, "invalid appid"};
    }
    else if (secret != s.wxSecret)
    {
        refusal = {40125, "invalid appsecret"};
    }
    else if (grant != "authorization_code")
    {
        refusal = {40002, "invalid grant_type"};
    }
    else if (!field::IsIdentifier(code))
    {
        refusal = {40029, "invalid code"};
    }
    Record("wechat", refusal.problem);
    if (refusal.errcode != 0)
    {
        return JsonReply(Json{{"errcode", refusal.errcode}, {"errmsg", refusal.problem}});
    }
    // The same code always gives the same open id, so a settings code signs in to one account.
    const std::string openId = "o" + base::Crypto::Md5Hex(appId + ":" + code).substr(0, 27);
    // The token is new on each exchange, while the open id is "o" and the first 27 hex digits of
    // the hash. The pair is stored before the reply hands the token out.
    const std::string token = Service::RandomHex();
    m_service.GetStore().AddWxToken(token, openId, m_service.Now());
    // The refresh token is drawn for this reply alone and not stored here. The union id reuses the
    // open id's 27 digits behind a "u".
    return JsonReply(Json{{"access_token", token},
                          {"expires_in", 7200},
                          {"refresh_token", Service::RandomHex()},
                          {"openid", openId},
                          {"scope", "snsapi_userinfo"},
                          {"unionid", "u" + openId.substr(1)}});
}

Reply OutsideApi::TencentActions(const Request &request)
{
    const ServerSettings &s = m_service.Settings();
    const std::string token = request.Query("access_token").value_or("");
    const std::string timestamp = request.Query("timestamp").value_or("");
    const std::string nonce = request.Query("nonce").value_or("");
    std::string problem;
    // Parsed up front, but a bad body is reported only once the token, timestamp and nonce have
    // passed.
    const auto body = field::Parse(request.body);
    if (s.reportToken.empty() || s.reportAccountId.empty() || s.reportActionSetId.empty())
    {
        problem = "the server has no report token, account id or action set id setting";
    }
    else if (token != s.reportToken)
    {
        problem = "access_token is wrong";
    }
    else if (!AllDigits(timestamp))
    {
        problem = "timestamp must be decimal seconds";
    }
    else if (nonce != timestamp)
    {
        problem = "nonce must equal timestamp";
    }
    else if (!body || !body->is_object())
    {
        problem = "body is not a JSON object";
    }
    else
    {
        const Json &b = *body;
        // A missing key reads as null, which equals none of the expected values, so absent and
        // wrong fields are refused by the same comparison.
        const Json actions = b.value("actions", Json());
        // Anything but an array of exactly one element leaves action null, and user and param with
        // it.
        const Json action = actions.is_array() && actions.size() == 1 ? actions[0] : Json();
        const Json user = action.is_object() ? action.value("user_id", Json()) : Json();
        const Json param = action.is_object() ? action.value("action_param", Json()) : Json();
        const std::string expectedHash = base::Crypto::Md5Hex(s.imei);
        // The order matters: action must be known to be an object before action.value() is called,
        // since value() throws on other types.
        if (b.value("account_id", Json()) != Json(s.reportAccountId))
        {
            problem = "account_id is wrong";
        }
        else if (b.value("user_action_set_id", Json()) != Json(s.reportActionSetId))
        {
            problem = "user_action_set_id is wrong";
        }
        else if (!action.is_object())
        {
            problem = "actions must hold exactly one action";
        }
        else if (!action.value("action_time", Json()).is_number_integer())
        {
            problem = "action_time must be an integer";
        }
        else if (action.value("action_type", Json()) != Json("START_APP"))
        {
            problem = "action_type must be START_APP";
        }
        else if (!user.is_object() || user.value("hash_imei", Json()) != Json(expectedHash))
        {
            problem = "user_id.hash_imei is not the MD5 of the IMEI";
        }
        else if (!param.is_object() || param.value("length_of_stay", Json()) != Json(1))
        {
            // The comparison is by JSON number, so 1 and 1.0 both pass, while the string "1" does
            // not.
            problem = "action_param.length_of_stay must be 1";
        }
    }
    Record("tencent", problem);
    return JsonReply(problem.empty() ? Json{{"code", 0}, {"message", ""}, {"data", Json::object()}}
                                     : Json{{"code", 40001}, {"message", problem}});
}

Reply OutsideApi::OppoActivation(const Request &request)
{
    const ServerSettings &s = m_service.Settings();
    const std::string signature = request.Header("signature").value_or("");
    const std::string timestamp = request.Header("timestamp").value_or("");
    std::string problem;
    const auto body = field::Parse(request.body);
    // The setting holds the key in Base64; text that doesn't decode, or decodes to a length other
    // than kAesBlock, counts as no key.
    const auto key = base::Crypto::Base64Decode(s.oppoKey);
    if (!key || key->size() != base::Crypto::kAesBlock || s.oppoSalt.empty())
    {
        problem = "the server has no OPPO key or salt setting";
    }
    else if (!AllDigits(timestamp))
    {
        problem = "timestamp header must be decimal milliseconds";
    }
    else if (signature != base::Crypto::Md5Hex(request.body + timestamp + s.oppoSalt))
    {
        // The hash covers the body's bytes as received, since parsing and dumping again could
        // change spacing or key order. With body {}, timestamp 5 and salt ab, the hashed text is
        // {}5ab.
        problem = "signature is not MD5(body + timestamp + salt)";
    }
    else if (!body || !body->is_object())
    {
        problem = "body is not a JSON object";
    }
    else
    {
        const Json &b = *body;
        const Json ts = b.value("timestamp", Json());
        const Json imei = b.value("imei", Json());
        // A value that is not a string, bad Base64 and a failed decryption all end as an empty
        // plain, and so share one refusal.
        const auto sealed = imei.is_string() ? base::Crypto::Base64Decode(imei.get<std::string>()) : std::nullopt;
        const auto plain = sealed ? base::Crypto::AesEcbDecrypt(*sealed, *key) : std::nullopt;
        // The number is turned back into text for the comparison, so a header of 0123 does not
        // match a body value of 123.
        if (!ts.is_number_integer() || std::to_string(ts.get<std::int64_t>()) != timestamp)
        {
            problem = "body timestamp differs from the timestamp header";
        }
        else if (!plain)
        {
            problem = "imei does not decrypt under the OPPO key";
        }
        else if (*plain != s.imei)
        {
            problem = "imei decrypts to another IMEI";
        }
        else if (b.value("salt", Json()) != Json(s.oppoSalt))
        {
            problem = "salt is wrong";
        }
        else if (b.value("pkg", Json()) != Json(s.packageName))
        {
            problem = "pkg is wrong";
        }
        else if (b.value("appType", Json()) != Json(0) || b.value("dataType", Json()) != Json(1) ||
                 b.value("channerl", Json()) != Json(1))
        {
            // The third key is looked up in exactly this spelling; a body that spells it otherwise
            // yields null and is refused.
            problem = "appType, dataType and channerl must be 0, 1 and 1";
        }
    }
    Record("oppo", problem);
    return JsonReply(problem.empty() ? Json{{"ret", 0}, {"msg", "success"}} : Json{{"ret", 1}, {"msg", problem}});
}

} // namespace devserver
