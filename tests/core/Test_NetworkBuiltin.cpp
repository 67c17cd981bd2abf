/*
 * Calls the os_is_network_connected builtin and checks its answer and its place in the registry.
 */
#include <gtest/gtest.h>

#include "Test_MathCall.h"
#include "common/Test_Registry.h"
#include "os/OS_NetStatus.h"

namespace {

using NetworkBuiltin = BuiltinCallTest;

TEST_F(NetworkBuiltin, AnswersTheInterfacesStateAsARealBool) {
    const ScriptValue result = Call("os_is_network_connected", {});
    ASSERT_EQ(result.kind, VALUE_REAL);
    // Compared with the live state, so the test holds with or without a network.
    EXPECT_EQ(result.real, Net_IsConnected() ? 1.0 : 0.0);
}

TEST_F(NetworkBuiltin, RegisteredRightAfterTheDigests) {
    const qxtest::BuiltinEntry network = qxtest::FindBuiltin("os_is_network_connected");
    EXPECT_EQ(network.index, qxtest::FindBuiltin("sha1_file").index + 1);
    EXPECT_EQ(network.argCount, 0);
    EXPECT_EQ(network.flag, 0);
}

}  // namespace
