#include "core/ModelBase.h"

std::atomic<ModelBase::SubscriptionId> ModelBase::s_nextId{1};

ModelBase::ModelBase() : m_handlers(std::make_shared<const List>())
{
}

ModelBase::SubscriptionId ModelBase::SubscribeValueUpdate(Handler handler)
{
    const SubscriptionId id = s_nextId++;
    std::shared_ptr<const List> current = m_handlers.load();
    for (;;)
    {
        auto next = std::make_shared<List>(*current);
        next->push_back({id, handler});
        if (m_handlers.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
        {
            return id;
        }
    }
}

void ModelBase::UnsubscribeValueUpdate(SubscriptionId id)
{
    std::shared_ptr<const List> current = m_handlers.load();
    for (;;)
    {
        auto next = std::make_shared<List>(*current);
        std::erase_if(*next, [id](const Entry &e) { return e.id == id; });
        if (m_handlers.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
        {
            return;
        }
    }
}

bool ModelBase::HasValueUpdateSubscribers() const
{
    return !m_handlers.load()->empty();
}

void ModelBase::DispatchValueUpdateEvent(const std::string &key, const std::any &newValue)
{
    const std::shared_ptr<const List> handlers = m_handlers.load();
    if (handlers->empty())
    {
        return;
    }
    const ValueUpdateEventArgs args(key, newValue);
    for (const Entry &entry : *handlers)
    {
        entry.handler(*this, args);
    }
}

void ModelBase::DispatchValueUpdateEvent(const ValueUpdateEventArgs &args)
{
    const std::shared_ptr<const List> handlers = m_handlers.load();
    for (const Entry &entry : *handlers)
    {
        entry.handler(*this, args);
    }
}
