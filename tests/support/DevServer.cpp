/*
 * Runs the devserver program as a child process and talks to it over HTTP on the loopback address.
 * Construction reads the keys and tokens from the example settings, picks a database (an SQLite
 * file in a temporary directory, or a new Postgres database when MORVESSA_PG_URL is set) and
 * starts the child. Requests need the port that Start learns from the child, and a positive m_pid
 * marks a child that has not been reaped yet. Admin calls send plain JSON with a bearer token,
 * while Call encrypts its body and hands it to Raw, which also decrypts replies.
 */
#include "support/DevServer.h"

#include "base/Crypto.h"
#include "base/RewardCallback.h"
#include "data/MoneyText.h"
#include "engine/Device.h"
#include "engine/Preferences.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace testing_support
{

namespace
{

// A file that cannot be opened gives an empty string, not an error, so Log can be called before
// the child has written anything.
std::string ReadAll(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// One statement on the cluster's maintenance database (CREATE and DROP DATABASE cannot be prepared
/// or run in a transaction); throws when it fails.
void OnCluster(const std::string &sql)
{
    PGconn *conn = PQconnectdb(std::getenv("MORVESSA_PG_URL"));
    PGresult *result = PQstatus(conn) == CONNECTION_OK ? PQexec(conn, sql.c_str()) : nullptr;
    // PGRES_COMMAND_OK is the status of a statement that returns no rows, so a SELECT would count
    // as failed here.
    const bool ok = result != nullptr && PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied into a string before PQfinish, which frees the connection and its message with it.
    const std::string error = PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    if (!ok)
    {
        throw std::runtime_error(sql + ": " + error);
    }
}

/// The cluster's URI naming database `name` instead.
std::string WithDatabase(const std::string &name)
{
    const std::string uri = std::getenv("MORVESSA_PG_URL");
    const auto slash = uri.find('/', uri.find("://") + 3);
    return uri.substr(0, slash) + "/" + name;
}

} // namespace

// An empty variable counts as unset, and both mean SQLite.
bool DevServer::OnPostgres()
{
    const char *uri = std::getenv("MORVESSA_PG_URL");
    return uri != nullptr && *uri != '\0';
}

std::filesystem::path DevServer::SettingsFile()
{
    return std::filesystem::path(MORVESSA_ASSET_DIR).parent_path() / "settings.example.json";
}

DevServer::DevServer(std::filesystem::path files, std::vector<std::string> extraArgs)
    : m_dir(MakeTempDir("morvessa-devserver-")), m_files(std::move(files)), m_extraArgs(std::move(extraArgs))
{
    std::string error;
    const auto settings = base::Settings::Load({SettingsFile(), {}, nullptr, {}}, error);
    if (!settings)
    {
        throw std::runtime_error(error);
    }
    m_key = settings->GetOr("cipher.key");
    m_iv = settings->GetOr("cipher.iv");
    m_adminToken = settings->GetOr("admin.token");
    m_rewardSecret = settings->GetOr("adnet.reward_secret");
    m_db = (m_dir / "devserver.sqlite3").string();
    try
    {
        if (OnPostgres())
        {
            // The process id keeps test programs running at the same time apart, and the counter
            // keeps servers within one program apart: the second one in process 77 gets mvs_77_2.
            static std::atomic<int> counter{0};
            m_ownDatabase = "mvs_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
            OnCluster("CREATE DATABASE " + m_ownDatabase);
            m_db = WithDatabase(m_ownDatabase);
        }
        Start();
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor threw, so the directory has
        // to be removed here.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        throw;
    }
}

// Starts a second server on the database of `other`, with its own process, directory and port.
// m_ownDatabase stays empty, so this object's destructor drops nothing. `other` has to outlive it:
// on SQLite the database file lies in the directory that `other` deletes, and on Postgres `other`
// drops the database.
DevServer::DevServer(const DevServer &other, std::filesystem::path files, std::vector<std::string> extraArgs)
    : m_dir(MakeTempDir("morvessa-devserver-")), m_db(other.m_db), m_files(std::move(files)),
      m_extraArgs(std::move(extraArgs)), m_key(other.m_key), m_iv(other.m_iv), m_adminToken(other.m_adminToken),
      m_rewardSecret(other.m_rewardSecret)
{
    try
    {
        Start();
    }
    catch (...)
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        throw;
    }
}

// Spawns the child, waits for its port file, then polls until the health request succeeds, for 10
// s in all. It does nothing while a child is running, and may be called again after Stop or Kill.
void DevServer::Start()
{
    if (m_pid > 0)
    {
        return;
    }
    const std::string exe = MORVESSA_DEVSERVER_EXE;
    const std::string portFile = (m_dir / "port").string();
    const std::string logFile = (m_dir / "server.log").string();
    std::error_code ec;
    // A port file left from an earlier run would be taken for the new child's before that one
    // listens.
    std::filesystem::remove(portFile, ec);
    // A restart keeps the port and the database, as a server coming back after a crash would.
    std::vector<std::string> args = {exe,    "--settings", SettingsFile().string(), "--port", std::to_string(m_port),
                                     "--db", m_db,         "--port-file",           portFile};
    if (!m_files.empty())
    {
        args.insert(args.end(), {"--files", m_files.string()});
    }
    args.insert(args.end(), m_extraArgs.begin(), m_extraArgs.end());
    // The pointers lead into the strings of `args`, so `args` must not change between here and the
    // spawn. posix_spawn needs the null pointer at the end.
    std::vector<char *> argv;
    for (auto &arg : args)
    {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stderr goes to the log. O_APPEND keeps the output of earlier runs across a restart.
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int rc = posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
    {
        // m_pid is unspecified after a failed spawn; -1 keeps Stop and Kill from signalling some
        // other process.
        m_pid = -1;
        throw std::runtime_error("cannot start " + exe);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool listening = false;
    while (std::chrono::steady_clock::now() < deadline)
    {
        int status = 0;
        // Catches a child that dies during startup at once instead of after the full wait. This
        // call has already reaped it, so m_pid is reset before the throw.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1;
            throw std::runtime_error("the devserver exited at start: " + Log());
        }
        // The port is read once; later rounds only repeat the health request.
        if (!listening && std::filesystem::exists(portFile))
        {
            m_port = std::stoi(ReadAll(portFile));
            m_baseUrl = "http://127.0.0.1:" + std::to_string(m_port);
            listening = true;
        }
        if (listening)
        {
            httplib::Client client("127.0.0.1", m_port);
            client.set_connection_timeout(1, 0);
            // A known port is not enough: the server counts as started only when it answers 200 to
            // a request with the admin token.
            if (auto res = client.Get("/admin/health", {{"Authorization", "Bearer " + m_adminToken}});
                res && res->status == 200)
            {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The log text travels in the exception, because the constructors delete the directory that
    // holds the file.
    const std::string log = Log();
    Stop();
    throw std::runtime_error("the devserver did not answer within 10 s: " + log);
}

// The child is stopped first, since it uses the directory and database, and since Stop quotes the
// log when the exit was not clean.
DevServer::~DevServer()
{
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
    if (!m_ownDatabase.empty())
    {
        try
        {
            // FORCE: a server that joined this one's database may still be connected.
            OnCluster("DROP DATABASE " + m_ownDatabase + " WITH (FORCE)");
        }
        catch (const std::exception &e)
        {
            // Recorded as a test failure because an exception leaving a destructor would end the
            // program.
            ADD_FAILURE() << e.what();
        }
    }
}

void DevServer::SetUpdate(const nlohmann::json &update) const
{
    Admin("POST", "/admin/update", update);
}

std::string DevServer::SetPackage(const std::string &name, std::size_t bytes, std::size_t chunkBytes,
                                  int chunkDelayMs) const
{
    nlohmann::json body{{"name", name}, {"bytes", bytes}, {"chunk_delay_ms", chunkDelayMs}};
    // Zero leaves the field out of the request instead of sending a chunk size of 0.
    if (chunkBytes > 0)
    {
        body["chunk_bytes"] = chunkBytes;
    }
    Admin("POST", "/admin/package", body);
    return m_baseUrl + "/download/" + name;
}

// Ends the child as a crash would: SIGKILL cannot be handled, so no shutdown code runs. The exit
// status is not checked, unlike in Stop, and waitpid reaps the child so that Start can follow.
void DevServer::Kill()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}

// Asks with SIGTERM and allows 5 s before SIGKILL. A child that had to be killed did not exit by
// itself, so WIFEXITED is false and the test fails below.
void DevServer::Stop()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // With WNOHANG, waitpid returns 0 for as long as the child is still running.
        while (waitpid(m_pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_pid = -1;
        // A clean stop exits 0; anything else (a sanitizer report, a hang) fails the test.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            ADD_FAILURE() << "the devserver did not stop cleanly: " << Log();
        }
    }
}

// Gives the server's account the same keys and formats as ClientAccount, so that a test can
// compare the two objects directly. Amounts are narrowed to float before formatting because the
// client stores floats; both sides then round from the same kind of value.
nlohmann::json DevServer::SharedAccount(const std::string &deviceId) const
{
    const nlohmann::json account = Account(deviceId);
    const nlohmann::json &l = account["lottery"];
    return {
        {"balance", MoneyText::Fixed(static_cast<float>(account["balance"].get<double>()), 2)},
        {"coin", account["coin"]},
        {"active_days", account["active_days"]},
        {"lotteryNum", l["lotteryNum"]},
        {"allDebrisNum", MoneyText::Fixed(static_cast<float>(l["allDebrisNum"].get<double>()), 1)},
        {"redmergaNum", l["redmergaNum"]},
        {"redmergalotteryNum", l["redmergalotteryNum"]},
        {"showVideoNum", l["showVideoNum"]},
    };
}

// The client's half of the comparison, read from the preferences file in the game's data
// directory. Its keys and decimal places must stay in step with SharedAccount.
nlohmann::json DevServer::ClientAccount(const std::filesystem::path &dataDir)
{
    engine::Preferences prefs(dataDir / "preferences.sqlite3");
    return {
        {"balance", MoneyText::Fixed(prefs.GetFloat("key_current_money"), 2)},
        {"coin", prefs.GetInt("key_red_int")},
        {"active_days", prefs.GetInt("key_days")},
        {"lotteryNum", prefs.GetInt("key_current_lottery", 1)},
        {"allDebrisNum", MoneyText::Fixed(prefs.GetFloat("key_current_Debris"), 1)},
        {"redmergaNum", prefs.GetInt("key_Merga_RedNum", 1)},
        {"redmergalotteryNum", prefs.GetInt("key_Merga_Lottery_RedNum")},
        {"showVideoNum", prefs.GetInt("KEY_ShowVideo")},
    };
}

// Command-line form of the overrides that Settings applies in-process; a change to one list
// belongs in the other too. The URLs contain the port, so they are valid only after a start.
std::vector<std::string> DevServer::GameArgs() const
{
    return {"--settings", SettingsFile().string(),
            "--set",      "server.type=DEBUG",
            "--set",      "server.debug_url=" + m_baseUrl,
            "--set",      "adnet.reward_callback_url=" + m_baseUrl + "/adnet/reward"};
}

base::Settings DevServer::Settings() const
{
    std::string error;
    auto settings = base::Settings::Load({SettingsFile(),
                                          {},
                                          nullptr,
                                          {"server.type=DEBUG", "server.debug_url=" + m_baseUrl,
                                           "adnet.reward_callback_url=" + m_baseUrl + "/adnet/reward"}},
                                         error);
    if (!settings)
    {
        throw std::runtime_error(error);
    }
    // Moved explicitly, because returning *settings by itself would copy: it is an object inside
    // the local optional, not the local.
    return std::move(*settings);
}

std::string DevServer::Log() const
{
    return ReadAll(m_dir / "server.log");
}

// Throws when there is no reply or the status is not 200, so callers can use the result unchecked.
// Any method other than POST is sent as GET, without the body. Each call opens its own client, so
// no connection outlives a restart of the server.
nlohmann::json DevServer::Admin(const std::string &method, const std::string &path, const nlohmann::json &body) const
{
    httplib::Client client("127.0.0.1", m_port);
    const httplib::Headers headers{{"Authorization", "Bearer " + m_adminToken}};
    httplib::Result res =
        method == "POST" ? client.Post(path, headers, body.dump(), "application/json") : client.Get(path, headers);
    if (!res || res->status != 200)
    {
        throw std::runtime_error("admin " + method + " " + path + " failed: " + (res ? res->body : "no reply"));
    }
    return nlohmann::json::parse(res->body);
}

nlohmann::json DevServer::Account(const std::string &deviceId) const
{
    // Encoded so that characters such as & or = in a device id stay part of the value.
    return Admin("GET", "/admin/account?device_id=" + httplib::detail::encode_query_param(deviceId));
}

nlohmann::json DevServer::Accounts() const
{
    return Admin("GET", "/admin/accounts");
}

nlohmann::json DevServer::Ledger(std::int64_t userId) const
{
    return Admin("GET", "/admin/ledger?user_id=" + std::to_string(userId));
}

nlohmann::json DevServer::Reports() const
{
    return Admin("GET", "/admin/reports");
}

// An id of 0 or less asks without a user filter.
nlohmann::json DevServer::Fraud(std::int64_t userId) const
{
    return Admin("GET", userId > 0 ? "/admin/fraud?user_id=" + std::to_string(userId) : "/admin/fraud");
}

// Posts a signed reward callback and returns the HTTP status, or 0 when no reply came. It does not
// throw on a refusal, so a test can check for one.
int DevServer::ConfirmVideo(std::int64_t userId, const std::string &transactionId) const
{
    base::RewardCallback callback;
    callback.userId = std::to_string(userId);
    callback.transactionId = transactionId;
    callback.placement = "test";
    callback.time =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The signature is computed from Canonical(), so the fields of `callback` must be filled in
    // before this point and the body must carry the same values.
    const nlohmann::json body{{"user_id", callback.userId},
                              {"transaction_id", callback.transactionId},
                              {"placement", callback.placement},
                              {"time", callback.time},
                              {"signature", base::Crypto::HmacSha256Hex(m_rewardSecret, callback.Canonical())}};
    httplib::Client client("127.0.0.1", m_port);
    const auto res = client.Post("/adnet/reward", body.dump(), "application/json");
    return res ? res->status : 0;
}

void DevServer::SetClockOffset(std::int64_t seconds) const
{
    Admin("POST", "/admin/clock", {{"offset_seconds", seconds}});
}

nlohmann::json DevServer::SetAccount(const nlohmann::json &fields) const
{
    return Admin("POST", "/admin/account", fields);
}

void DevServer::SetBalanceCents(std::int64_t userId, std::int64_t cents) const
{
    SetAccount({{"user_id", userId}, {"balance_cents", cents}});
}

// Sends headers and body exactly as given, without encrypting. Methods other than GET and POST go
// out as PUT, and a GET drops the body. Only a missing reply throws; an error status is returned
// to the caller.
DevServer::WireReply DevServer::Raw(const std::string &method, const std::string &path,
                                    const std::vector<std::pair<std::string, std::string>> &headers,
                                    const std::string &body) const
{
    httplib::Client client("127.0.0.1", m_port);
    httplib::Headers sent;
    std::string contentType;
    for (const auto &[key, value] : headers)
    {
        // httplib takes the content type as a separate argument. The comparison is case-sensitive,
        // so "content-type" would go out as an ordinary header.
        if (key == "Content-Type")
        {
            contentType = value;
        }
        else
        {
            sent.emplace(key, value);
        }
    }
    httplib::Result res = method == "GET"    ? client.Get(path, sent)
                          : method == "POST" ? client.Post(path, sent, body, contentType)
                                             : client.Put(path, sent, body, contentType);
    if (!res)
    {
        throw std::runtime_error(method + " " + path + ": no reply");
    }
    WireReply reply;
    reply.status = res->status;
    reply.body = res->body;
    reply.cookie = res->get_header_value("Set-Cookie");
    reply.text = reply.body;
    // With exceptions off, text that is not JSON gives a discarded value, which leads to the
    // attempt at decryption. `body` keeps the bytes as received, while `text` and `json` hold the
    // decrypted form. If neither reading works, `json` stays discarded.
    reply.json = nlohmann::json::parse(reply.body, nullptr, false);
    if (reply.json.is_discarded())
    {
        if (const auto text = base::Crypto::DecryptBody(reply.body, m_key, m_iv))
        {
            reply.text = *text;
            reply.json = nlohmann::json::parse(*text, nullptr, false);
        }
    }
    return reply;
}

DevServer::WireReply DevServer::Call(const std::string &method, const std::string &path,
                                     const std::optional<std::string> &jsonBody, const std::string &cookie,
                                     const std::vector<std::pair<std::string, std::string>> &extraHeaders) const
{
    // A GET goes out bare: the body, cookie and extra headers passed in are ignored.
    if (method == "GET")
    {
        return Raw(method, path, {}, "");
    }
    std::vector<std::pair<std::string, std::string>> headers = {{"lang", "cn"},
                                                                {"iv", m_iv},
                                                                {"Pkg-Name", "com.sallovet.game"},
                                                                {"Content-Type", "application/json;charset=utf-8"}};
    if (!cookie.empty())
    {
        headers.emplace_back("Set-Cookie", cookie);
    }
    // Extra headers add to the fixed ones and do not replace them, as httplib::Headers allows
    // repeated names. Content-Type is the exception: Raw keeps the last one.
    headers.insert(headers.end(), extraHeaders.begin(), extraHeaders.end());
    // No body sends nothing, whereas an empty string is still encrypted and sent.
    const std::string body = jsonBody ? base::Crypto::EncryptBody(*jsonBody, m_key, m_iv).value() : "";
    return Raw(method, path, headers, body);
}

// Signs in under the device id belonging to the data directory and stores the cookie in its
// preferences, so that a program using that directory finds it there.
std::string DevServer::SignInFor(const std::filesystem::path &dataDir) const
{
    const std::string cookie = SignIn(engine::Device::GetDeviceUniqueIdentifier(dataDir));
    engine::Preferences prefs(dataDir / "preferences.sqlite3");
    prefs.SetString("key_cookie", cookie);
    return cookie;
}

std::string DevServer::SignIn(const std::string &deviceId) const
{
    const nlohmann::json request = {{"platform", 0},        {"openid", deviceId}, {"device_id", deviceId},
                                    {"token", ""},          {"pl_name", ""},      {"pl_avatar_url", ""},
                                    {"adid", ""},           {"country", "CN"},    {"token_for_business", ""},
                                    {"master_pk_name", ""}, {"is_new", false}};
    // A device that signed in through this object before sends its latest cookie again; a new one
    // sends none.
    const auto known = m_cookies.find(deviceId);
    const WireReply reply =
        Call("POST", "/lw/auth2", request.dump(), known != m_cookies.end() ? known->second : std::string());
    // A missing code reads as 0 and so counts as a failure, as does a reply without a cookie.
    if (reply.json.value("code", 0) != 200 || reply.cookie.empty())
    {
        throw std::runtime_error("sign-in failed: " + reply.text);
    }
    // Stored only after success, so a failed attempt leaves the earlier cookie in place.
    m_cookies[deviceId] = reply.cookie;
    return reply.cookie;
}

} // namespace testing_support
