/*
 * Forces each listed reachability on the device in turn and checks that the helper reports a
 * network for mobile data and local networks but not for an unreachable one.
 */
#include "core/NetworkHelper.h"

#include "engine/Device.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

namespace
{

using NetworkHelperTest = testing_support::EngineTest;

TEST_F(NetworkHelperTest, ReachableOverMobileDataOrALocalNetwork)
{
    using R = engine::NetworkReachability;
    const std::pair<R, bool> cases[] = {
        {R::NotReachable, false}, {R::ViaCarrierDataNetwork, true}, {R::ViaLocalAreaNetwork, true}};
    for (const auto &[reachability, expected] : cases)
    {
        engine::Device::ForceReachability(reachability);
        // The streamed number tells which row failed.
        EXPECT_EQ(NetworkHelper::checkNetwork(), expected) << static_cast<int>(reachability);
    }
}

} // namespace
