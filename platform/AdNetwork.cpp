/*
 * Stores and hands out the installed ad network through the SharedSlot for the AdNetwork type.
 */
#include "platform/AdNetwork.h"

#include "platform/SharedSlot.h"

namespace platform
{

std::shared_ptr<AdNetwork> AdNetwork::Current()
{
    return SharedSlot<AdNetwork>::Get();
}

void AdNetwork::Install(std::shared_ptr<AdNetwork> network)
{
    SharedSlot<AdNetwork>::Set(std::move(network));
}

} // namespace platform
