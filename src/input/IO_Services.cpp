// STAND-IN for gamepads, virtual buttons, dialogs and the highscore table; see the header.
#include "input/IO_Services.h"

#include <string>

#include "data/Buffer_Core.h"
#include "data/Buffer_Record.h"

void IO_DrawVirtualButtons() {}
void IO_DeleteAllVirtualButtons() {}
void Score_Load() {}
void Score_Save() {}
void Score_Reset() {}
void Gamepad_AnnounceAll() {}
void Gamepad_RegisterBuiltins() {}

namespace {
struct SplashSettings {
    bool fullscreen = false;
    bool main = true;
} g_splash;
std::string g_dialogCaption;
}  // namespace

void Dialog_SetCaption(const char* text) { g_dialogCaption = text ? text : ""; }
const char* Dialog_Caption() { return g_dialogCaption.c_str(); }

void Score_Clear() {}
void Score_Draw(float, float, float, float) {}
void Splash_SetFullscreen(bool full) { g_splash.fullscreen = full; }
void Splash_SetMain(bool main) { g_splash.main = main; }

bool Show_ReportSuccess() { return true; }

namespace {
constexpr int32_t kSaveFormat = 851;
constexpr int32_t kSavedButtonFields = 10;

bool SkipSavedButton(IBuffer* buffer) {
    BufferReadResult value;
    for (int32_t type : {buffer_s16, buffer_s16})
        if (buffer->Read(type, value) != BUFFER_OK) return false;
    for (int32_t i = 0; i < kSavedButtonFields; ++i)
        if (buffer->Read(buffer_s32, value) != BUFFER_OK) return false;
    return true;
}
}  // namespace

void IO_SaveState(IBuffer* buffer) {
    BufferRecordWriter out(buffer);
    out.WriteS32(kSaveFormat);
    out.WriteS32(0);
}

bool IO_LoadState(IBuffer* buffer) {
    BufferRecordReader in(buffer);
    int32_t format = 0, count = 0;
    if (!in.ReadS32(format) || format != kSaveFormat || !in.ReadS32(count) || count < 0) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!SkipSavedButton(buffer)) return false;
    return true;
}
