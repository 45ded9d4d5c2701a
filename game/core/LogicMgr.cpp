#include "core/LogicMgr.h"

#include "engine/Engine.h"

bool LogicMgr::isDestroying = false;

engine::Ref<LogicMgr> &LogicMgr::Slot()
{
    // No reset: the handle answers absent once the engine that held the component is gone.
    static engine::Ref<LogicMgr> instance;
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
