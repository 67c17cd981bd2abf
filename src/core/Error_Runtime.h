// Runtime errors of the value and call layers.
//
// STAND-IN: this prints the message on the output console and ends the process with code 1. The
// full report (event location, call stack, error dialog, chained launch) replaces this file and
// keeps the interface, so callers already use the final form.
#pragma once
#include <string>

// Fatal error with a printf-style message (the format is always ours, never script text; reals
// in the arguments format through the number formatter). Returns only in error-capture mode.
void Runtime_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Error-capture mode: an error sets the runtime error flag, keeps its text and returns, so the
// operation goes on with its documented fallback result. Tests and watch evaluation use it.
void Runtime_Error_SetCapture(bool on);
bool Runtime_Error_Flag();
const std::string& Runtime_Error_Text();  // the last captured message
void Runtime_Error_ClearFlag();
void Runtime_Error_Reset();  // capture off, flag and text cleared
