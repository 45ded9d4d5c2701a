#pragma once

#include "Service.h"

namespace devserver
{

/// The game server's own paths: sign-in, configuration and update information, balance, lottery
/// state, withdrawals, active days, server time and user tags. Bodies both ways are AES-128-CBC in
/// Base64 except the configuration and update GETs; replies are HTTP 200 with the envelope's code.
class GameApi
{
  public:
    explicit GameApi(Service &service) : m_service(service)
    {
    }

    Reply Handle(const Request &request);

    /// The name of the session cookie the server sets at sign-in.
    static constexpr std::string_view kCookie = "mvs_session";
    /// The cookie that carries the device's secret, issued when the account was created. The game keeps
    /// the whole cookie header and sends it back, so the secret rides with the session.
    static constexpr std::string_view kDeviceCookie = "mvs_device";

  private:
    Json SignIn(const Request &request, Reply &reply);
    Json SyncBalance(const Request &request);
    Json Balance(const Request &request);
    Json PutLottery(const Request &request);
    Json GetLottery(const Request &request);
    Json PutDays(const Request &request);
    Json Days(const Request &request);
    Json Lucky(const Request &request);
    Json Withdrawals(const Request &request);
    Json RequestCash(const Request &request);
    Json UserTags(const Request &request);
    Json Time(const Request &request);

    Reply PlainFile(const Request &request, const std::string &name);
    /// The decrypted and parsed body; null when the request has no body and `required` is false.
    Json Body(const Request &request, bool required);
    Account SessionAccount(const Request &request);
    /// GETs carry no cookie by the protocol: they answer for a session cookie only.
    Account GetAccount(const Request &request);
    /// The account with the wheel chance of a new server day added; the caller saves it.
    Account WithDailyChance(Account account);
    Json LoginResponse(const Account &account, const Request &request);
    Json SynResponse(const Account &account);
    Json LotteryResponse(const Account &account);
    Json WithdrawalList(const Account &account);
    Reply Sealed(const Json &envelope);

    Service &m_service;
};

} // namespace devserver
