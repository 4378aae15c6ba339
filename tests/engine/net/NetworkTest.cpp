/*
 * Checks that a set override alone decides reachability, then clears it for later tests.
 */
#include <gtest/gtest.h>

#include "engine/net/Network.h"

using namespace engine;

TEST(Network, OverrideDecidesReachability) {
    for (bool value : {true, false, true}) {
        Network::overrideReachable = value;
        EXPECT_EQ(Network::IsReachable(), value);
    }
    Network::overrideReachable.reset();
}
