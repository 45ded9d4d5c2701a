/*
 * Reduces the engine's reachability value to yes or no; a value other than these two counts as
 * offline.
 */
#include "core/NetworkHelper.h"

#include "engine/Device.h"

bool NetworkHelper::checkNetwork()
{
    const auto reachability = engine::Device::GetInternetReachability();
    return reachability == engine::NetworkReachability::ViaCarrierDataNetwork ||
           reachability == engine::NetworkReachability::ViaLocalAreaNetwork;
}
