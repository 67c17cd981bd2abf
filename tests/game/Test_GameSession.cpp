#include "game/Test_GameSession.h"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "common/Test_InstanceWorld.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Support.h"

#include "core/Code_Builtins.h"
#include "core/Code_Support.h"
#include "game/Game_Link.h"
#include "game/Game_Lists.h"
#include "game/Game_Services.h"
#include "input/IO_Services.h"
#include "main/Main_GameServices.h"
#include "runner/Runner_Loop.h"

namespace gametest {

namespace {

constexpr int32_t kFixtureIds = 200000;

CallLog g_calls;
int32_t g_nextId = kFixtureIds;

// Numbers in their shortest exact form: 16777215, 0.66.
std::string ValueText(const ScriptValue& value) {
    if (value.Kind() == VALUE_STRING) return std::string("\"") + (value.GetText() ? value.GetText() : "") + "\"";
    if (value.Kind() == VALUE_UNDEFINED) return "undefined";
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value.real).ptr);
}

// A float argument as the decimal it was written as (0.2f records as 0.2).
ScriptValue Decimal(float value) {
    char text[64];
    *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
    return Real(std::strtod(text, nullptr));
}

void Record(const char* name, int32_t argc, const ScriptValue* args) {
    std::string call = std::string(name) + "(";
    for (int32_t i = 0; i < argc; ++i) call += (i ? "," : "") + ValueText(args[i]);
    g_calls.push_back(call + ")");
}

template <const char* kName>
void Recorded(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Record(kName, argc, args);
    // A sound started answers with a voice id, as the audio engine's first one is.
    if (std::string_view(kName) == "audio_play_sound") result = ScriptValue::FromReal(400001);
}

constexpr char kDrawSetColour[] = "draw_set_colour";
constexpr char kDrawText[] = "draw_text";
constexpr char kDrawTextExt[] = "draw_text_ext";
constexpr char kAudioPlaySound[] = "audio_play_sound";
constexpr char kAudioSoundGain[] = "audio_sound_gain";
constexpr char kAudioStopSound[] = "audio_stop_sound";
constexpr char kAudioStopAll[] = "audio_stop_all";

void RecordBuiltins() {
    Code_Function_Replace(kDrawSetColour, Recorded<kDrawSetColour>);
    Code_Function_Replace(kDrawText, Recorded<kDrawText>);
    Code_Function_Replace(kDrawTextExt, Recorded<kDrawTextExt>);
    Code_Function_Replace(kAudioPlaySound, Recorded<kAudioPlaySound>);
    Code_Function_Replace(kAudioSoundGain, Recorded<kAudioSoundGain>);
    Code_Function_Replace(kAudioStopSound, Recorded<kAudioStopSound>);
    Code_Function_Replace(kAudioStopAll, Recorded<kAudioStopAll>);
}

void DrawSetAlpha(float alpha) {
    const ScriptValue value = Decimal(alpha);
    Record("draw_set_alpha", 1, &value);
}

void DrawSpriteExt(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle, int32_t colour,
                   float alpha) {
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

GameSession::GameSession(const GameCodeLinkInfo* link) {
    if (link) link_ = *link;
    else GameCode_GetLinkInfo(link_);
    g_calls.clear();
    g_nextId = kFixtureIds;
    game::List_ResetOwners();
    Main_InstallGameServices();
    game::GameServices services = game::GameServices_Get();
    services.drawSetAlpha = DrawSetAlpha;
    services.drawSpriteExt = DrawSpriteExt;
    game::GameServices_Install(services);
    // A game that cannot load ends the process as the runner would; here that ends the start only.
    qxtest::ExitTrap trap;
    try {
        started_ = looptest::StartRunner("typewords", &link_) && Run_Running;
    } catch (const qxtest::ExitCalled&) {
        started_ = false;
    }
    if (started_) RecordBuiltins();
}

GameSession::~GameSession() {
    looptest::StopRunner();
    game::GameServices_Reset();
    game::List_ResetOwners();
    IO_Clear();
}

CInstance* GameSession::AddInstance(game::Object object) { return Room_StandInAddInstance(object, g_nextId++); }

int32_t GameSession::Frames(int32_t count) { return looptest::RunFrames(count); }

ScriptValue GameSession::RunScript(int32_t code, CInstance* self, std::initializer_list<ScriptValue> args) {
    std::vector<ScriptValue> values(args);  // taken over: freed below
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& value : values) pointers.push_back(&value);
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    link_.functions[code].script(self, nullptr, result, int32_t(pointers.size()), pointers.data());
    for (ScriptValue& value : values) value.FreePayload();
    return result;
}

CallLog GameSession::TakeCalls() { return std::exchange(g_calls, {}); }

void GameSession::PressKey(int32_t key, char typed) {
    Input_OnKeyUp(uint32_t(key));
    IO_Update();
    Input_OnKeyDown(uint32_t(key), false);
    if (typed) IO_SetLastChar(uint16_t(uint8_t(typed)));
    IO_Update();
}

}  // namespace gametest
