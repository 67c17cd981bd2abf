// The real `runner` program on bytecode games that keep things in arrays. With the object model
// on, objects live only in arrays: one array deep in a global, two arrays deep, and in an array
// that only a ds list holds. Every frame makes new objects, which the once-a-frame collection
// would hand the memory of a wrongly freed object to; after five frames the held objects still
// show their own fields. And an array grown to 30,000 elements one index at a time holds each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Test_LoopRooms.h"
#include "vm/Test_VMSupport.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
#include "writer/Writer_Objects.h"

namespace {

// A new object {x: value} in global.tmp.
std::string NewObjectWithX(const char* value) {
    return std::string("call.i @@NewObject@@ 0\npop.v.v global.tmp\npush.d ") + value +
           "\npush.v global.tmp\npop.v.d -9.x\n";
}

// The object in global.tmp goes to arr[0]; to [1][0] of an array nested in outer; to [0] of an
// array that a ds list holds. No global holds any of them directly afterwards.
const std::string kCreate = NewObjectWithX("11") +
                            "push.v global.tmp\npush.i 0\npop.v.v global.arr[]\n" + NewObjectWithX("22") +
                            "push.v global.tmp\npush.i 0\npop.v.v global.inner[]\n"
                            "push.v global.inner\npush.i 1\npop.v.v global.outer[]\n"
                            "push.d 0\npop.v.d global.inner\n" +
                            NewObjectWithX("33") +
                            "push.v global.tmp\npush.i 0\npop.v.v global.held[]\n"
                            "call.i ds_list_create 0\npop.v.v global.list\n"
                            "push.v global.held\npush.v global.list\ncall.i ds_list_add 2\npopz.v\n"
                            "push.d 0\npop.v.d global.held\npush.d 0\npop.v.d global.tmp\n"
                            "push.d 0\npop.v.d global.frames";

// "label=<x of the object the array value on the stack holds at [0]>" to the console.
std::string ShowX(const char* label) {
    return std::string("pop.v.v global.seen\npush.s \"") + label +
           "=\"\npush.i 0\npush.v global.seen[]\npush.v -9.x\nconv.v.s\nadd.s.s\nconv.s.v\n"
           "call.i show_debug_message 1\npopz.v\n";
}

// Eight new objects a frame, each with x = -1; on the sixth frame the held fields are shown.
std::string StepListing() {
    std::string step = "push.v global.frames\npush.d 1\nadd.d.v\npop.v.v global.frames\n";
    for (int k = 0; k < 8; ++k) step += NewObjectWithX("-1");
    step += "push.v global.frames\npush.d 6\nset.d.v lt\nbt done\n";
    step += "push.v global.arr\n" + ShowX("one deep");
    step += "push.i 1\npush.v global.outer[]\n" + ShowX("two deep");
    step += "push.i 0\nconv.i.v\npush.v global.list\ncall.i ds_list_find_value 2\n" + ShowX("in a ds list");
    step += "call.i game_end 0\npopz.v\ndone:";
    return step;
}

std::vector<uint8_t> HeldImage() {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    header.infoFlags = 0x8000;  // the object model
    qxwriter::AddHeaderChunk(writer, header);
    const std::vector<qxwriter::AssemblyUnit> units = {{"obj_keeper_create", kCreate},
                                                       {"obj_keeper_step", StepListing()}};
    qxwriter::ObjectInfo keeper;
    keeper.name = "obj_keeper";
    keeper.events[0] = {qxwriter::ObjectEventInfo{0, {0}}};
    keeper.events[3] = {qxwriter::ObjectEventInfo{0, {1}}};
    qxwriter::AddObjectChunk(writer, {keeper}, header.version);
    looptest::RoomSpec room;
    room.name = "room_first";
    room.instances = {{0, 0, 0, 100001}};
    looptest::AddRoomChunk(writer, {room});
    qxwriter::AddScriptChunk(writer, {});
    qxwriter::AddAssembledCode(writer, units, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

TEST(VMRunnerHeld, ObjectsHeldOnlyByArraysKeepTheirFieldsAcrossCollections) {
    const std::string text = vmtest::PlayInRunner(HeldImage(), {}, 6);
    vmtest::ExpectLinesInOrder(text, {"one deep=11", "two deep=22", "in a ds list=33"});
}

// arr[j] = j for j below 30,000, then the length, an element and the sum of all.
const std::vector<vmtest::Printed> kGrowth = {
    {"push.i 0\npop.v.i global.j\npush.i 0\npop.v.i global.sum\n"
     "grow: push.v global.j\npush.v global.j\nconv.v.i\npop.v.v global.arr[]\n"
     "push.v global.j\npush.i 1\nadd.i.v\npop.v.v global.j\npush.v global.j\npush.i 30000\nset.i.v lt\nbt grow\n"
     "push.v global.arr\ncall.i array_length_1d 1",
     "30000"},
    {"push.i 29999\npush.v global.arr[]", "29999"},
    {"push.i 0\npop.v.i global.j\n"
     "sum: push.v global.j\nconv.v.i\npush.v global.arr[]\npush.v global.sum\nadd.v.v\npop.v.v global.sum\n"
     "push.v global.j\npush.i 1\nadd.i.v\npop.v.v global.j\npush.v global.j\npush.i 30000\nset.i.v lt\nbt sum\n"
     "push.v global.sum",
     "449985000"},
};

TEST(VMRunnerHeld, AnArrayGrownAnIndexAtATimeHoldsEveryElement) {
    const std::string text = vmtest::PlayInRunner(vmtest::PrintingImage(kGrowth, {}, 0), {}, 1);
    vmtest::ExpectLinesInOrder(text, {"30000", "29999", "449985000"});
}

}  // namespace
