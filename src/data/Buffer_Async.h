// Asynchronous buffer saves and loads: buffer_save_async and buffer_load_async, alone or gathered
// into a named group, each group (or lone call) one request whose completion reaches the game as
// the asynchronous save/load event with {"id", "status", "error"} in async_load.
//
// The work runs on the main thread when the request list polls the request; saves copy their
// bytes at the call, loads fill their target then. A load target is held (its use count raised)
// from the call until the request is done, so the game cannot delete it in between.
//
// The request list takes requests through the submit hook (BufferAsync_SetSubmitter), which it
// installs when the runner is part of the program. Without it (this module's own tests), a
// request is worked at once, its id comes from a counter of this module, and no event is
// delivered. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Async_EventKind.h"
#include "data/Buffer_Core.h"

// One buffer_save_async or buffer_load_async call.
struct BufferAsyncEntry {
    std::string fileName;
    std::vector<uint8_t> data;  // saves: the bytes, copied at the call
    int32_t size = -1;          // loads: bytes to take from the file (negative: all)
    int32_t offset = 0;         // loads: where they go in the target
    int32_t bufferIndex = -1;   // loads: the target's index ...
    IBuffer* target = nullptr;  // ... and the buffer that was there at the call
};

// ASYNC_SAVE_LOAD_REQ_CONTEXT: one group (or lone call) of saves or of loads.
class BufferAsyncRequest {
public:
    BufferAsyncRequest(std::vector<BufferAsyncEntry> entries, std::string group, bool save, bool fromGroupEnd);
    ~BufferAsyncRequest();  // lets go of the load targets
    BufferAsyncRequest(const BufferAsyncRequest&) = delete;
    BufferAsyncRequest& operator=(const BufferAsyncRequest&) = delete;

    // The poll callback: does every save or load once; a file that cannot be written or found
    // sets the status to 0. Complete afterwards.
    void Work();
    // The result callback: a new ds map {"id": id, "status": 1 or 0, "error": 0} in `mapIndex`;
    // returns the event subtype.
    int32_t Result(int32_t id, int32_t& mapIndex) const;

    bool IsComplete() const { return m_complete; }
    int32_t Status() const { return m_status; }
    bool IsSave() const { return m_save; }
    // Made by buffer_async_group_end rather than by a lone call.
    bool IsFromGroupEnd() const { return m_fromGroupEnd; }
    const std::string& Group() const { return m_group; }
    const std::vector<BufferAsyncEntry>& Entries() const { return m_entries; }

private:
    void Save();
    void Load();

    std::vector<BufferAsyncEntry> m_entries;  // in call order
    std::string m_group;
    bool m_save;
    int32_t m_status = 1;
    int32_t m_error = 0;
    bool m_fromGroupEnd;
    bool m_complete = false;
};

// Takes a new request onto the request list and returns its id.
using BufferAsyncSubmit = int32_t (*)(std::unique_ptr<BufferAsyncRequest> request);
// Null restores the stand-in behaviour (worked at once, no event). Returns the hook it replaces.
BufferAsyncSubmit BufferAsync_SetSubmitter(BufferAsyncSubmit submit);

// The builtins' work; errors that the game must not go past are raised through Runtime_Error.
// buffer_async_group_begin: opens a group (one at a time; no blanks, tabs, line ends or slashes).
void BufferAsync_GroupBegin(const char* name);
// buffer_save_async: the request id outside a group, -1 inside one or after an error.
int32_t BufferAsync_Save(int32_t buffer, const char* fileName, int32_t offset, int32_t size);
// buffer_load_async: likewise.
int32_t BufferAsync_Load(int32_t buffer, const char* fileName, int32_t offset, int32_t size);
// buffer_async_group_end: the group's request id, or -1.
int32_t BufferAsync_GroupEnd();
// buffer_async_group_option with a text, real or bool value read by the caller as the option
// asks: 1 for the stored display options, 0 otherwise.
enum BufferAsyncOptionKind : int32_t { eAsyncOption_Text, eAsyncOption_Bool, eAsyncOption_Int, eAsyncOption_Unknown };
BufferAsyncOptionKind BufferAsync_OptionKind(const char* option);
int32_t BufferAsync_GroupOption(const char* option, const char* text, int32_t number);

// The stored group options (they change nothing else here).
struct BufferAsyncOptions {
    std::string subtitle;
    std::string slotTitle;
    bool showDialog = false;
    int32_t savePadIndex = 0;
    int32_t saveSlotSize = 0;
};
const BufferAsyncOptions& BufferAsync_Options();

// Closes the group, drops pending entries (letting go of their targets) and the options.
void BufferAsync_Reset();
