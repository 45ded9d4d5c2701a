/*
 * Takes the ad network's signed notice that a player watched a rewarded video and records it once
 * per transaction id. The checks run in order and the first that fails ends the request: path,
 * method, configured secret, body, signature, account, time, transaction id. Nothing is credited
 * here; a confirmed video is stored, and it may also complete the player's active day.
 */
#include "VideoCallbackApi.h"

#include "base/Crypto.h"
#include "base/RewardCallback.h"

namespace devserver
{

namespace
{

Reply JsonReply(int status, const Json &json)
{
    Reply reply;
    reply.status = status;
    reply.body = base::JsonMapper::Dump(json);
    return reply;
}

} // namespace

std::optional<Reply> VideoCallbackApi::Handle(const Request &request)
{
    if (!request.path.ends_with("/adnet/reward"))
    {
        return std::nullopt;
    }
    if (request.method != "POST")
    {
        return JsonReply(405, Json{{"ok", false}, {"error", "POST only"}});
    }
    const std::string &secret = m_service.Settings().rewardSecret;
    // Without a shared secret no signature could prove the sender, so every callback is turned
    // away before its body is read.
    if (secret.empty())
    {
        m_service.Log("403 reward callback: no adnet.reward_secret in the settings; no video is confirmed");
        return JsonReply(403, Json{{"ok", false}, {"error", "reward callbacks are off"}});
    }
    const auto body = field::Parse(request.body);
    if (!body || !body->is_object())
    {
        return Refuse(400, 0, request, "a body that is not a JSON object", "user_id, transaction_id, placement, time");
    }
    base::RewardCallback callback;
    try
    {
        callback.userId = field::Text(*body, "user_id");
        callback.transactionId = field::Text(*body, "transaction_id");
        callback.placement = field::Text(*body, "placement");
        callback.time = field::Integer(*body, "time", 0, INT64_C(1) << 40);
        callback.signature = field::Text(*body, "signature");
    }
    catch (const BadRequest &e)
    {
        return Refuse(400, 0, request, e.what(), "user_id, transaction_id, placement, time, signature");
    }
    // The signature covers the parsed fields in their canonical form. Until it matches, the user
    // id is only a claim, so refusals up to here pass 0 as the account.
    const std::string expected = base::Crypto::HmacSha256Hex(secret, callback.Canonical());
    if (!base::Crypto::SameText(expected, callback.signature))
    {
        return Refuse(403, 0, request, "transaction " + callback.transactionId + " for user " + callback.userId,
                      "a signature under the shared secret");
    }
    // At most 18 digits always fit in 64 bits, so stoll cannot throw. An id such as "", "-5" or
    // "12a" becomes 0 and skips the lookup.
    const auto userId = callback.userId.find_first_not_of("0123456789") == std::string::npos &&
                                !callback.userId.empty() && callback.userId.size() < 19
                            ? std::stoll(callback.userId)
                            : std::int64_t{0};
    const auto account = userId > 0 ? m_service.GetStore().FindById(userId) : std::nullopt;
    if (!account)
    {
        return Refuse(403, 0, request, "transaction " + callback.transactionId + " for user " + callback.userId,
                      "a user id of an account");
    }
    const std::int64_t age = m_service.WallNow() - callback.time;
    const std::int64_t maxAge = m_service.Settings().rules.videoMaxAgeSeconds;
    // The limit holds both ways: with a maximum of 600, a time 700 s ahead gives an age of -700
    // and is refused.
    if (age > maxAge || age < -maxAge)
    {
        return Refuse(403, userId, request,
                      "transaction " + callback.transactionId + " at " + std::to_string(callback.time),
                      "a time within " + std::to_string(maxAge) + " s of now");
    }
    // AddVideo tests and records the id in one call, so it comes after the other checks: a refused
    // callback does not use up its id.
    if (callback.transactionId.empty() || callback.transactionId.size() > 128 ||
        !m_service.GetStore().AddVideo(callback.transactionId, userId, callback.placement, m_service.Now(),
                                       m_service.Day()))
    {
        return Refuse(409, userId, request, "transaction " + callback.transactionId,
                      "a transaction id not seen before");
    }
    // The day's quota reached on the server's own count makes the day active (from 100 yuan on, as the
    // game counts it), whether or not the game's notice of it arrives.
    Account player = *account;
    const std::int64_t day = m_service.Day();
    // The video just added is already counted. With a quota of 5, the fifth makes the day active;
    // the sixth finds lastActiveDay equal to today and adds nothing.
    if (const auto quota = m_service.ActiveDayQuota(); quota && player.balanceCents >= 10000 &&
                                                       player.lastActiveDay != day &&
                                                       m_service.GetStore().VideosOnDay(userId, day) >= *quota)
    {
        player.activeDays += 1;
        player.lastActiveDay = day;
        m_service.GetStore().Save(player);
    }
    return JsonReply(200, Json{{"ok", true}, {"videos", m_service.GetStore().VideosConfirmed(userId)}});
}

// `reason` names what was needed, since it completes the "needs ..." text of the reply.
Reply VideoCallbackApi::Refuse(int status, std::int64_t userId, const Request &request, const std::string &claimed,
                               const std::string &reason)
{
    m_service.Signal(userId, request.peer, "video", claimed, reason);
    return JsonReply(status, Json{{"ok", false}, {"error", "refused: needs " + reason}});
}

} // namespace devserver
