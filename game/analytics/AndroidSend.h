#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The game's calls into the host application. Each is one named method on the host's current
/// activity; when the host cannot answer (no host, no such method, an error inside it) the failure
/// is logged and the call yields "" or false, or nothing.
class AndroidSend
{
  public:
    /// A host parameter: "Code", "channel", "is_channel", "gt_uid", "imei".
    static std::string getNative(const std::string &key);
    /// Back to a fresh start's state: part of the game's teardown (Game).
    static void ResetRunState();
    static bool isTaoBao();
    static void send(const std::string &msg);
    static void sendValua(const std::string &msg, const std::string &Key, const std::string &valua);
    static void sendGDT();
    static void sendToutiao(const std::string &name, std::int32_t valua);
    /// With the analytics distinct id, or the device's identifier while there is none.
    static void sendWithUserId(const std::string &msg);
    static void WxLogin();
    static void onEventRegister(const std::string &registerWay, bool issucceed);
    static void setNotice();
    static void GetInteractiveTask();
    static bool IsAliRead();
    static void OpenAli();
    static void GetQX();
    /// Hands the downloaded update package at `path` to the system installer; the desktop host
    /// only records the call.
    static void InstallApk(const std::string &path);

    /// True for a host value that may go into an address (a query value): non-empty, and only
    /// letters, digits, "_" and "-".
    static bool IsAddressSafe(std::string_view value);
};
