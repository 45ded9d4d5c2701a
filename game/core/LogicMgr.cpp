#include "core/LogicMgr.h"

#include "engine/Engine.h"
#include "engine/StaticReset.h"

bool LogicMgr::isDestroying = false;

engine::Ref<LogicMgr> &LogicMgr::Slot()
{
    static engine::Ref<LogicMgr> instance;
    static const bool registered = engine::StaticReset::Register(
        []
        {
            instance.Reset();
            isDestroying = false;
        });
    (void)registered;
    return instance;
}

bool LogicMgr::hasInstance()
{
    return static_cast<bool>(Slot());
}

LogicMgr *LogicMgr::GetInstance()
{
    engine::Ref<LogicMgr> &instance = Slot();
    // The quit flag stands for the whole shutdown, also when the engine is quitting and this
    // registry never existed to hear of it.
    if (!instance && (isDestroying || engine::Engine::Get().IsQuitting()))
    {
        return nullptr;
    }
    if (!instance)
    {
        engine::Node &node = engine::Node::Create("_LogicMgr");
        instance = engine::Ref<LogicMgr>(node.AddComponent<LogicMgr>());
    }
    return instance.Get();
}

void LogicMgr::OnApplicationQuit()
{
    isDestroying = true;
}

void LogicMgr::OnDestroy()
{
    StopAllRoutines();
    dictionary.clear();
    if (Slot().Get() == this)
    {
        Slot().Reset();
    }
}
