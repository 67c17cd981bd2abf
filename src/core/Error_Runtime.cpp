/*
 * Keeps the state of runtime errors and decides what each one does. A fatal error is formatted and
 * cut, then either captured or passed to Error_ReportRuntime, whose framed text comes back to
 * Error_Show for the dialog, the output console and the last-error record. Capture mode turns
 * errors aside before any of that, and the aborted flag silences Error_Show after the first fatal
 * one. Work that belongs to other modules goes through the table in g_services, which has a
 * callable entry for every member.
 */
#include "core/Error_Runtime.h"

#include <cstdarg>

#include "core/Console.h"
#include "core/Format_Number.h"
#include "core/Options_Game.h"
#include "core/Options_Runner.h"
#include "core/Run_State.h"
#include "core/Text_Support.h"
#include "core/Value_Script.h"
#include "os/OS_ErrorDialog.h"
#include "os/OS_Exit.h"

namespace {
// The last member is an owned reference, so it must be released before this struct is overwritten.
struct ErrorState {
    bool capture = false;
    bool flag = false;
    bool capturedFatal = false;
    std::string capturedText;
    bool aborted = false;
    bool occurred = false;
    ScriptString* last = nullptr;
    ErrorDialogRecord dialog;
};
ErrorState g_error;

const char* UnknownEvent(int32_t, int32_t) { return "<Unknown Event>"; }
const char* UndefinedName(int32_t) { return "<undefined>"; }
void Nothing() {}
bool NotConnected() { return false; }
void IgnoreText(const char*) {}
void NoExecution(VMExec*) {}
bool NoInterpreter(std::string&, int32_t&) { return false; }

// Starts with the defaults, so an error raised before any module installs its services still finds
// functions to call.
ErrorServices g_services = ErrorServices_Defaults();

// The report's message buffer holds 1023 bytes; a cut never splits a UTF-8 character.
constexpr size_t kMaxMessage = 1023;

// Under a rule of underscores, each line of the message ends with CR LF: a CR or LF ends a line,
// and one CR or LF right after it belongs to the same line end. Tabs become 7 spaces.
std::string DialogText(const char* message) {
    std::string text = "\r\n" + std::string(43, '_') + "\r\n";
    for (const char* p = message; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            text += "\r\n";
            // Looking one character ahead stays within bounds, as the terminator follows at the
            // latest. "a\n\nb" gives one line break, and three LFs give two.
            if (p[1] == '\r' || p[1] == '\n') ++p;
        } else if (*p == '\t') {
            text.append(7, ' ');
        } else {
            text += *p;
        }
    }
    return text;
}

// A newer error overwrites the captured text and severity, and the flag stays up until it is
// cleared.
void Capture(std::string text, bool fatal) {
    g_error.flag = true;
    g_error.capturedFatal = fatal;
    g_error.capturedText = std::move(text);
}
}  // namespace

bool Runtime_Error_CaptureReport(const char* text, bool fatal) {
    if (!g_error.capture) return false;
    Capture(text ? text : "", fatal);
    return true;
}

namespace {
// The fatal error of Runtime_Error and VM_Error: captured, or reported and then the end of the game
// (for a game launched by another) or of the process with `exitCode`.
void FatalError(const char* format, va_list args, int exitCode, VMExec* exec) {
    std::string message = Format_VPrintf(format, args);
    Text_CutUtf8(message, kMaxMessage);
    if (g_error.capture) {
        Capture(std::move(message), true);
        // exec is null when the error came from Runtime_Error, so an installed function must
        // accept null.
        g_services.abandonExecution(exec);
        return;
    }
    Error_ReportRuntime(message.c_str(), true);
    if (Runner_ReturnGame) {
        // Set after the report, because Error_Show requests NEW_ROOM_ABORT for a fatal error and
        // this request has to replace it.
        New_Room = NEW_ROOM_END_GAME;
        return;
    }
    OS_Exit(exitCode);
}
}  // namespace

void Runtime_Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FatalError(format, args, 1, nullptr);
    va_end(args);
}

void VM_Error(VMExec* exec, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FatalError(format, args, -1, exec);
    va_end(args);
}

void Error_Show(const char* text, bool fatal) {
    if (g_error.aborted) return;
    text = text ? text : "";
    // A failing watch expression must leave the game as it was: no dialog, no line, no abort.
    if (g_error.capture) {
        Capture(text, fatal);
        return;
    }
    // Raised before the dialog opens, so that the dialog does not offer to go on.
    if (Options().bits & kOptionErrorsFatal) fatal = true;
    if (!g_Options.headless) {
        g_services.exitFullscreen();
        // Choosing to abort makes a non-fatal error fatal from here on. In headless mode there is
        // no dialog, and only the caller or the option can make it fatal.
        if (g_Options.errorDialogs && Error_ShowDialog(text, !fatal)) fatal = true;
    }
    g_services.clearInput();
    Error_SetLast(text);
    out_printf("ERROR!!! :: %s\n", text);
    g_error.occurred = true;
    if (fatal) {
        g_error.aborted = true;
        New_Room = NEW_ROOM_ABORT;
        Runner_PostQuit();
    }
}

bool Error_ShowDialog(const char* text, bool allowContinue) {
    g_services.exitFullscreen();
    g_error.dialog.text = DialogText(text ? text : "");
    g_error.dialog.allowContinue = allowContinue;
    // The debugger takes the place of the dialog, and false leaves the error's severity as the
    // caller set it.
    if (g_services.debuggerConnected()) {
        g_services.debuggerShow(g_error.dialog.text.c_str());
        return false;
    }
    return g_services.showDialog(g_error.dialog.text.c_str(), allowContinue) == 1;
}

const ErrorDialogRecord& Error_DialogRecord() { return g_error.dialog; }

// Switching the mode leaves the flag and text of an earlier capture in place.
void Runtime_Error_SetCapture(bool on) { g_error.capture = on; }
bool Runtime_Error_Capturing() { return g_error.capture; }
bool Runtime_Error_Flag() { return g_error.flag; }
bool Runtime_Error_CapturedFatal() { return g_error.capturedFatal; }
const std::string& Runtime_Error_Text() { return g_error.capturedText; }
void Runtime_Error_ClearFlag() { g_error.flag = false; }

bool Error_Occurred() { return g_error.occurred; }
void Error_SetOccurred(bool occurred) { g_error.occurred = occurred; }
const ScriptString* Error_Last() { return g_error.last; }
void Error_SetLast(const char* text) {
    ScriptString_Release(g_error.last);
    g_error.last = ScriptString::Create(text ? text : "");
}
bool Error_Aborted() { return g_error.aborted; }

ErrorServices ErrorServices_Defaults() {
    return ErrorServices{UnknownEvent,        UndefinedName, Nothing,     Nothing,      NotConnected, IgnoreText,
                         OS_ErrorDialog_Show, UndefinedName, NoExecution, NoInterpreter};
}

void ErrorServices_Install(const ErrorServices& services) {
    // A member left null keeps its default, so no call through a null pointer is possible.
    const ErrorServices defaults = ErrorServices_Defaults();
    // Replaces the whole table: a null member goes back to its default, not to what was installed
    // before. To change one entry, start from a copy of ErrorServices_Get().
    g_services = services;
    if (!g_services.describeEvent) g_services.describeEvent = defaults.describeEvent;
    if (!g_services.timelineName) g_services.timelineName = defaults.timelineName;
    if (!g_services.exitFullscreen) g_services.exitFullscreen = defaults.exitFullscreen;
    if (!g_services.clearInput) g_services.clearInput = defaults.clearInput;
    if (!g_services.debuggerConnected) g_services.debuggerConnected = defaults.debuggerConnected;
    if (!g_services.debuggerShow) g_services.debuggerShow = defaults.debuggerShow;
    if (!g_services.showDialog) g_services.showDialog = defaults.showDialog;
    if (!g_services.objectName) g_services.objectName = defaults.objectName;
    if (!g_services.abandonExecution) g_services.abandonExecution = defaults.abandonExecution;
    if (!g_services.interpreterLocation) g_services.interpreterLocation = defaults.interpreterLocation;
}

const ErrorServices& ErrorServices_Get() { return g_services; }

void Runtime_Error_Reset() {
    ScriptString_Release(g_error.last);
    g_error = ErrorState{};
    g_services = ErrorServices_Defaults();
}
