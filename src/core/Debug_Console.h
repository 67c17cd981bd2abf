// Console text on its way to a remote debugger. Until the debugger connects nothing is queued;
// the debugger's packets take the pending text with Debug_TakeConsoleOutput.
#pragma once
#include <string>

// Whether a remote debugger is connected (false until the debugger code says otherwise).
bool Debug_IsConnected();
void Debug_SetConnected(bool connected);

// Queues console text for the debugger. The pending text holds at most 32766 bytes; a text that
// would go beyond that is dropped whole. Safe to call from any thread.
void Debug_AddConsoleOutput(const char* text);

// Returns the pending text and empties it.
std::string Debug_TakeConsoleOutput();

// Disconnected, nothing pending.
void Debug_ResetConsole();
