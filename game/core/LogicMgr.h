#pragma once

#include "core/LogicBase.h"
#include "core/TypeName.h"
#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Ref.h"

#include <map>
#include <string>
#include <typeinfo>

/// Keeps one instance of each logic class, created on first request on the "_LogicMgr" node.
class LogicMgr : public engine::Component
{
  public:
    static bool hasInstance();
    /// The registry, created on first use; absent (null) while the application shuts down.
    static LogicMgr *GetInstance();

    void LogicInit()
    {
    }

    /// The single `T` of the registry, created on first request, and again after it was destroyed.
    template <class T> T *GetLogic()
    {
        const std::string key = TypeName(typeid(T));
        if (auto it = dictionary.find(key); it != dictionary.end() && it->second)
        {
            return dynamic_cast<T *>(it->second.Get());
        }
        T &logic = GetNode().AddComponent<T>();
        dictionary[key] = engine::Ref<LogicBase>(static_cast<LogicBase *>(&logic));
        return &logic;
    }

    static bool isDestroying;

  protected:
    void OnApplicationQuit() override;
    void OnDestroy() override;

  private:
    static engine::Ref<LogicMgr> &Slot();

    std::map<std::string, engine::Ref<LogicBase>> dictionary;
};
