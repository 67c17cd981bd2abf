// The game-structure dump of a bytecode game, with the runner's own hooks between the debugger and
// the interpreter: each unit's bytes as loaded, and code addresses that breakpoints can be set on
// before the code has ever run.
#include <gtest/gtest.h>

#include <cstring>

#include "core/Code_Support.h"
#include "core/Script_Table.h"
#include "net/Debug_Link.h"
#include "net/Debug_Structure.h"
#include "net/Test_DebugStructure.h"
#include "runner/Runner_DebugHooks.h"
#include "vm/Test_VMSupport.h"
#include "vm/VM_Debug.h"
#include "vm/VM_Lines.h"
#include "vm/VM_State.h"
#include "writer/Writer_DebugInfo.h"

namespace {

using namespace nettest;

class DebugStructureBytecode : public vmtest::VMTest {
protected:
    void TearDown() override {
        Debug_ResetLink();
        Debug_InstallStructureSource({});
        Debug_InstallCodeHooks({});
        Debug_InstallRunnerHooks({});
        VM_SetDebugHooks({});
        vmtest::VMTest::TearDown();
    }
    void SetBreakpoint(uint64_t address) {
        const std::string request =
            Words({kDebugPacketMagic, kDebugPacketWord, 32, 9, 1, uint32_t(address), uint32_t(address >> 32), 1});
        IBuffer reply;
        ProcessDebugPacket(nullptr, &reply, reinterpret_cast<const uint8_t*>(request.data()), int32_t(request.size()));
    }
};

TEST_F(DebugStructureBytecode, UnitsGoAsLoadedAndTheirAddressesTakeBreakpoints) {
    ASSERT_TRUE(Load(vmtest::Game({{"main", "push.i 2\nconv.i.v\nret.v"}, {"scr_seven", "push.i 7\nconv.i.v\nret.v"}})));
    Runner_InstallDebugHooks();
    const CCode* script = Script_Get(0)->GetCode();
    ASSERT_TRUE(script && script->HasBytecode());

    DumpReader r(ReceiveStructureDump());
    r.Bytes(28);
    bool seen = false;
    for (uint32_t k = 0, units = r.U32(); k < units; ++k) {
        const int32_t index = r.S32();
        const std::string name = r.Text();
        const uint32_t length = r.U32();
        const std::string bytes = r.Bytes((length + 3) / 4 * 4);
        if (index != 1) continue;
        seen = true;
        EXPECT_EQ(name, "scr_seven");
        ASSERT_EQ(int32_t(length), script->m_pBytecode->size);
        EXPECT_EQ(std::memcmp(bytes.data(), script->m_pBytecode->instructions, length), 0);
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(r.U32(), 0x4F424A5Fu);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0x53435254u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.S32(), 1);
    const uint64_t address = r.U64();
    EXPECT_EQ(address, CodeHandle(1));
    EXPECT_EQ(r.Text(), "scr_seven");

    // The script has not run yet; its instructions still take breakpoints, the middle of a word,
    // push.i's operand word and the end of the code do not.
    for (const uint64_t refused : {address + 2, address + 4, address + 16}) SetBreakpoint(refused);
    EXPECT_EQ(Debug_BreakpointCount(), 0);
    SetBreakpoint(address);
    SetBreakpoint(address + 8);
    EXPECT_EQ(Debug_BreakpointCount(), 2);
}

TEST_F(DebugStructureBytecode, InstanceCodesAreNamedByTheDebugFile) {
    const std::vector<uint8_t> debugInfo = qxwriter::BuildDebugInfo({{}}, {std::nullopt, "inst_second"});
    ASSERT_TRUE(Load(vmtest::Game({{"main", "push.i 2\nconv.i.v\nret.v"}}), debugInfo));
    EXPECT_EQ(VM_InstanceCodeName(0), nullptr);
    EXPECT_STREQ(VM_InstanceCodeName(1), "inst_second");
    for (int32_t beyond : {2, -1, 1 << 30}) EXPECT_EQ(VM_InstanceCodeName(beyond), nullptr) << beyond;
}

}  // namespace
