// The game-structure dump on a small game of the test's own: two bytecode units behind a stand-in
// interpreter, objects, scripts, names, and rooms and time lines lent through the source hook.
// Every section is read back field by field, and the length word is the number of bytes sent.
#include "net/Test_DebugStructure.h"

#include "core/Code_Support.h"
#include "core/Script_Table.h"
#include "core/Variable_Names.h"
#include "instance/Event_Perform.h"
#include "instance/Object_Resource.h"
#include "net/Debug_Structure.h"

namespace {

using namespace nettest;

// Unit 0 is 10 bytes long: what lies after them must not be sent.
uint8_t g_unit0[12];
uint8_t g_unit1[8];
VMBuffer g_blocks[2];
const char* const kUnitNames[2] = {"obj_stepper_step", "scr_with_code"};

void Bind(CCode& code) {
    code.m_pBytecode = &g_blocks[code.m_index];
    code.m_pName = kUnitNames[code.m_index];
}
void NoRun(CCode&, CInstance*, CInstance*, ScriptValue&, int32_t) {}

CCode* g_code[2];

void Rooms(int32_t index, DebugRoomView& view) {
    if (index == 0) {
        view.name = "rm_plain";
        // Listed: only records with an id and code; the record without either is left out.
        view.instances = {{g_code[0], 100001}, {nullptr, 100002}, {g_code[0], -1}, {g_code[1], 100003}};
    } else if (index == 1) {
        view.name = "rm_coded";
        view.creationCode = g_code[1];
    }
}

void Timelines(int32_t, DebugTimelineView& view) {
    view.name = "tl_a";
    view.moments = {{5, g_code[0], -1}, {9, nullptr, 0}, {12, nullptr, 1}};
}

const char* InstanceNames(int32_t n) { return n == 1 ? "inst_b" : nullptr; }

// Each u32 of a reply read back as the request's byte layout gives it.
uint32_t WordAt(const uint8_t* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

uint8_t* UnitWord(uint64_t address) {
    return address == CodeHandle(0) || address == CodeHandle(0) + 4 ? g_unit0 + (address & 0xFFFFFFFFu) : nullptr;
}

class DebugStructure : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        for (uint8_t k = 0; k < 12; ++k) g_unit0[k] = uint8_t(k < 10 ? k + 1 : 0xEE);
        for (uint8_t k = 0; k < 8; ++k) g_unit1[k] = uint8_t(0x40 + k);
        g_blocks[0] = {10, {}, g_unit0};
        g_blocks[1] = {8, {}, g_unit1};
        Code_SetImageCode(true, 2);
        Code_SetInterpreter({Bind, NoRun});
        g_code[0] = new CCode(0, 0);
        g_code[1] = new CCode(1, 0);

        CObject* plain = new CObject(0);
        plain->SetName("obj_plain");
        Object_Insert(plain);
        CObject* stepper = new CObject(1);
        stepper->SetName("obj_stepper");
        stepper->m_flags = OBJECT_FLAG_SOLID | OBJECT_FLAG_PERSISTENT | OBJECT_FLAG_COLLISIONS;
        stepper->m_spriteIndex = 3;
        stepper->m_depth = -10;
        stepper->m_parentIndex = 0;
        auto* step = new CEvent;
        step->m_pCode = new CCode(0, 0);
        stepper->m_events[ev_step].events = {nullptr, nullptr, step};
        stepper->m_events[ev_draw].events = {new CEvent};  // an event without code is not listed
        Object_Insert(stepper);

        const ScriptRecord scripts[] = {{true, "scr_none", -1, nullptr}, {true, "scr_with_code", 1, nullptr}};
        Script_LoadRecords(scripts);
        ASSERT_TRUE(Script_Get(1)->PrepareCode());

        Code_Variable_AllocTables(3, 2);
        Code_Variable_Define("score", VARIABLE_SCOPE_GLOBAL, 2);
        Code_Variable_Define("hp", VARIABLE_SCOPE_INSTANCE, 1);

        Debug_InstallStructureSource({[] { return 3; }, Rooms, [] { return 1; }, Timelines, InstanceNames});
    }
    void TearDown() override {
        Debug_InstallStructureSource({});
        Debug_ResetLink();
        Debug_InstallCodeHooks({});
        delete g_code[0];
        delete g_code[1];
        NetTest::TearDown();
    }
};

TEST_F(DebugStructure, EverySectionReadsBackAndTheLengthIsWhatWasSent) {
    DumpReader r(ReceiveStructureDump());
    EXPECT_EQ(r.U32(), kDebugPacketMagic);
    EXPECT_EQ(r.U32(), r.Size());
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 0x5645525Fu);  // VER_
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 0u);

    EXPECT_EQ(r.U32(), 0x434F4445u);  // CODE
    const uint32_t units = r.U32();
    EXPECT_EQ(units, 4u);  // the two units, the event's and the script's code objects
    for (uint32_t k = 0; k < units; ++k) {
        const int32_t index = r.S32();
        ASSERT_TRUE(index == 0 || index == 1) << index;
        EXPECT_EQ(r.Text(), kUnitNames[index]);
        const uint32_t length = r.U32();
        if (index == 0) {
            // 10 bytes, then two zero bytes up to the word.
            EXPECT_EQ(length, 10u);
            EXPECT_EQ(r.Bytes(12), std::string("\1\2\3\4\5\6\7\10\11\12\0\0", 12));
        } else {
            EXPECT_EQ(length, 8u);
            EXPECT_EQ(r.Bytes(8), std::string(reinterpret_cast<const char*>(g_unit1), 8));
        }
    }

    EXPECT_EQ(r.U32(), 0x4F424A5Fu);  // OBJ_
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.S32(), 0);
    EXPECT_EQ(r.U32(), 2u);  // visible
    for (int32_t expected : {-1, -1, 0, -1}) EXPECT_EQ(r.S32(), expected);
    EXPECT_EQ(r.Text(), "obj_plain");
    EXPECT_EQ(r.Bytes(44), std::string(44, '\0'));  // eleven empty event lists
    EXPECT_EQ(r.S32(), 1);
    EXPECT_EQ(r.U32(), 5u);  // solid and persistent; the run-time bits are not sent
    for (int32_t expected : {3, -1, -10, 0}) EXPECT_EQ(r.S32(), expected);
    EXPECT_EQ(r.Text(), "obj_stepper");
    for (int32_t type = 0; type < 11; ++type) {
        const uint32_t listed = r.U32();
        EXPECT_EQ(listed, type == ev_step ? 1u : 0u) << type;
        if (listed == 0) continue;
        EXPECT_EQ(r.U32(), 2u);
        EXPECT_EQ(r.S32(), 0);
        EXPECT_EQ(r.U64(), CodeHandle(0));
        EXPECT_EQ(r.Text(), "obj_stepper_step");
    }

    EXPECT_EQ(r.U32(), 0x53435254u);  // SCRT
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.S32(), -1);  // no code: the name follows at once
    EXPECT_EQ(r.Text(), "scr_none");
    EXPECT_EQ(r.S32(), 1);
    EXPECT_EQ(r.U64(), CodeHandle(1));
    EXPECT_EQ(r.Text(), "scr_with_code");

    EXPECT_EQ(r.U32(), 0x46554E43u);  // FUNC
    const uint32_t builtins = r.U32();
    EXPECT_GT(builtins, 0u);  // the network builtins
    for (uint32_t k = 0; k < builtins; ++k) r.Text();
    for (uint32_t k = 0, n = r.U32(); k < n; ++k) r.Text();
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.S32(), 2);
    EXPECT_EQ(r.Text(), "score");
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.S32(), 100001);
    EXPECT_EQ(r.Text(), "hp");
    EXPECT_EQ(r.U32(), 0u);  // no local scopes
    EXPECT_EQ(r.U64(), kDebugStringTableTag);
    EXPECT_EQ(r.U32(), 0u);  // no image, no strings

    EXPECT_EQ(r.U32(), 0x43434F44u);  // CCOD
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.Text(), "rm_plain");
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);  // no creation code: the instance list follows
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.S32(), 0);
    EXPECT_EQ(r.U64(), CodeHandle(0));
    EXPECT_EQ(r.Text(), "<null>");
    EXPECT_EQ(r.S32(), 100001);
    EXPECT_EQ(r.S32(), 1);
    EXPECT_EQ(r.U64(), CodeHandle(1));
    EXPECT_EQ(r.Text(), "inst_b");
    EXPECT_EQ(r.S32(), 100003);
    EXPECT_EQ(r.Text(), "rm_coded");
    EXPECT_EQ(r.S32(), 1);
    EXPECT_EQ(r.U64(), CodeHandle(1));
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.Text(), "<null>");  // an empty slot
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.U32(), 0u);

    EXPECT_EQ(r.U32(), 0x544D4C4Eu);  // TMLN
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.Text(), "tl_a");
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.S32(), 5);
    EXPECT_EQ(r.S32(), 0);
    EXPECT_EQ(r.U64(), CodeHandle(0));
    EXPECT_EQ(r.S32(), 9);  // a script without code
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.U64(), 0u);
    EXPECT_EQ(r.S32(), 12);  // the script's code
    EXPECT_EQ(r.S32(), 1);
    EXPECT_EQ(r.U64(), CodeHandle(1));
    EXPECT_EQ(r.Left(), 0u);
    const std::string line = "Debug_SendGameStructure: packet size " + std::to_string(r.Size()) + "\n";
    EXPECT_NE(console_.Text().find(line), std::string::npos) << console_.Text();
}

// While a modal dialog's thread serves the debugger the break words are in the code; the dump
// still shows the loaded words, and the break words are back afterwards.
TEST_F(DebugStructure, BreakWordsPlantedWhileServingDoNotShow) {
    Debug_InstallCodeHooks({UnitWord, nullptr, nullptr, nullptr});
    const std::string set = Words({kDebugPacketMagic, kDebugPacketWord, 32, 9, 1}) +
                            Words({uint32_t(CodeHandle(0) + 4), uint32_t(CodeHandle(0) >> 32), 1});
    IBuffer reply;
    ProcessDebugPacket(nullptr, &reply, reinterpret_cast<const uint8_t*>(set.data()), int32_t(set.size()));
    ASSERT_EQ(Debug_BreakpointCount(), 1);
    Debug_InsertBreakpoints();
    ASSERT_EQ(WordAt(g_unit0 + 4), 0xFFFF0000u);

    DumpReader r(ReceiveStructureDump());
    r.Bytes(28);
    for (uint32_t k = 0, units = r.U32(); k < units; ++k) {
        const int32_t index = r.S32();
        r.Text();
        const std::string bytes = r.Bytes((r.U32() + 3) / 4 * 4);
        if (index == 0) {
            EXPECT_EQ(WordAt(reinterpret_cast<const uint8_t*>(bytes.data()) + 4), 0x08070605u);
        }
    }
    EXPECT_EQ(WordAt(g_unit0 + 4), 0xFFFF0000u);
}

}  // namespace
