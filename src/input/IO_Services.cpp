// STAND-IN for the splash and show display routines; see the header. The debugger's modal hooks are real.
#include "input/IO_Services.h"

#include <string>

namespace {
SplashSettings g_splash;
std::string g_dialogCaption;
DebugModalHooks g_modal;
}  // namespace

void Dialog_SetCaption(const char* text) { g_dialogCaption = text ? text : ""; }
const char* Dialog_Caption() { return g_dialogCaption.c_str(); }

SplashSettings& Splash_Settings() { return g_splash; }
void Splash_SetFullscreen(bool full) { g_splash.fullscreen = full; }
void Splash_SetMain(bool main) { g_splash.main = main; }
void Splash_Reset() { g_splash = SplashSettings{}; }

bool Show_ReportSuccess() { return true; }
bool Show_ReportSuccessImage() { return true; }
bool Show_ReportSuccessText() { return true; }

void Debug_InstallModalHooks(const DebugModalHooks& hooks) { g_modal = hooks; }
void Debug_BeginModal() {
    if (g_modal.begin) g_modal.begin();
}
void Debug_EndModal() {
    if (g_modal.end) g_modal.end();
}
