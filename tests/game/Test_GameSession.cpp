/*
 * Runs the game inside the test process and turns its drawing, sound and link-opening calls into
 * lines of text. The constructor installs recording services, starts the runner, then swaps the
 * builtins for recorders; the destructor undoes the services and the graphics backend. Tests send
 * input, step frames, and then read object variables, lists or the recorded calls. The log, the
 * set of playing sounds and the id counter are shared by the whole process and cleared by each
 * constructor, so sessions must follow one another and not overlap.
 */
#include "game/Test_GameSession.h"

#include <charconv>
#include <iterator>
#include <set>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "common/Test_InstanceWorld.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Support.h"

#include "core/Code_Builtins.h"
#include "core/Code_Support.h"
#include "game/Game_Code.h"
#include "game/Game_Link.h"
#include "game/Game_Lists.h"
#include "game/Game_Services.h"
#include "input/IO_Main.h"
#include "input/IO_Services.h"
#include "instance/Object_Resource.h"
#include "main/Main_GameServices.h"
#include "os/OS_Gfx.h"
#include "os/OS_GfxRecord.h"
#include "room/Room_Run.h"
#include "runner/Runner_Loop.h"

namespace gametest {

namespace {

constexpr int32_t kFixtureIds = 200000;

// Global because the recorders are plain functions, which are handed no session to write to.
CallLog g_calls;
int32_t g_nextId = kFixtureIds;

// Numbers in their shortest exact form: 16777215, 0.66.
void AppendValueText(std::string& call, const ScriptValue& value) {
    // Text goes in quotes with nothing escaped, and null text is written as "". Kinds other than
    // string and undefined are printed from `real`.
    if (value.Kind() == VALUE_STRING) {
        call.append("\"").append(value.GetText() ? value.GetText() : "").append("\"");
    } else if (value.Kind() == VALUE_UNDEFINED) {
        call.append("undefined");
    } else {
        // 64 characters hold the shortest form of any double. to_chars writes no terminator, so
        // its end pointer marks where the text stops.
        char text[64];
        call.append(text, std::to_chars(text, text + sizeof text, value.real).ptr);
    }
}

// A float argument as the decimal it was written as (0.2f records as 0.2).
ScriptValue Decimal(float value) {
    // Widening 0.2f straight to double would record 0.20000000298023224. The shortest float text
    // is "0.2", and reading that back gives the double 0.2. One byte is kept free for the
    // terminator strtod needs.
    char text[64];
    *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
    return Real(std::strtod(text, nullptr));
}

// Built in place: a game draws thousands of these a frame, and each allocation is dear in the
// sanitized build.
void Record(const char* name, int32_t argc, const ScriptValue* args) {
    std::string& call = g_calls.emplace_back();
    call.reserve(64);
    call.append(name).append("(");
    for (int32_t i = 0; i < argc; ++i) {
        if (i) call.append(",");
        AppendValueText(call, args[i]);
    }
    call.append(")");
}

// What plays, as audio_is_playing answers: a sound started and its voice play until stopped.
constexpr double kVoice = 400001;
std::set<double> g_playing;

// One instance per builtin, since the replaced function is not told the name it was called by.
// Apart from audio_play_sound, `result` stays as the caller set it.
template <const char* kName>
void Recorded(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Record(kName, argc, args);
    const std::string_view name = kName;
    // A sound started answers with a voice id, as the audio engine's first one is.
    if (name == "audio_play_sound") {
        result = ScriptValue::FromReal(kVoice);
        // Both ids go in, so audio_is_playing holds for the sound as well as its voice: after
        // sound 12 starts, 12 and 400001 both answer 1.
        g_playing.insert({args[0].AsReal(), kVoice});
    }
    if (name == "audio_stop_sound") g_playing.erase(args[0].AsReal());
    if (name == "audio_stop_all") g_playing.clear();
}

// Leaves no line in the log, so a game that polls a sound each step does not clutter what tests
// compare.
void IsPlaying(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result = ScriptValue::FromReal(g_playing.contains(args[0].AsReal()) ? 1 : 0);
}

// Named arrays because a string literal cannot be a template argument; the same array also serves
// as the name to replace.
constexpr char kDrawSetColour[] = "draw_set_colour";
constexpr char kDrawText[] = "draw_text";
constexpr char kDrawTextExt[] = "draw_text_ext";
constexpr char kDrawLine[] = "draw_line";
constexpr char kDrawCircle[] = "draw_circle";
constexpr char kAudioPlaySound[] = "audio_play_sound";
constexpr char kAudioSoundGain[] = "audio_sound_gain";
constexpr char kAudioStopSound[] = "audio_stop_sound";
constexpr char kAudioStopAll[] = "audio_stop_all";
constexpr char kUrlOpen[] = "url_open";

void RecordBuiltins() {
    Code_Function_Replace(kDrawSetColour, Recorded<kDrawSetColour>);
    Code_Function_Replace(kDrawText, Recorded<kDrawText>);
    Code_Function_Replace(kDrawTextExt, Recorded<kDrawTextExt>);
    Code_Function_Replace(kDrawLine, Recorded<kDrawLine>);
    Code_Function_Replace(kDrawCircle, Recorded<kDrawCircle>);
    Code_Function_Replace(kAudioPlaySound, Recorded<kAudioPlaySound>);
    Code_Function_Replace(kAudioSoundGain, Recorded<kAudioSoundGain>);
    Code_Function_Replace(kAudioStopSound, Recorded<kAudioStopSound>);
    Code_Function_Replace(kAudioStopAll, Recorded<kAudioStopAll>);
    Code_Function_Replace(kUrlOpen, Recorded<kUrlOpen>);
    Code_Function_Replace("audio_is_playing", IsPlaying);
}

// The braced list lives until the call ends, which is long enough: Record keeps only the text made
// from it.
void RecordNumbers(const char* name, std::initializer_list<ScriptValue> values) {
    Record(name, int32_t(values.size()), std::data(values));
}

void DrawSetAlpha(float alpha) { RecordNumbers("draw_set_alpha", {Decimal(alpha)}); }
void DrawSetFont(int32_t font) { RecordNumbers("draw_set_font", {Real(font)}); }
void DrawSetHalign(int32_t align) { RecordNumbers("draw_set_halign", {Real(align)}); }
void DrawSetValign(int32_t align) { RecordNumbers("draw_set_valign", {Real(align)}); }
// `outline` is recorded as a number, so a filled full-screen box reads
// draw_rectangle(0,0,1280,768,0).
void DrawRectangle(float x1, float y1, float x2, float y2, bool outline) {
    RecordNumbers("draw_rectangle", {Decimal(x1), Decimal(y1), Decimal(x2), Decimal(y2), Real(outline)});
}
// The drawing instance is left out of the text: draw_sprite(5,0,640,16) is sprite 5, frame 0, at
// (640, 16).
void DrawSprite(CInstance*, int32_t sprite, int32_t frame, float x, float y) {
    RecordNumbers("draw_sprite", {Real(sprite), Real(frame), Decimal(x), Decimal(y)});
}

void DrawSpriteExt(CInstance*, int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                   int32_t colour, float alpha) {
    const ScriptValue values[] = {Real(sprite),    Real(frame),    Decimal(x),   Decimal(y),    Decimal(xscale),
                                  Decimal(yscale), Decimal(angle), Real(colour), Decimal(alpha)};
    Record("draw_sprite_ext", 9, values);
}

}  // namespace

ScriptValue Text(const char* text) {
    ScriptValue value;
    value.InitString(text);
    return value;
}

ScriptValue Real(double value) { return ScriptValue::FromReal(value); }

ScriptValue Copy(const ScriptValue& value) {
    ScriptValue copy;
    copy.Assign(value);
    return copy;
}

// link_ is filled first because StartRunner is handed its address, and RunScript later takes its
// functions from the same record.
GameSession::GameSession(const GameCodeLinkInfo* link, const std::string& options) {
    if (link) link_ = *link;
    else GameCode_GetLinkInfo(link_);
    g_calls.clear();
    g_playing.clear();
    g_nextId = kFixtureIds;
    game::List_ResetOwners();
    Main_InstallGameServices();
    // Starts from the set just installed, so the services not overridden below keep working as the
    // game has them.
    game::GameServices services = game::GameServices_Get();
    services.drawSetAlpha = DrawSetAlpha;
    services.drawSpriteExt = DrawSpriteExt;
    services.drawSetFont = DrawSetFont;
    services.drawSetHalign = DrawSetHalign;
    services.drawSetValign = DrawSetValign;
    services.drawRectangle = DrawRectangle;
    services.drawSprite = DrawSprite;
    game::GameServices_Install(services);
    // What the game draws is checked by the calls it makes; the pixels are the screen test's. The
    // recording device draws nothing, which keeps thousands of frames cheap.
    OS_Gfx_UseBackend(OS_GfxBackend::Record);
    OS_GfxRecord_Reset();
    // A game that cannot load ends the process as the runner would; here that ends the start only.
    qxtest::ExitTrap trap;
    try {
        // Empty options leave the bare program name; "-playback run.rec" gives "typewords
        // -playback run.rec". Run_Running must hold as well, as a start that returns may already
        // have ended the run.
        started_ = looptest::StartRunner(options.empty() ? "typewords" : "typewords " + options, &link_) && Run_Running;
    } catch (const qxtest::ExitCalled&) {
        started_ = false;
    }
    // Done after the start, so builtin calls made while starting are not in the log.
    if (started_) RecordBuiltins();
}

// The runner stops first, so whatever the game still draws while stopping meets the recording
// services and not the restored ones.
GameSession::~GameSession() {
    looptest::StopRunner();
    game::GameServices_Reset();
    game::List_ResetOwners();
    IO_Clear();
    OS_GfxRecord_Reset();
    OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
}

// Ids run 200000, 200001 and so on, without repeats within a session.
CInstance* GameSession::AddInstance(game::Object object) { return Room_StandInAddInstance(object, g_nextId++); }

// The device's log is dropped frame by frame, or it would grow for as long as the game runs.
int32_t GameSession::Frames(int32_t count) {
    int32_t ran = 0;
    // Stops at the first frame that does not run, so a result below `count` tells the caller the
    // game ended.
    for (; ran < count && looptest::RunFrames(1) == 1; ++ran) {
        OS_GfxRecord_TakeLog();
        OS_GfxRecord_TakeDraws();
    }
    return ran;
}

// The check after the loop covers the last frame: with a limit of 200, a condition met by frame
// 200 still counts. A limit of 0 only checks.
bool GameSession::RunUntil(const std::function<bool()>& done, int32_t limit) {
    for (int32_t frame = 0; frame < limit; ++frame) {
        if (done()) return true;
        if (Frames(1) != 1) return false;
    }
    return done();
}

void GameSession::Press(int32_t key, char typed) {
    Input_OnKeyDown(uint32_t(key), false);
    // Through uint8_t first, or a negative char would be sign-extended: -23 must arrive as 233,
    // not 65513.
    if (typed) Input_OnChar(uint16_t(uint8_t(typed)));
    Frames(1);
    Input_OnKeyUp(uint32_t(key));
}

void GameSession::MoveMouse(int32_t x, int32_t y) { Input_OnMouseMove(x, y); }

void GameSession::Click(int32_t x, int32_t y) {
    Input_OnMouseMove(x, y);
    Input_OnMouseDown(1, x, y);
    Frames(1);
    Frames(1);
    // Comes after the second frame, so the game first sees the release in whatever frame the
    // caller runs next.
    Input_OnMouseUp(1, x, y);
}

int32_t GameSession::Room() const { return Room_CurrentIndex; }

int32_t GameSession::Count(game::Object object) const {
    return int32_t(looptest::InstancesOf(Object_GetName(object)).size());
}

double GameSession::Var(game::Object object, game::OwnSlot slot, int32_t index) {
    return game::ObjectElement(object, slot, index).Real();
}

std::string GameSession::TextOf(game::Object object, game::OwnSlot slot, int32_t index) {
    // Kept in a local so the value outlives the copying of its text.
    game::Value value = game::ObjectElement(object, slot, index);
    const char* text = value->GetText();
    return text ? text : "";
}

namespace {

// Uses the game's own list function, with no self or other instance.
game::Value ListEntry(game::Object object, game::OwnSlot slot, int32_t index) {
    return game::Call(nullptr, nullptr, game::f_ds_list_find_value, {game::ObjectVar(object, slot), double(index)});
}

}  // namespace

std::string GameSession::ListText(game::Object object, game::OwnSlot slot, int32_t index) {
    game::Value entry = ListEntry(object, slot, index);
    const char* text = entry->GetText();
    return text ? text : "";
}

double GameSession::ListReal(game::Object object, game::OwnSlot slot, int32_t index) {
    return ListEntry(object, slot, index).Real();
}

double GameSession::ListSize(game::Object object, game::OwnSlot slot) {
    return game::Call(nullptr, nullptr, game::f_ds_list_size, {game::ObjectVar(object, slot)}).Real();
}

// `code` indexes the link record's functions unchecked, so it must be a valid index. The script
// runs with no other instance, and the result stays undefined unless the script sets it.
ScriptValue GameSession::RunScript(int32_t code, CInstance* self, std::initializer_list<ScriptValue> args) {
    std::vector<ScriptValue> values(args);  // taken over: freed below
    std::vector<ScriptValue*> pointers;
    // Pointers are taken only once `values` is complete, since growing it would move the elements.
    for (ScriptValue& value : values) pointers.push_back(&value);
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    link_.functions[code].script(self, nullptr, result, int32_t(pointers.size()), pointers.data());
    for (ScriptValue& value : values) value.FreePayload();
    return result;
}

// Leaves an empty log behind; tests also call it just to drop earlier calls before the frame they
// examine.
CallLog GameSession::TakeCalls() { return std::exchange(g_calls, {}); }

// End the prefix with "(" to pick one function: "draw_sprite(" leaves out draw_sprite_ext.
CallLog Only(const CallLog& log, const std::string& prefix) {
    CallLog kept;
    for (const std::string& call : log)
        if (call.starts_with(prefix)) kept.push_back(call);
    return kept;
}

// Runs no frame. The key is released and that update taken first, so a key already held still
// counts as newly pressed in the second update.
void GameSession::PressKey(int32_t key, char typed) {
    Input_OnKeyUp(uint32_t(key));
    IO_Update();
    Input_OnKeyDown(uint32_t(key), false);
    if (typed) IO_SetLastChar(uint16_t(uint8_t(typed)));
    IO_Update();
}

}  // namespace gametest
