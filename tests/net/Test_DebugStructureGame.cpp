// The game-structure dump of a compiled game run by the real runner: its rooms and time lines come
// through the runner's source, and its code, compiled into the program, goes without bytes or
// addresses.
#include <algorithm>

#include "common/Test_LoopGame.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "instance/Event_Perform.h"
#include "net/Debug_Structure.h"
#include "net/Test_DebugStructure.h"
#include "writer/Writer_Timelines.h"

namespace {

using namespace nettest;
using looptest::GameSpec;
using looptest::LoopGame;
using looptest::RoomSpecNamed;

// Builds a small game, runs it, asks for its structure dump and checks the reply field by field
// from front to back. The spec takes this function as its chunk hook, which adds a time line with
// one moment at step 3. DumpReader keeps one cursor for the whole reply, so the order of the reads
// is the layout under test: a field read with the wrong width shifts all that follow.
void AddTimeline(qxwriter::ImageWriter& writer, const std::function<int32_t(const std::string&)>& code) {
    qxwriter::TimelineInfo timeline;
    timeline.name = "tl_main";
    timeline.moments = {{3, qxwriter::ObjectEventInfo{0, {code("tl_main_3")}}}};
    qxwriter::AddTimelineChunk(writer, {timeline});
}

// obj_b has no events, rm_second has neither code nor instances, and instance 100002 has no code,
// so the dump's empty cases are covered along with the filled ones.
GameSpec Spec() {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_create, 0}, {ev_step, 0}}}, {"obj_b", {}}};
    RoomSpecNamed first;
    first.name = "rm_first";
    first.code = "rm_first_code";
    first.instances = {{10, 10, "obj_a", 100001, "inst_a_code"}, {20, 20, "obj_b", 100002}};
    RoomSpecNamed second;
    second.name = "rm_second";
    spec.rooms = {first, second};
    spec.scripts = {"scr_one"};
    spec.chunks = AddTimeline;
    return spec;
}

// Consumes the code index and an eight-byte zero, then a name if one is given. Pass no name where
// the dump has none, or the next field is read as a text length.
void ExpectCompiled(DumpReader& r, int32_t code, const char* name = nullptr) {
    EXPECT_EQ(r.S32(), code);
    EXPECT_EQ(r.U64(), 0u);
    if (name) {
        EXPECT_EQ(r.Text(), name);
    }
}

TEST(DebugStructureGame, CompiledCodeGoesWithoutBytesOrAddresses) {
    LoopGame game(Spec());
    ASSERT_TRUE(game.Start());
    DumpReader r(ReceiveStructureDump());
    EXPECT_EQ(r.U32(), kDebugPacketMagic);
    EXPECT_EQ(r.U32(), r.Size());
    r.Bytes(16);

    EXPECT_EQ(r.U32(), 0x434F4445u);  // CODE
    const uint32_t units = r.U32();
    EXPECT_GT(units, 0u);
    for (uint32_t k = 0; k < units; ++k) {
        const int32_t index = r.S32();
        EXPECT_EQ(r.Text(), game.Link().functions[index].name);
        EXPECT_EQ(r.U32(), 0u);
    }

    EXPECT_EQ(r.U32(), 0x4F424A5Fu);  // OBJ_
    EXPECT_EQ(r.U32(), 2u);
    r.Bytes(24);
    EXPECT_EQ(r.Text(), "obj_a");
    for (int32_t type = 0; type < 11; ++type) {
        const bool listed = type == ev_create || type == ev_step;
        // Asserts rather than expects, since a wrong count would leave the reader in the wrong
        // place for the rest of the dump.
        ASSERT_EQ(r.U32(), listed ? 1u : 0u) << type;
        if (!listed) continue;
        EXPECT_EQ(r.U32(), 0u);
        const std::string name = "obj_a_" + std::to_string(type) + "_0";
        ExpectCompiled(r, game.Code(name), name.c_str());
    }
    r.Bytes(24);
    EXPECT_EQ(r.Text(), "obj_b");
    // Eleven event counts of four bytes, all zero: 11 * 4 = 44.
    EXPECT_EQ(r.Bytes(44), std::string(44, '\0'));

    EXPECT_EQ(r.U32(), 0x53435254u);  // SCRT
    EXPECT_EQ(r.U32(), 1u);
    ExpectCompiled(r, game.Code("scr_one"), "scr_one");

    EXPECT_EQ(r.U32(), 0x46554E43u);  // FUNC
    for (uint32_t k = 0, n = r.U32(); k < n; ++k) r.Text();
    for (uint32_t k = 0, n = r.U32(); k < n; ++k) r.Text();
    for (int list = 0; list < 2; ++list)
        for (uint32_t k = 0, n = r.U32(); k < n; ++k) r.Bytes(4), r.Text();
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U64(), kDebugStringTableTag);
    std::vector<std::string> strings;
    for (uint32_t k = 0, n = r.U32(); k < n; ++k) strings.push_back(r.Text());
    EXPECT_NE(std::find(strings.begin(), strings.end(), "rm_second"), strings.end());

    EXPECT_EQ(r.U32(), 0x43434F44u);  // CCOD
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.Text(), "rm_first");
    ExpectCompiled(r, game.Code("rm_first_code"));
    EXPECT_EQ(r.U32(), 1u);
    ExpectCompiled(r, game.Code("inst_a_code"), "<null>");
    EXPECT_EQ(r.S32(), 100001);
    EXPECT_EQ(r.Text(), "rm_second");
    // A room without code has -1 here, and its instance count follows directly, with no eight-byte
    // zero between them.
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.U32(), 0u);

    EXPECT_EQ(r.U32(), 0x544D4C4Eu);  // TMLN
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.Text(), "tl_main");
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.S32(), 3);
    ExpectCompiled(r, game.Code("tl_main_3"));
    EXPECT_EQ(r.Left(), 0u);
}

}  // namespace
