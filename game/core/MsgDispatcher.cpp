/*
 * Keeps handlers in one table, from message name to a list in order of registration. Registering
 * appends, and sending runs the list from its end, synchronously, in the caller. A dying receiver
 * only blanks its entries, and a later send erases them, so indices stay valid for a send in
 * progress.
 */
#include "core/MsgDispatcher.h"

#include "engine/Log.h"

IMsgReceiver::~IMsgReceiver()
{
    // Clearing the address also keeps a later object at the same address from inheriting these
    // registrations.
    MsgDispatcher::ForgetReceiver(this);
}

VoidDelegate::WithParams VoidDelegate::WithParams::From(std::function<void(const ParamList &)> call)
{
    static unsigned long long next = 0;
    WithParams callback;
    callback.m_call = std::move(call);
    if (callback.m_call)
    {
        // A fresh number per call: wrapping the same function twice gives "c:1" and "c:2", two
        // different identities.
        callback.m_identity = "c:" + std::to_string(++next);
    }
    return callback;
}

VoidDelegate::WithParams VoidDelegate::WithParams::Keyed(std::string key, std::function<void(const ParamList &)> call)
{
    WithParams callback;
    callback.m_call = std::move(call);
    if (callback.m_call)
    {
        // The same key gives the same identity each time; the prefix keeps key "1" ("k:1") apart
        // from the numbered "c:1".
        callback.m_identity = "k:" + std::move(key);
    }
    return callback;
}

std::map<std::string, std::vector<MsgDispatcher::LogicMsgHandler>> &MsgDispatcher::mMsgHandlerDict()
{
    // Never destroyed: a receiver that dies during static destruction still forgets itself safely.
    static auto &handlers = *new std::map<std::string, std::vector<LogicMsgHandler>>();
    return handlers;
}

void MsgDispatcher::RegisterLogicMsg(IMsgReceiver *self, const std::string &msgName, VoidDelegate::WithParams callback)
{
    if (msgName.empty())
    {
        engine::Log::Info("消息系统 【注册】：" + msgName + " is Null or Empty");
        return;
    }
    if (!callback)
    {
        engine::Log::Info("消息系统 【注册】：" + msgName + " callback is Null");
        return;
    }
    auto &list = mMsgHandlerDict()[msgName];
    for (const LogicMsgHandler &handler : list)
    {
        if (handler.receiver == self && handler.callback == callback)
        {
            engine::Log::Info("消息系统 【注册】：" + msgName + " 已经注册！");
            return;
        }
    }
    // With three handlers, one added while index 2 runs lands at index 3, which the downward walk
    // does not reach.
    list.push_back({self, std::move(callback)});
}

// Removes only the receiver's earliest entry, so two callbacks need two calls. With isAll, self is
// ignored and the handlers of all receivers go.
void MsgDispatcher::CancelLogicMsg(IMsgReceiver *self, const std::string &msgName, bool isAll)
{
    if (msgName.empty())
    {
        engine::Log::Info("消息系统 【注销】：" + msgName + " is Null or Empty");
        return;
    }
    auto &dict = mMsgHandlerDict();
    auto it = dict.find(msgName);
    if (it == dict.end())
    {
        engine::Log::Info("消息系统 【注销】：" + msgName + " 此消息没有注册！");
        return;
    }
    if (isAll)
    {
        dict.erase(it);
        return;
    }
    auto &list = it->second;
    for (auto handler = list.begin(); handler != list.end(); ++handler)
    {
        if (handler->receiver == self)
        {
            list.erase(handler);
            return;
        }
    }
    engine::Log::Info("消息系统 【注销】：此消息没有找到 ==" + msgName);
}

void MsgDispatcher::SendLogicMsg(IMsgSender * /*sender*/, const std::string &msgName,
                                 const VoidDelegate::ParamList &paramList)
{
    if (msgName.empty())
    {
        engine::Log::Info("消息系统 【发送】：" + msgName + " is Null or Empty");
        return;
    }
    auto &dict = mMsgHandlerDict();
    auto it = dict.find(msgName);
    if (it == dict.end())
    {
        engine::Log::Info("消息系统 【发送】：" + msgName + " 此消息没有注册！");
        return;
    }
    // Backwards, by index: handlers may register, cancel or die while we walk.
    for (std::size_t i = it->second.size(); i-- > 0;)
    {
        // Looked up afresh at each step, because a handler may have erased the entry that `it`
        // points to.
        auto found = dict.find(msgName);
        if (found == dict.end())
        {
            return; // a handler cancelled the whole message
        }
        auto &list = found->second;
        // Handlers may have shortened the list: if index 3 cuts it to one entry, 2 and 1 are
        // skipped and 0 still runs.
        if (i >= list.size())
        {
            continue;
        }
        if (list[i].receiver == nullptr)
        {
            // Erasing here shifts only higher indices, which the walk has already passed.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        engine::Log::Info("消息系统 【发送】：" + msgName + " 开始发送！");
        // A copy, since the handler may cancel itself or make the list reallocate while it runs.
        const VoidDelegate::WithParams callback = list[i].callback;
        callback(paramList);
    }
}

void MsgDispatcher::ForgetReceiver(const IMsgReceiver *receiver)
{
    for (auto &[name, list] : mMsgHandlerDict())
    {
        for (LogicMsgHandler &handler : list)
        {
            if (handler.receiver == receiver)
            {
                handler.receiver = nullptr;
            }
        }
    }
}
