#pragma once

#include "Service.h"

namespace devserver
{

/// The test and operator path under /admin/, answered only to loopback peers: the clock offset,
/// account state, the ledger, withdrawals, received reports, user tags, the update information and
/// the update packages. Plain JSON with
/// ordinary HTTP statuses.
class AdminApi
{
  public:
    explicit AdminApi(Service &service) : m_service(service)
    {
    }

    Reply Handle(const Request &request);

  private:
    Json Clock(const Request &request);
    Json Accounts(const Request &request);
    Json GetAccount(const Request &request);
    Json SetAccount(const Request &request);
    Json Ledger(const Request &request);
    /// Every balance recomputed from its ledger rows; the accounts where the two differ.
    Json CheckLedger(const Request &request);
    Json Withdrawals(const Request &request);
    Json Reports(const Request &request);
    /// The fraud signals, of one account with ?user_id= or ?device_id=.
    Json Fraud(const Request &request);
    Json SetTags(const Request &request);
    Json SetUpdate(const Request &request);
    Json SetPackage(const Request &request);
    Json Hold(const Request &request);

    /// The account named by user_id or device_id, in the query or in a JSON body.
    Account Find(const Request &request, const Json &body);
    Json State(const Account &account);

    Service &m_service;
};

} // namespace devserver
