#include "engine/StaticReset.h"

#include <vector>

namespace engine
{

namespace
{
std::vector<std::function<void()>> &Resets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

bool StaticReset::Register(std::function<void()> reset)
{
    Resets().push_back(std::move(reset));
    return true;
}

void StaticReset::ResetAll()
{
    // Index loop: a reset may register another slot the first time it runs.
    for (std::size_t i = 0; i < Resets().size(); ++i)
    {
        auto reset = Resets()[i];
        reset();
    }
}

} // namespace engine
