/*
 * Runs assembled bytecode for the tests in two ways: inside the test process, and as a whole game
 * image played by the real runner program. In the process, a load registers the vmtest_ builtins,
 * RunMain executes code entry 0 and turns its result into text, and the builtins leave what they
 * saw in one shared record that SetUp empties. For the runner, RoomImage builds the image,
 * PlayInRunner or PlayToEnd plays it from a temporary folder, and ExpectLinesInOrder checks the
 * text that comes back. The listing helpers between these produce assembler text, and several of
 * them measure assembled sizes to place a catch offset.
 */
#include "vm/Test_VMSupport.h"

#include <gtest/gtest.h>

#include "common/Test_LoopRooms.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "core/Code_Builtins.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Variable_Names.h"
#include "image/Image_Data.h"
#include "instance/Code_With.h"
#include "runner/Runner_StartupChunks.h"
#include "script/JS_CompilerSupport.h"
#include "core/MemoryManager.h"
#include "vm/VM_Exec.h"
#include "vm/VM_Lines.h"
#include "vm/VM_Services.h"
#include "vm/VM_State.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
#include "writer/Writer_Objects.h"

namespace vmtest {

namespace {

Seen g_seen;
// The code object of entry 0, made by the first RunMain after a load and owned here. It belongs to
// the loaded game, so both loaders and TearDown delete it before that game is replaced or freed.
CCode* g_main = nullptr;

std::string DescribeArgs(int32_t argc, ScriptValue* args) {
    std::string text;
    for (int32_t k = 0; k < argc; ++k) text += (k ? ", " : "") + Describe(args[k]);
    return text;
}

void Sum(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    double sum = 0;
    for (int32_t k = 0; k < argc; ++k) sum += args[k].AsReal();
    result = ScriptValue::FromReal(sum);
}

// Reads the running script's arguments through Script_CurrentArguments instead of its own args,
// which hold just the index asked for. An index below 0 or not below the count leaves result as
// the caller passed it in.
void Arg(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const ScriptArguments& current = Script_CurrentArguments();
    const int32_t k = argc > 0 ? args[0].AsInt32() : 0;
    if (k >= 0 && k < current.count) result.Assign(current.values[k]);
}

void Log(ScriptValue&, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    g_seen.log.push_back("log: " + DescribeArgs(argc, args));
}

// Returns its argument plus one and records the argument, so a listing that passes the result on
// to a deeper call leaves 0, 1, 2 and so on in depths, in call order.
void Next(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const int32_t n = argc > 0 ? args[0].AsInt32() : 0;
    g_seen.depths.push_back(n);
    result = ScriptValue::FromReal(n + 1);
}

// Values of the kinds that bytecode cannot make by itself.
void Int32Of(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result = ScriptValue::FromInt32(args[0].AsInt32());
}
void Int64Of(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result = ScriptValue::FromInt64(args[0].AsInt64());
}
// Writing element 0 of result is what makes it an array; the element then takes the argument's
// value. A null element pointer leaves it unwritten.
void ArrayOf(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue* element = result.ElementForWrite(0);
    if (element) element->Assign(args[0]);
}

void Visit(ScriptValue&, CInstance* self, CInstance* other, int32_t, ScriptValue*) { g_seen.visits.emplace_back(self, other); }

// Called with no arguments right inside a with-loop's body, where the loop's record is the top
// cell of the running frame.
void WithTargets(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The cast holds only while the loop's record is the top cell: a value pushed before the call,
    // an argument included, would be read as a WithIterator.
    g_seen.withTargets = reinterpret_cast<const WithIterator*>(VM_State().current->sp)->targets;
}

void MemLogFrames(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    MemLogFrame frames[4];
    const uint32_t count = VM_MemLogFrames(frames, 4);
    // The returned count may be larger than the four frames asked for, so the loop is bounded by
    // the buffer as well.
    for (uint32_t k = 0; k < count && k < 4; ++k)
        g_seen.memlog.push_back(std::string(frames[k].scriptName) + ":" + std::to_string(frames[k].line));
}

// Runs the main code again from inside a builtin that the main code called, with the same self and
// other. RunMain sets g_main before it executes, so the pointer is there; the listing has to end
// the recursion itself.
void Reenter(ScriptValue& result, CInstance* self, CInstance* other, int32_t, ScriptValue*) {
    Code_Main_Execute(self, other, g_main, result, 0);
}

void RegisterBuiltins() {
    // The third argument is the argument count, with -1 for the builtins that loop over however
    // many they get.
    Code_Function_Add("vmtest_sum", Sum, -1, 0);
    Code_Function_Add("vmtest_arg", Arg, 1, 0);
    Code_Function_Add("vmtest_log", Log, -1, 0);
    Code_Function_Add("vmtest_next", Next, 1, 0);
    Code_Function_Add("vmtest_reenter", Reenter, 0, 0);
    Code_Function_Add("vmtest_int32", Int32Of, 1, 0);
    Code_Function_Add("vmtest_int64", Int64Of, 1, 0);
    Code_Function_Add("vmtest_array", ArrayOf, 1, 0);
    Code_Function_Add("vmtest_visit", Visit, 0, 0);
    Code_Function_Add("vmtest_with_targets", WithTargets, 0, 0);
    Code_Function_Add("vmtest_memlog", MemLogFrames, 0, 0);
}

// Stands in for every extension function: it logs the index with the arguments and answers ten
// times the index, so a call of extension 3 gives real 30.
bool Extension(int32_t index, int32_t argc, ScriptValue* args, ScriptValue& result) {
    g_seen.log.push_back(Format_Printf("extension %d: ", index) + DescribeArgs(argc, args));
    result = ScriptValue::FromReal(index * 10);
    return true;
}

}  // namespace

Seen& Record() { return g_seen; }

// The text names the kind as well as the value, so real 5 and int32 5 compare as different.
// Seventeen significant digits tell any two different finite doubles apart. A bool is read from
// the real field, and a string without text shows as the bare prefix.
std::string Describe(const ScriptValue& value) {
    switch (value.Kind()) {
    case VALUE_REAL: return Format_Printf("real %.17g", value.real);
    case VALUE_BOOL: return Format_Printf("bool %g", value.real);
    case VALUE_INT32: return Format_Printf("int32 %d", value.i32);
    case VALUE_INT64: return Format_Printf("int64 %lld", (long long)value.i64);
    case VALUE_STRING: return std::string("string ") + (value.GetText() ? value.GetText() : "");
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_UNSET: return "unset";
    default: return Format_Printf("kind %u", value.Kind());
    }
}

void VMTest::SetUp() {
    DataImageTest::SetUp();
    // The record is emptied here and not by the loaders, so a test that loads two games finds the
    // entries of both.
    g_seen = Seen{};
    VM_SetExtensionCall(Extension);
}

void VMTest::TearDown() {
    delete g_main;
    g_main = nullptr;
    VM_SetExtensionCall(nullptr);
    FreeGame();
    DataImageTest::TearDown();
}

namespace {

// Hands LoadWith's extra registration to RegisterWithMore, which takes no parameters. It is set
// just for the length of the LoadGame call.
void (*g_moreBuiltins)() = nullptr;

void RegisterWithMore() {
    RegisterBuiltins();
    if (g_moreBuiltins) g_moreBuiltins();
}

}  // namespace

bool VMTest::LoadWith(const std::vector<uint8_t>& image, void (*moreBuiltins)()) {
    delete g_main;
    g_main = nullptr;
    g_moreBuiltins = moreBuiltins;
    const bool loaded = LoadGame(image, link_, RegisterWithMore);
    g_moreBuiltins = nullptr;
    return loaded;
}

bool VMTest::Load(const std::vector<uint8_t>& image, const std::vector<uint8_t>& debugInfo) {
    delete g_main;  // a code object of the game loaded before
    g_main = nullptr;
    return LoadGame(image, link_, RegisterBuiltins, debugInfo);
}

// Errors are captured instead of ending the test program, and the flag is cleared first so that
// Error() speaks of this run alone. The code object is kept for later runs of the same game.
std::string VMTest::RunMain(CInstance* self, CInstance* other) {
    Runtime_Error_SetCapture(true);
    Runtime_Error_ClearFlag();
    if (!g_main) g_main = new CCode(0, 0);
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    Code_Main_Execute(self, other, g_main, result, 0);
    // The text is made before the payload is freed, because a string result is read from that
    // payload.
    std::string text = Describe(result);
    result.FreePayload();
    return text;
}

std::string VMTest::Error() const { return Runtime_Error_Flag() ? Runtime_Error_Text() : ""; }

// The handler starts right behind the body, so its offset is the size of the hook plus the body.
// No branch leads around the handler: the body has to throw, and what it throws needs a message
// member, which becomes the listing's result.
std::string CatchingTheMessage(const std::string& body) {
    const auto hook = [](size_t catchAt) {
        return "push.i -1\nconv.i.v\npush.i " + std::to_string(catchAt) + "\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n";
    };
    // The hook's words have the same size whatever offset they carry.
    const size_t catchAt = qxwriter::AssembledSize(hook(0) + body + "\n");
    return hook(catchAt) + body +
           "\ncall.i @@try_unhook@@ 0\npopz.v\ncall.i @@finish_catch@@ 0\npopz.v\npush.v -9.message\nret.v";
}

// Replaces the first %C% in before with the byte offset at which the handler starts, measured with
// 0 in its place. The text must contain %C%, and must end with a line end so that the label C
// opens a line of its own.
std::string WithCatchAt(const std::string& before, const std::string& handler) {
    const auto placed = [&](size_t at) {
        std::string listing = before;
        return listing.replace(listing.find("%C%"), 3, std::to_string(at));
    };
    return placed(qxwriter::AssembledSize(placed(0))) + "C: " + handler;
}

// The running path pushes 4000 and branches to the hook, past a second push that carries the
// handler's real offset. The hook therefore gets 4000 at run time, while the code just before it
// in the listing shows a valid offset. A result of 2 would mean that the handler at C ran.
std::string CatchOffsetFromAnotherPath() {
    return WithCatchAt("push.i -1\nconv.i.v\npush.i 4000\nconv.i.v\nb hook\npush.i -1\nconv.i.v\npush.i %C%\nconv.i.v\n"
                       "hook: call.i @@try_hook@@ 2\npopz.v\npush.i 7\nconv.i.v\ncall.i @@throw@@ 1\npopz.v\n"
                       "push.i 1\nconv.i.v\nret.v\n",
                       "popz.v\npush.i 2\nconv.i.v\nret.v");
}

// Builds a with-loop over target whose every pass sets its own try hook. The start listing runs
// before the hook, thrown leaves the value to throw, and caught finds the caught value on the
// stack and must use it up, so that the stack is level again at popenv. The catch offset counts
// from the listing's start, so prefix and start are part of the measured text.
std::string TryInEachPass(const std::string& prefix, int32_t target, const std::string& start, const std::string& thrown,
                          const std::string& caught) {
    const auto hook = [](size_t catchAt) {
        return "push.i -1\nconv.i.v\npush.i " + std::to_string(catchAt) + "\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n";
    };
    const std::string before = prefix + "\npush.i " + std::to_string(target) + "\npushenv end\nbody: " + start + "\n";
    const std::string tried = thrown + "\ncall.i @@throw@@ 1\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\nb end\n";
    // A label not defined yet counts as the listing's end; the hook's words have the same size
    // whatever offset they carry.
    const size_t catchAt = qxwriter::AssembledSize(before + hook(0) + tried + "end:\n");
    return before + hook(catchAt) + tried + "call.i @@try_unhook@@ 0\npopz.v\ncall.i @@finish_catch@@ 0\npopz.v\n" + caught +
           "\nend: popenv body";
}

// An empty part means that no error at all may have been reported.
void ExpectError(const std::string& error, const char* part, const char* what) {
    if (*part) EXPECT_NE(error.find(part), std::string::npos) << what << ": " << error;
    else EXPECT_EQ(error, "") << what;
}

void VMTableTest::RunTheCase(const std::vector<qxwriter::AssemblyUnit>& scripts, uint32_t version) {
    const RunCase& c = GetParam();
    // The case comes first because RunMain executes code entry 0; the scripts follow from entry 1
    // on.
    std::vector<qxwriter::AssemblyUnit> units = {{"main", c.listing}};
    units.insert(units.end(), scripts.begin(), scripts.end());
    ASSERT_TRUE(Load(Game(units, version)));
    EXPECT_EQ(RunMain(), c.result);
    ExpectError(Error(), c.error, c.what);
}

// The block must begin with kFunctionTopLevel, since the script's own code is taken to start right
// after it. FunctionScript puts that text in front of a listing; callers with a ready block use
// this directly.
qxwriter::AssemblyUnit FunctionBlock(const std::string& name, const std::string& block) {
    qxwriter::AssemblyUnit unit{name, block};
    unit.blockOffset = uint32_t(qxwriter::AssembledSize(kFunctionTopLevel));
    return unit;
}

qxwriter::AssemblyUnit FunctionScript(const std::string& name, const std::string& listing) {
    return FunctionBlock(name, kFunctionTopLevel + listing);
}

// Each listing becomes one global-initialisation unit, named init1, init2 and so on, and must
// leave exactly one variable cell for show_debug_message. The units share the game's globals, so a
// later listing can use what an earlier one stored.
std::vector<uint8_t> PrintingImage(const std::vector<Printed>& printed, const std::vector<qxwriter::AssemblyUnit>& scripts,
                                   uint32_t infoFlags) {
    RoomGame game;
    game.objects = {{"obj_idle", ""}};
    game.scripts = scripts;
    game.infoFlags = infoFlags;
    for (const Printed& p : printed)
        game.init.push_back({"init" + std::to_string(game.init.size() + 1),
                             std::string(p.listing) + "\ncall.i show_debug_message 1\npopz.v"});
    return RoomImage(game);
}

std::vector<uint8_t> RoomImage(const RoomGame& game) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    header.infoFlags = game.infoFlags;
    qxwriter::AddHeaderChunk(writer, header);
    // Code entries are numbered by their place in units: scripts first, then create events, then
    // initialisation code. With one script, one object that has create code and two init units,
    // these are entry 0, entry 1, and entries 2 and 3.
    std::vector<qxwriter::AssemblyUnit> units = game.scripts;
    std::vector<std::optional<qxwriter::ScriptInfo>> scripts;
    for (const qxwriter::AssemblyUnit& script : game.scripts)
        scripts.push_back(qxwriter::ScriptInfo{script.name, uint32_t(scripts.size()), {}});
    std::vector<std::optional<qxwriter::ObjectInfo>> objects;
    for (const RoomGame::Object& object : game.objects) {
        qxwriter::ObjectInfo info;
        info.name = object.name;
        if (!object.create.empty()) {
            // The index is taken before the push, so it names the unit added on the next line. An
            // object with no create text gets neither an event nor a code entry.
            info.events[0] = {qxwriter::ObjectEventInfo{0, {int32_t(units.size())}}};
            units.push_back({object.name + "_Create_0", object.create});
        }
        objects.push_back(info);
    }
    qxwriter::AddObjectChunk(writer, objects, header.version);
    looptest::RoomSpec room;
    room.name = "room_first";
    room.instances = game.instances;
    looptest::AddRoomChunk(writer, {room});
    std::vector<uint32_t> init;
    for (const qxwriter::AssemblyUnit& unit : game.init) {
        init.push_back(uint32_t(units.size()));
        units.push_back(unit);
    }
    qxwriter::AddScriptChunk(writer, scripts);
    qxwriter::AddGlobalInitChunk(writer, init);
    qxwriter::AddAssembledCode(writer, units, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

namespace {

// The command that plays the image in the real `runner`, from a folder that holds it (and its
// debug file beside it when one is given), with `arguments` before its output file.
std::vector<std::string> PlaceGame(const qxtest::TempDir& dir, const std::vector<uint8_t>& image,
                                   const std::vector<std::string>& arguments, const std::vector<uint8_t>& debugInfo) {
    // Built from the iterator range, the string keeps the image's zero bytes.
    qxtest::WriteFile(dir.File("game.win"), std::string(image.begin(), image.end()));
    if (!debugInfo.empty()) qxtest::WriteFile(dir.File("game.qxdebug"), std::string(debugInfo.begin(), debugInfo.end()));
    std::vector<std::string> command = {qxtest::BinaryDir() + "/runner", "-game", dir.File("game.win")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(), {"-output", dir.File("out.log")});
    return command;
}

}  // namespace

// For games watched over a number of frames and then stopped. The output file is read while the
// temporary folder still exists, and its text comes before the debug text, so lines sent to
// different consoles are not in time order.
std::string PlayInRunner(const std::vector<uint8_t>& image, const std::vector<std::string>& arguments, int frames,
                         const std::vector<uint8_t>& debugInfo) {
    qxtest::TempDir dir;
    const std::string debug = qxtest::RunAndStop(PlaceGame(dir, image, arguments, debugInfo), dir.Path(), frames);
    // The messages may go to either console.
    return qxtest::ReadFile(dir.File("out.log")) + debug;
}

// For games that end by themselves, by game_end or by an error. The run gives back just the exit
// code, so the debug text goes to a file too and is read afterwards.
Ended PlayToEnd(const std::vector<uint8_t>& image, const std::vector<uint8_t>& debugInfo) {
    qxtest::TempDir dir;
    std::vector<std::string> command = PlaceGame(dir, image, {}, debugInfo);
    command.insert(command.end(), {"-debugoutput", dir.File("debug.log")});
    Ended ended;
    ended.code = qxtest::RunToItsEnd(command, dir.Path());
    ended.text = qxtest::ReadFile(dir.File("out.log")) + qxtest::ReadFile(dir.File("debug.log"));
    return ended;
}

// A last line without a line end does not match. A missing line leaves this function at once,
// skipping the final check, but the calling test goes on. That check fails on ERROR anywhere in
// the text, so games expected to report an error need other checks.
void ExpectLinesInOrder(const std::string& text, const std::vector<std::string>& lines, size_t from) {
    // Whole lines: each starts the text or follows a line end.
    const std::string lined = "\n" + text;
    size_t at = from;
    for (const std::string& line : lines) {
        const size_t found = lined.find("\n" + line + "\n", at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << text;
        // Steps past the line end before the match but not the one after it, which the next line
        // needs as its own start. For a then b in "\na\nb\n", a is found at 0 and the search for b
        // goes on from 1, finding it at 2. The same line listed twice needs two occurrences.
        at = found + 1;
    }
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

void StartModel() {
    JS_RegisterCompilerSupport();
    ObjectModel_SetOn(true);
}

}  // namespace vmtest
