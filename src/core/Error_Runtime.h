// Runtime errors: the framed report of a builtin's error, the fatal error of the value and call
// layers, the error dialog, and the last-error state that error_occurred and error_last read.
//
// Errors are reported, not thrown. A report names where the error happened (event and object,
// time line moment or shader) and the stack of compiled routines, opens the error dialog,
// prints "ERROR!!! :: " and the report on the output console and becomes the last error. A fatal
// report, or the user's choice to abort, ends the game after the current frame; after the first
// fatal error nothing is shown or printed any more.
#pragma once
#include <cstdint>
#include <string>

struct ScriptString;

// Fatal error of the value and call layers with a printf-style message (the format is always
// ours, never script text; reals in the arguments format through the number formatter), cut to
// 1023 bytes. After the fatal report the process exits with code 1, or, when the runner returns
// to a launching game, the pending room becomes the end-game request and the call returns.
void Runtime_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The bytecode interpreter's execution context; only the interpreter knows what it holds.
struct VMExec;
// The interpreter's fatal error: as Runtime_Error, but in capture mode the interpreter also
// abandons the running code of `exec` (ErrorServices::abandonExecution), and the process exits
// with code -1.
void VM_Error(VMExec* exec, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Frames `text` with the current location and the compiled call stack and shows it.
void Error_ReportRuntime(const char* text, bool fatal);
// Shows (dialog), prints and records an error. A fatal error, or the user's choice to abort a
// non-fatal one, sets the aborted flag, requests NEW_ROOM_ABORT and posts the quit request.
void Error_Show(const char* text, bool fatal);
// Lays the text out for the error dialog and shows it, or hands it to a connected debugger.
// True when the user chose to abort.
bool Error_ShowDialog(const char* text, bool allowContinue);

// What the error dialog shows: the laid-out text (CR LF line ends, tabs as 7 spaces, under a rule
// of underscores) and whether it offers to go on.
struct ErrorDialogRecord {
    std::string text;
    bool allowContinue = false;
};
const ErrorDialogRecord& Error_DialogRecord();

// Error-capture mode (the debugger's watch evaluation, and tests): an error sets the runtime
// error flag and keeps its text instead of being reported, so the operation goes on with its
// documented fallback and the game is left untouched.
void Runtime_Error_SetCapture(bool on);
bool Runtime_Error_Capturing();
bool Runtime_Error_Flag();
const std::string& Runtime_Error_Text();  // the last captured message
bool Runtime_Error_CapturedFatal();        // whether that message was a fatal error
void Runtime_Error_ClearFlag();
// Captures a report (unframed) when capture mode is on; false, doing nothing, when it is off.
bool Runtime_Error_CaptureReport(const char* text, bool fatal);

// The builtin variables error_occurred and error_last.
bool Error_Occurred();
void Error_SetOccurred(bool occurred);
const ScriptString* Error_Last();  // null before the first error
void Error_SetLast(const char* text);
// Set by the first fatal error; never cleared during a run.
bool Error_Aborted();

// What the report needs from modules above the core. Each owner installs its function at
// start-up; a member left null keeps its default.
struct ErrorServices {
    const char* (*describeEvent)(int32_t type, int32_t number);  // default "<Unknown Event>"
    const char* (*timelineName)(int32_t index);                  // default "<undefined>"
    void (*exitFullscreen)();
    void (*clearInput)();  // so that keys held while the dialog was up do not stay down
    bool (*debuggerConnected)();
    // Hands the dialog text to the debugger and waits while the debugger pauses the game.
    void (*debuggerShow)(const char* text);
    // The modal dialog; 1 when the user chose to abort. Default: the OS layer's error dialog.
    int (*showDialog)(const char* text, bool allowContinue);
    const char* (*objectName)(int32_t index);  // default "<undefined>"
    // Ends the code the interpreter runs in `exec` after a captured error, so that a failing
    // watch expression stops there; the interpreter installs it. Default: nothing.
    void (*abandonExecution)(VMExec* exec);
    // Where running bytecode stands, for the report: its lines (one per running unit and per
    // caller, innermost first), and the action number that the innermost unit's "#line" name
    // gives when it names an object's action (`action` left as it is otherwise). False, touching
    // neither, while no bytecode runs. The interpreter installs it. Default: false.
    bool (*interpreterLocation)(std::string& lines, int32_t& action);
};
ErrorServices ErrorServices_Defaults();
void ErrorServices_Install(const ErrorServices& services);
const ErrorServices& ErrorServices_Get();

// The module's reset: capture off, every flag cleared, no last error, the default services.
void Runtime_Error_Reset();
