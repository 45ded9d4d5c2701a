#pragma once

#include "core/ValueUpdateEventArgs.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/// A model that announces changes of its values. Subscribing and unsubscribing are safe from any
/// thread at any time (the handler list is replaced by compare-and-swap); raising is the owner's.
class ModelBase
{
  public:
    using Handler = std::function<void(ModelBase &model, const ValueUpdateEventArgs &args)>;
    using SubscriptionId = std::uint64_t;

    ModelBase();
    virtual ~ModelBase() = default;

    SubscriptionId SubscribeValueUpdate(Handler handler);
    void UnsubscribeValueUpdate(SubscriptionId id);
    bool HasValueUpdateSubscribers() const;

    /// Raises the event when it has subscribers; otherwise does nothing (no arguments are made).
    void DispatchValueUpdateEvent(const std::string &key, const std::any &newValue);
    void DispatchValueUpdateEvent(const ValueUpdateEventArgs &args);

  private:
    struct Entry
    {
        SubscriptionId id;
        Handler handler;
    };
    using List = std::vector<Entry>;

    std::atomic<std::shared_ptr<const List>> m_handlers;
    static std::atomic<SubscriptionId> s_nextId;
};
