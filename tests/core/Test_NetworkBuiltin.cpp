#include <gtest/gtest.h>

#include "Test_MathCall.h"
#include "os/OS_NetStatus.h"

namespace {

using NetworkBuiltin = BuiltinCallTest;

TEST_F(NetworkBuiltin, AnswersTheInterfacesStateAsARealBool) {
    const ScriptValue result = Call("os_is_network_connected", {});
    ASSERT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.real, Net_IsConnected() ? 1.0 : 0.0);
}

TEST_F(NetworkBuiltin, RegisteredAfterTheDigestsThenLoadCsv) {
    int32_t sha1 = 0, network = 0, csv = 0;
    ASSERT_TRUE(Code_Function_Find("sha1_file", sha1));
    ASSERT_TRUE(Code_Function_Find("os_is_network_connected", network));
    ASSERT_TRUE(Code_Function_Find("load_csv", csv));
    EXPECT_EQ(network, sha1 + 1);
    EXPECT_EQ(csv, network + 1);
    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t argCount = -2;
    uint8_t flag = 9;
    Code_Function_GetInfo(network, name, routine, argCount, flag);
    EXPECT_EQ(argCount, 0);
    EXPECT_EQ(flag, 0);
    Code_Function_GetInfo(csv, name, routine, argCount, flag);
    EXPECT_EQ(argCount, 1);
    EXPECT_EQ(flag, 1);
}

}  // namespace
