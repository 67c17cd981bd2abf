/*
 * Keeps the state of a remote debugging session in one object and changes it as requests arrive.
 * Debug_Tick lifts the break words out of the bytecode, polls the server and plants them again; a
 * request reaches ProcessDebugPacket, which answers it through the reply buffer or changes the
 * breakpoints, the pause or the step. Debug_WaitWhilePaused polls the same server from inside a
 * stop, and between DebugLink_BeginModal and DebugLink_EndModal a second thread does. The
 * interpreter and the runner are reached through two hook tables whose gaps hold do-nothing
 * functions, so calls need no null check. The options must be filled in before
 * Debug_InitRemoteInterface, which decides from them whether there is a server.
 */
#include "net/Debug_Link.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Console.h"
#include "core/Debug_Console.h"
#include "core/Profiler_Core.h"
#include "core/Timing_Clock.h"
#include "data/Buffer_Core.h"
#include "net/DebugOverlay_Input.h"
#include "net/DebugOverlay_Markers.h"
#include "net/Debug_Read.h"
#include "net/Debug_Structure.h"
#include "net/Debug_Wire.h"
#include "net/Net_Server.h"
#include "net/Net_Socket.h"
#include "os/OS_Window.h"

namespace {

constexpr int32_t kBreakpointSlots = 255;
constexpr uint32_t kBreakWord = 0xFFFF0000u;
constexpr int64_t kPingMicros = 500000;
constexpr int32_t kPausedPollMs = 4;   // the paused wait sleeps between polls instead of spinning
constexpr int32_t kModalPollMs = 16;

// A slot keeps the code address, not the word's place: the word is found again through the
// interpreter each time, so a block that went away is simply skipped.
struct Breakpoint {
    bool used = false;
    uint64_t address = 0;
    // The instruction's own word, read once when the slot is taken. It is the only copy while the
    // break word stands in the code.
    uint32_t savedWord = 0;
};

// The lock guards `stop` alone; the link's own state is not under it.
struct PollThread {
    std::thread thread;
    std::mutex lock;
    bool stop = false;
};

struct DebugLinkState {
    DebugLinkOptions options;
    std::unique_ptr<qxServer> server;
    std::unique_ptr<qxSocket> pingSocket;
    bool pingEnabled = false;
    // Half of INT64_MIN, because subtracting INT64_MIN itself from the clock would overflow in
    // Debug_Ping.
    int64_t lastPing = INT64_MIN / 2;  // never: the first tick announces
    bool paused = false;
    bool waitAtStart = false;
    bool framePacing = true;
    bool wordsInCode = false;  // the break words are in the code now
    Breakpoint breakpoints[kBreakpointSlots];
    DebugStep step;  // used while no interpreter lends its own step state
    int64_t lastTick = 0;
    bool lastMouse = false;
    // Borrowed, not owned: set only for the length of the wait in Debug_ShowError.
    const char* pendingError = nullptr;
    std::unique_ptr<PollThread> poll;
    DebugLinkRecord record;
};

DebugLinkState& Link() {
    static DebugLinkState state;
    return state;
}

DebugStep LocalGetStep() { return Link().step; }
void LocalSetStep(const DebugStep& step) { Link().step = step; }
uint8_t* NoCode(uint64_t) { return nullptr; }
bool NoFrame(DebugFrameView*) { return false; }

DebugCodeHooks& Code() {
    static DebugCodeHooks hooks{NoCode, NoFrame, LocalGetStep, LocalSetStep};
    return hooks;
}

void Nothing() {}
void NoHold(bool) {}
bool NoButton() { return false; }
int32_t NoInstance() { return -1; }

DebugRunnerHooks& Runner() {
    static DebugRunnerHooks hooks{NoHold, Nothing, Nothing, Nothing, NoButton, NoInstance, NoHold, Nothing};
    return hooks;
}

void PollServer() {
    if (Link().server) Link().server->Poll();
}

// ---- breakpoints ----

uint32_t LoadWord(const uint8_t* bytes) {
    // Copied bytewise, since a plain byte pointer promises neither the alignment nor the type of a
    // uint32_t.
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

void StoreWord(uint8_t* bytes, uint32_t word) { std::memcpy(bytes, &word, 4); }

Breakpoint* FindBreakpoint(uint64_t address) {
    for (Breakpoint& b : Link().breakpoints)
        if (b.used && b.address == address) return &b;
    return nullptr;
}

// Takes the first free slot. An address already set is left alone: a second slot for it could save
// the break word as if it were the instruction. With all 255 slots used the request has no effect.
void Debug_SetBreakpoint(uint64_t address) {
    if (FindBreakpoint(address)) return;
    // Only the start of an instruction of a loaded block takes a break word.
    uint8_t* word = Code().codeWord(address);
    if (!word) return;
    for (Breakpoint& b : Link().breakpoints) {
        if (b.used) continue;
        // The word is saved before the break word can overwrite it. Outside the planted state only
        // the slot is filled, and the next Debug_InsertBreakpoints plants it.
        b = {true, address, LoadWord(word)};
        if (Link().wordsInCode) StoreWord(word, kBreakWord);
        return;
    }
}

// While the break words are in the code the freed slot's word goes back at once: nothing else
// would restore it.
void FreeBreakpoint(Breakpoint& b) {
    uint8_t* word = Code().codeWord(b.address);
    if (word && Link().wordsInCode) StoreWord(word, b.savedWord);
    b = {};
}

void Debug_ClearBreakpoint(uint64_t address) {
    if (Breakpoint* b = FindBreakpoint(address)) FreeBreakpoint(*b);
}

// A count, then an address and a set-or-clear word for each entry. The count is not trusted: the
// loop ends at the first entry that is cut short, and the entries before it stay applied.
void Debug_HandleBreakpointRequest(DebugRequest& request) {
    const uint32_t n = request.U32();
    for (uint32_t i = 0; i < n && request.Ok(); ++i) {
        const uint64_t address = request.U64();
        const uint32_t set = request.U32();
        if (!request.Ok()) break;
        if (set)
            Debug_SetBreakpoint(address);
        else
            Debug_ClearBreakpoint(address);
    }
}

// ---- pause, run, step ----

void ClearStepPlace() {
    // Read, changed and written back whole, so that the step's mode and depth survive; only the
    // place it started from is forgotten.
    DebugStep step = Code().getStep();
    step.source = nullptr;
    step.line = -1;
    Code().setStep(step);
}

void Pause() {
    g_Profiler.SetPaused(true);
    ClearStepPlace();
    Link().paused = true;
    Runner().hold(true);
}

void Run() {
    g_Profiler.SetPaused(false);
    Link().paused = false;
    ClearStepPlace();
    Runner().hold(false);
    // The game goes on in its window, which the debugger's own had covered.
    OS_Window_BringToFront();
}

void Debug_Step(int32_t mode) {
    DebugStep step;
    DebugFrameView frame;
    if (Code().currentFrame(&frame)) step = {mode, frame.source, frame.line, frame.depth};
    step.mode = mode;
    Code().setStep(step);
    Link().paused = false;
    Runner().hold(false);
}

// Acts on changes of the button, not on its state: a button held over many polls picks once, and
// letting go keeps the last pick.
void Debug_PickInstance() {
    DebugLinkState& s = Link();
    const bool down = Runner().firstButtonDown();
    if (down == s.lastMouse) return;
    s.lastMouse = down;
    if (down) s.record.pickedInstance = Runner().instanceUnderMouse();
}

// ---- the announcement ----

void Debug_Ping() {
    DebugLinkState& s = Link();
    const int64_t now = Timing_Now();
    if (now - s.lastPing <= kPingMicros) return;
    s.lastPing = now;
    out_printf("PingIP %s Port:%d\n", "127.0.0.1", s.options.pingPort);
    if (!s.pingSocket || s.pingSocket->Gone()) return;
    static const uint8_t kPing[] = {'V', 'n', 'A', ':', 'P', 'i', 'n', 'g'};
    const int32_t sent = s.pingSocket->WriteDatagram("127.0.0.1", s.options.pingPort, kPing, sizeof kPing, true);
    dbg_printf("---sent= %d\n", sent);
}

// ---- replies ----

void Send(qxSocket* client, IBuffer* reply) {
    // The total length is known only once the payload is written, so it is patched in at byte 4
    // here. It counts the header too, as it is the cursor from the buffer's start.
    const uint32_t length = uint32_t(reply->m_cursor);
    std::memcpy(reply->m_pData + 4, &length, 4);
    if (client) client->Write(reply->m_pData, int32_t(length));
}

void Debug_ReplyToReadRequest(qxSocket* client, IBuffer* reply, DebugRequest& request, uint32_t command) {
    DebugReply out(reply);
    out.Header(command);
    if (command == 19) {
        // Command 19 is a list of read commands answered in one reply. Three commands need at
        // least 12 bytes left; the product is taken in 64 bits because a count of 0x40000000 times
        // 4 would wrap to 0 in 32.
        const int32_t n = request.S32();
        // Each command of the list is at least its own word: a count beyond the request is forged.
        if (!request.Ok() || n < 0 || int64_t(n) * 4 > request.Left()) {
            ++Link().record.refused;
            return;
        }
        out.U32(uint32_t(n));
        for (int32_t i = 0; i < n && request.Ok(); ++i) {
            const int32_t c = request.S32();
            out.U32(uint32_t(c));
            // A 19 inside the list does not nest: Debug_ReadCommand has no case for it and only
            // logs it.
            Debug_ReadCommand(c, out, request);
        }
    } else {
        Debug_ReadCommand(int32_t(command), out, request);
    }
    // Checked after the payload is built: a request that ran short anywhere drops the whole reply,
    // so the debugger never gets a partial one.
    if (!request.Ok()) {
        ++Link().record.refused;
        return;
    }
    Send(client, reply);
}

void Debug_SendPickedInstance(qxSocket* client, IBuffer* reply) {
    DebugReply out(reply);
    out.Header(15);
    out.U32(uint32_t(Link().record.pickedInstance));
    Send(client, reply);
}

// Has to agree with the cases of Debug_ReadCommand, plus 19, which Debug_ReplyToReadRequest
// unrolls itself. A read command added there but not here would end up as unknown in
// ProcessDebugPacket.
bool IsReadCommand(uint32_t command) {
    return command == 1 || command == 7 || command == 8 || (command >= 10 && command <= 13) ||
           (command >= 16 && command <= 19);
}

void StopPollThread() {
    std::unique_ptr<PollThread>& poll = Link().poll;
    if (!poll) return;
    {
        // Scoped so that the lock is released before the join; the thread needs it to see `stop`,
        // and joining while holding it would deadlock.
        std::lock_guard<std::mutex> guard(poll->lock);
        poll->stop = true;
    }
    poll->thread.join();
    poll.reset();
}

// Gets its own PollThread as a pointer because Link().poll is filled only after the thread has
// started. It polls once before the first look at `stop`, so even a very short dialog is served.
void Debug_PollThread(PollThread* self) {
    PollServer();
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(self->lock);
            if (self->stop) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kModalPollMs));
        PollServer();
    }
}

}  // namespace

DebugLinkOptions& Debug_Options() { return Link().options; }

void Debug_InstallCodeHooks(const DebugCodeHooks& hooks) {
    DebugCodeHooks& h = Code();
    h.codeWord = hooks.codeWord ? hooks.codeWord : NoCode;
    h.currentFrame = hooks.currentFrame ? hooks.currentFrame : NoFrame;
    // The step hooks are taken as a pair or not at all; with only one lent, reads and writes would
    // go to different step states.
    const bool lent = hooks.getStep && hooks.setStep;
    h.getStep = lent ? hooks.getStep : LocalGetStep;
    h.setStep = lent ? hooks.setStep : LocalSetStep;
}

void Debug_InstallRunnerHooks(const DebugRunnerHooks& hooks) {
    DebugRunnerHooks& h = Runner();
    h.hold = hooks.hold ? hooks.hold : NoHold;
    h.enterFirstRoom = hooks.enterFirstRoom ? hooks.enterFirstRoom : Nothing;
    h.restart = hooks.restart ? hooks.restart : Nothing;
    h.processMessages = hooks.processMessages ? hooks.processMessages : Nothing;
    h.firstButtonDown = hooks.firstButtonDown ? hooks.firstButtonDown : NoButton;
    h.instanceUnderMouse = hooks.instanceUnderMouse ? hooks.instanceUnderMouse : NoInstance;
    h.pace = hooks.pace ? hooks.pace : NoHold;
    h.waitAtStart = hooks.waitAtStart ? hooks.waitAtStart : Nothing;
}

void Debug_InitRemoteInterface() {
    DebugLinkState& s = Link();
    // A second call changes nothing while a server exists. Port 0 passes, only negative ports mean
    // no server. The new server stays local until it listens, so Debug_ServerExists is never true
    // for one that failed to start.
    if (s.server || s.options.serverPort < 0) return;
    auto server = std::make_unique<qxServer>(false);
    // A debugger server binds to loopback only (the socket layer sees its debugger flag).
    if (server->Start(NET_TCP, s.options.serverPort, 1, true) != 0) {
        dbg_printf("Debugger: cannot listen on 127.0.0.1 port %d\n", s.options.serverPort);
        return;
    }
    s.server = std::move(server);
    if (s.options.pingPort > 0) {
        s.pingSocket = std::make_unique<qxSocket>(NET_UDP);
        s.pingSocket->Open();
        s.pingEnabled = true;
    }
    if (s.options.waitAtStart) {
        s.waitAtStart = true;
        s.paused = true;
        Runner().waitAtStart();
    }
}

bool Debug_ServerExists() { return Link().server != nullptr; }

const qxSocket* Debug_ServerSocket() { return Link().server ? Link().server->Listening() : nullptr; }

int32_t Debug_ServerPort() {
    const qxSocket* listening = Debug_ServerSocket();
    return listening ? OS_SocketLocalPort(listening->m_handle) : -1;
}

void Debug_Tick() {
    DebugLinkState& s = Link();
    if (!s.server) return;
    s.lastTick = Timing_Now();
    // The words come out before the poll so that requests handled in it see and save real
    // instructions, and go back afterwards with any slots set or freed meanwhile.
    Debug_RemoveBreakpoints();
    PollServer();
    Debug_InsertBreakpoints();
    // Runs once, on the first tick after the debugger has released the game held at the start.
    if (s.waitAtStart && !s.paused) {
        s.waitAtStart = false;
        Runner().enterFirstRoom();
        s.paused = false;
    }
    if (s.pingEnabled) Debug_Ping();
    if (s.paused) {
        Debug_PickInstance();
        if (s.paused) return;
    }
    // Held ticks have returned above, so the average covers running frames only.
    s.record.fpsTotal += DebugOverlay_FrameRate();
    ++s.record.frameCount;
}

int32_t Debug_WaitWhilePaused() {
    DebugLinkState& s = Link();
    s.paused = true;
    for (;;) {
        Debug_PickInstance();
        s.lastTick = Timing_Now();
        Runner().processMessages();
        PollServer();
        // Tested before the pause flag because Debug_Step clears that flag too; the other way
        // round a step would be reported as a plain resume.
        if (Code().getStep().mode >= 0) return 1;
        // A server that is gone also ends the wait, as nobody could resume the game any more.
        if (!s.paused || !s.server) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPausedPollMs));
    }
}

// Uses the words saved earlier and never saves again, so planting twice does not lose an
// instruction.
void Debug_InsertBreakpoints() {
    for (const Breakpoint& b : Link().breakpoints) {
        uint8_t* word = b.used ? Code().codeWord(b.address) : nullptr;
        if (word) StoreWord(word, kBreakWord);
    }
    Link().wordsInCode = true;
}

void Debug_RemoveBreakpoints() {
    Breakpoint* slots = Link().breakpoints;
    for (int32_t i = kBreakpointSlots - 1; i >= 0; --i) {
        uint8_t* word = slots[i].used ? Code().codeWord(slots[i].address) : nullptr;
        if (word) StoreWord(word, slots[i].savedWord);
    }
    Link().wordsInCode = false;
}

// The thread is started only if none runs, so nested calls share one, and the first
// DebugLink_EndModal stops it.
void DebugLink_BeginModal() {
    if (!Link().server) return;
    g_Profiler.SetPaused(true);
    if (Link().poll) return;
    auto poll = std::make_unique<PollThread>();
    PollThread* self = poll.get();
    poll->thread = std::thread([self] { Debug_PollThread(self); });
    Link().poll = std::move(poll);
}

void DebugLink_EndModal() {
    if (!Link().server) return;
    g_Profiler.SetPaused(false);
    StopPollThread();
}

// The text must stay valid until this returns. Whether the wait ended by a step or a resume makes
// no difference here.
void Debug_ShowError(const char* text) {
    Link().pendingError = text;
    Debug_WaitWhilePaused();
    Link().pendingError = nullptr;
}

const char* Debug_PendingError() { return Link().pendingError; }

void ProcessDebugPacket(qxSocket* client, IBuffer* reply, const uint8_t* packet, int32_t length) {
    DebugLinkRecord& r = Link().record;
    // Recorded before any check, so refused requests count among the packets as well.
    ++r.packets;
    r.client = client;
    r.length = length;
    r.replyPosition = reply ? reply->m_cursor : -1;
    DebugRequest request(packet, length);
    if (!reply || !request.Ok()) {
        ++r.refused;
        dbg_printf("Debugger: a request of %d bytes refused\n", length);
        return;
    }
    const uint32_t command = request.Command();
    if (IsReadCommand(command)) {
        Debug_ReplyToReadRequest(client, reply, request, command);
        return;
    }
    // Of these only 2 and 15 send a reply; the others act without an answer.
    switch (command) {
    case 2: {
        // The dump shows the code as loaded: break words planted while a modal dialog's thread
        // serves the debugger come out for it.
        const bool planted = Link().wordsInCode;
        if (planted) Debug_RemoveBreakpoints();
        DebugReply out(reply);
        out.Header(2);
        Debug_SendGameStructure(out);
        Send(client, reply);
        if (planted) Debug_InsertBreakpoints();
        return;
    }
    case 3: Pause(); return;
    case 4: Run(); return;
    case 6: {
        const int32_t mode = request.S32();
        if (request.Ok()) Debug_Step(mode);
        return;
    }
    case 9: Debug_HandleBreakpointRequest(request); return;
    case 14: Runner().restart(); return;
    case 15: Debug_SendPickedInstance(client, reply); return;
    default: out_printf("ProcessDebugPacket called with unknown command %d\n", int32_t(command));
    }
}

// Counts every call, even with no socket open. Announcing then stays off until the link is reset
// and initialised again, since a further init returns early while the server exists.
void DebuggerDestroyIPSocket() {
    DebugLinkState& s = Link();
    ++s.record.announcementStops;
    if (s.pingSocket) {
        out_printf("DebuggerDestroyIPSocket %d\n", s.options.pingPort);
        s.pingSocket.reset();
    }
    s.pingEnabled = false;
}

void Debug_ClearAllBreakpoints() {
    ++Link().record.breakpointClears;
    for (Breakpoint& b : Link().breakpoints)
        if (b.used) FreeBreakpoint(b);
}

void Debug_SetPaused(bool paused) {
    if (paused) {
        Pause();
        return;
    }
    Run();
}

int32_t Debug_TakeAverageFrameRate() {
    DebugLinkRecord& r = Link().record;
    // Ticks of 59.5, 60 and 61 sum to 180.5 over 3 frames, which gives 60.17 and is cut to 60.
    const float total = r.fpsTotal;
    const int32_t frames = r.frameCount;
    r.fpsTotal = 0;
    r.frameCount = 0;
    if (frames <= 0) return 0;
    const float average = total / float(frames);
    // As a float the limit rounds up to 2147483648, so whatever passes the test fits an int32_t;
    // larger values and NaN fail it and give the maximum.
    return average < 2147483647.0f ? int32_t(average) : 2147483647;
}

void Debug_SetFramePacing(bool on) {
    Link().framePacing = on;
    Runner().pace(on);
}

bool Debug_FramePacing() { return Link().framePacing; }

bool Debug_IsPaused() { return Link().paused; }

// A frame-status request may have turned pacing off and the profiler on, so a debugger that leaves
// has both put back. Breakpoints and the pause are not touched here.
void Debug_LinkConnected(bool connected) {
    Debug_SetConnected(connected);
    out_printf(connected ? "Debugger connected\n" : "Debugger disconnected\n");
    if (connected) return;
    Debug_SetFramePacing(true);
    g_Profiler.SetEnabled(false);
}

const DebugLinkRecord& Debug_LinkRecord() { return Link().record; }

int32_t Debug_BreakpointCount() {
    int32_t n = 0;
    for (const Breakpoint& b : Link().breakpoints) n += b.used;
    return n;
}

void Debug_ResetLink() {
    // The thread goes first, as it polls the server destroyed below. Breakpoints follow while the
    // slots still hold the saved words; after the state is replaced nothing could restore the
    // code.
    StopPollThread();
    Debug_ClearAllBreakpoints();
    // The command line's wishes outlive a relaunch, which makes the server again.
    const DebugLinkOptions options = Link().options;
    Link().server.reset();
    // The connection went with the server: nothing is queued for a debugger that is not there.
    Debug_ResetConsole();
    // Resets the step, the pause and the counters in one go. The hook tables are separate statics
    // and so are left alone.
    Link() = DebugLinkState{};
    Link().options = options;
    DebugOverlay_ResetMarkers();
    DebugOverlay_ResetInput();
}
