#pragma once

#include "core/IMsgReceiver.h"
#include "core/IMsgSender.h"
#include "core/VoidDelegate.h"

#include <map>
#include <string>
#include <vector>

/// Named messages between receivers and senders. Handlers of a message are called from the last
/// registered to the first.
class MsgDispatcher
{
  public:
    struct LogicMsgHandler
    {
        IMsgReceiver *receiver = nullptr;
        VoidDelegate::WithParams callback;
    };

    static void RegisterLogicMsg(IMsgReceiver *self, const std::string &msgName, VoidDelegate::WithParams callback);
    static void CancelLogicMsg(IMsgReceiver *self, const std::string &msgName, bool isAll = false);
    static void SendLogicMsg(IMsgSender *sender, const std::string &msgName,
                             const VoidDelegate::ParamList &paramList = {});

    /// Called when a receiver dies: its handlers keep a null receiver until the next send drops them.
    static void ForgetReceiver(const IMsgReceiver *receiver);

    static std::map<std::string, std::vector<LogicMsgHandler>> &mMsgHandlerDict();
};
