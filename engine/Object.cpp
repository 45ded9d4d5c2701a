/*
 * Hands out slots to objects and takes them back. The generation moves on at release, so when slot
 * 3 is reused, {3, 1} becomes {3, 2} and the old id resolves to null.
 */
#include "engine/Object.h"

namespace engine
{

std::vector<ObjectRegistry::Slot> ObjectRegistry::s_slots(1); // index 0 stays unused
std::vector<std::uint32_t> ObjectRegistry::s_free;
std::size_t ObjectRegistry::s_live = 0;
std::uint64_t Object::s_stateClock = 1; // 0 stays free for "never looked up"

ObjectId ObjectRegistry::Register(Object *object)
{
    std::uint32_t index;
    if (!s_free.empty())
    {
        index = s_free.back();
        s_free.pop_back();
    }
    else
    {
        index = static_cast<std::uint32_t>(s_slots.size());
        s_slots.emplace_back();
    }
    s_slots[index].object = object;
    ++s_live;
    return {index, s_slots[index].generation};
}

void ObjectRegistry::Unregister(ObjectId id)
{
    // A stale or repeated id must stop here, or its index would enter the free list twice and two
    // objects would share a slot.
    if (id.index >= s_slots.size() || s_slots[id.index].generation != id.generation)
    {
        return;
    }
    Slot &slot = s_slots[id.index];
    slot.object = nullptr;
    ++slot.generation;
    if (slot.generation == 0)
    {
        slot.generation = 1; // wrapped: skip the null generation
    }
    s_free.push_back(id.index);
    --s_live;
}

std::size_t ObjectRegistry::LiveCount()
{
    return s_live;
}

Object::Object() : m_id(ObjectRegistry::Register(this))
{
}

Object::~Object()
{
    TouchState();
    ObjectRegistry::Unregister(m_id);
}

} // namespace engine
