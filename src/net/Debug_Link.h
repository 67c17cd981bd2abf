// The remote debugger's link: a TCP server in debugger mode on 127.0.0.1, made only when the
// command line asks for one, the dispatch of the debugger's requests, breakpoints, single steps,
// pause and run, the frame tick, the paused wait, the modal poll thread and the announcement.
//
// The link sits beside the interpreter, not above it: what it needs of the running code (code
// words, the current frame, the step state) and of the runner (holding the game, entering the
// first room, restarting, pumping messages) comes through hooks the runner installs.
#pragma once
#include <cstdint>

class IBuffer;
class qxSocket;

// What the command line asks of the link.
struct DebugLinkOptions {
    int32_t serverPort = -1;  // "-debugserver <port>"; -1: no server, nothing listens
    bool waitAtStart = false;       // "-debugwait"
    bool consoleForwarding = false; // "-debugconsole"
    int32_t pingPort = -1;    // "-debugping <port>": announce to 127.0.0.1 on this port
};
DebugLinkOptions& Debug_Options();

// The running bytecode as the debugger sees it. A code address is (unit index + 1) << 32 plus a
// byte offset in the unit's block; a peer's address is only ever used through `codeWord`.
struct DebugFrameView {
    const char* source = nullptr;
    int32_t line = -1;
    int32_t depth = 0;
};
struct DebugStep {
    int32_t mode = -1;  // -1 none, 0 into, 1 over, 2 out
    const char* source = nullptr;
    int32_t line = -1;
    int32_t depth = 0;
};
struct DebugCodeHooks {
    // The four bytes of the instruction word at a code address, or null unless the address
    // starts an instruction of a loaded block.
    uint8_t* (*codeWord)(uint64_t address) = nullptr;
    bool (*currentFrame)(DebugFrameView* view) = nullptr;  // false: no bytecode is running
    DebugStep (*getStep)() = nullptr;
    void (*setStep)(const DebugStep& step) = nullptr;
};
struct DebugRunnerHooks {
    void (*hold)(bool held) = nullptr;  // the frame skips its body while held
    void (*enterFirstRoom)() = nullptr;
    void (*restart)() = nullptr;
    void (*processMessages)() = nullptr;
    // Whether the first mouse button is down, and the id of the instance under the point where it
    // went down (-1 none): while the game is held, a new press picks an instance.
    bool (*firstButtonDown)() = nullptr;
    int32_t (*instanceUnderMouse)() = nullptr;
    void (*pace)(bool on) = nullptr;  // the frame waits for its time, or runs on at once
    // The start enters no room and holds the game until the debugger runs it; asked only once
    // the server is listening, so that a failed server never leaves the game waiting.
    void (*waitAtStart)() = nullptr;
};
void Debug_InstallCodeHooks(const DebugCodeHooks& hooks);
void Debug_InstallRunnerHooks(const DebugRunnerHooks& hooks);

// Start-up: makes the server and the announcement socket the options ask for.
void Debug_InitRemoteInterface();
bool Debug_ServerExists();
// The server's listening socket, null without a server; its port (port 0 asks the system for
// one), -1 without a server.
const qxSocket* Debug_ServerSocket();
int32_t Debug_ServerPort();
void Debug_Tick();
// 1 when the wait ended for a step, 0 when the game was resumed.
int32_t Debug_WaitWhilePaused();
void Debug_InsertBreakpoints();
void Debug_RemoveBreakpoints();
// Around a modal dialog while connected: a second thread serves the debugger every 16 ms.
void DebugLink_BeginModal();
void DebugLink_EndModal();
// Hands an error report to the debugger and waits while it holds the game.
void Debug_ShowError(const char* text);
// The text of the error report being shown to the debugger, or null.
const char* Debug_PendingError();

// Called by the debugger server.
void ProcessDebugPacket(qxSocket* client, IBuffer* reply, const uint8_t* packet, int32_t length);
void DebuggerDestroyIPSocket();
void Debug_ClearAllBreakpoints();
void Debug_SetPaused(bool paused);
bool Debug_IsPaused();
// A debugger has passed the handshake, or has gone: the console says so; on leaving, the
// profiler's streaming stops.
void Debug_LinkConnected(bool connected);

// The frame-status request's figures: the average of the frame rates the ticks summed since the
// last call (0 over no frames), which starts the sums again; and the frame pacing it switches.
int32_t Debug_TakeAverageFrameRate();
void Debug_SetFramePacing(bool on);
bool Debug_FramePacing();

// What the link has seen, for tests and the status reply.
struct DebugLinkRecord {
    int32_t packets = 0;         // requests handed to ProcessDebugPacket
    qxSocket* client = nullptr;  // ... the last one's client,
    int32_t length = 0;          // its length
    int32_t replyPosition = -1;  // and its reply buffer's cursor at the call
    int32_t breakpointClears = 0;
    int32_t announcementStops = 0;  // DebuggerDestroyIPSocket calls
    int32_t refused = 0;            // requests too short, too long or cut short
    int32_t pickedInstance = -1;
    float fpsTotal = 0;
    int32_t frameCount = 0;
};
const DebugLinkRecord& Debug_LinkRecord();
// The breakpoints set, in slot order (code addresses).
int32_t Debug_BreakpointCount();
// Closes the server and the announcement socket, frees every breakpoint and forgets the rest of
// the state, the connected debugger and the text queued for it, the overlay's markers, rates and
// taps too; the options and the installed hooks stay.
void Debug_ResetLink();
