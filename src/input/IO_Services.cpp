// STAND-IN for dialogs and the highscore table; see the header.
#include "input/IO_Services.h"

#include <string>

void Score_Load() {}
void Score_Save() {}
void Score_Reset() {}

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
