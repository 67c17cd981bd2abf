#include "net/Debug_Watch.h"

#include <cstring>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"
#include "core/Variable_Names.h"
#include "net/Debug_ReadData.h"
#include "net/Debug_Values.h"
#include "net/Debug_Wire.h"

namespace {

DebugWatchHooks g_watchHooks;

// The low 28 bits of an operand word hold a variable id; the top 4 are flags of the reference.
constexpr uint32_t kVariableIdBits = 0x0FFFFFFFu;

uint32_t WordAt(const std::vector<uint8_t>& code, uint32_t offset) {
    uint32_t word;
    std::memcpy(&word, code.data() + offset, 4);
    return word;
}

void PutWord(std::vector<uint8_t>& code, uint32_t offset, uint32_t word) {
    std::memcpy(code.data() + offset, &word, 4);
}

// A whole word of the code starts at `offset`.
bool WordInside(const std::vector<uint8_t>& code, int64_t offset) {
    return offset >= 0 && offset % 4 == 0 && offset + 4 <= int64_t(code.size());
}

enum class Reference { Variable, Function };

// One {name, k, k offsets} record: the word after each offset receives the name's id. False when
// an offset leaves the code; the request's own reads stop at its end.
bool PatchReferences(DebugRequest& request, Reference kind, std::vector<uint8_t>& code) {
    const char* name = request.Text();
    const uint32_t k = request.U32();
    bool inside = true;
    int32_t id = -1;
    if (request.Ok() && kind == Reference::Variable) id = Code_Variable_FindOrAdd(name);
    if (request.Ok() && kind == Reference::Function && !Code_Function_Find(name, id)) id = -1;
    for (uint32_t i = 0; i < k && request.Ok(); ++i) {
        const uint32_t offset = request.U32();
        if (!request.Ok() || !WordInside(code, int64_t(offset) + 4)) {
            inside = false;
            continue;
        }
        const uint32_t word = kind == Reference::Function
                                  ? uint32_t(id)
                                  : (WordAt(code, offset + 4) & ~kVariableIdBits) | (uint32_t(id) & kVariableIdBits);
        PutWord(code, offset + 4, word);
    }
    return inside;
}

bool PatchAll(DebugRequest& request, Reference kind, std::vector<uint8_t>& code) {
    const uint32_t n = request.U32();
    bool inside = true;
    for (uint32_t i = 0; i < n && request.Ok(); ++i) inside = PatchReferences(request, kind, code) && inside;
    return inside;
}

// One watch of the request after its id, read whole; false when a patch offset lies outside its
// code.
bool ReadWatch(DebugRequest& request, DebugWatchCode& watch) {
    request.Text();  // the name: only the debugger shows it
    request.Bytes(watch.code, request.U32());
    bool inside = PatchAll(request, Reference::Variable, watch.code);
    inside = PatchAll(request, Reference::Function, watch.code) && inside;
    const uint32_t strings = request.U32();
    for (uint32_t i = 0; i < strings && request.Ok(); ++i) {
        const char* text = request.Text();
        if (text) watch.strings.emplace_back(text);
    }
    const uint32_t references = request.U32();
    for (uint32_t i = 0; i < references && request.Ok(); ++i) {
        const uint32_t offset = request.U32();
        if (!WordInside(watch.code, int64_t(offset) - 4) || !WordInside(watch.code, offset)) inside = false;
        else watch.stringOperands.push_back(offset);
    }
    return inside;
}

}  // namespace

void Debug_InstallWatchHooks(const DebugWatchHooks& hooks) { g_watchHooks = hooks; }

void Debug_CmdWatches(DebugReply& reply, DebugRequest& request) {
    const uint32_t n = request.U32();
    reply.U32(n);
    for (uint32_t i = 0; i < n && request.Ok(); ++i) {
        const uint32_t id = request.U32();
        DebugWatchCode watch;
        const bool inside = ReadWatch(request, watch);
        if (!request.Ok()) return;
        reply.U32(id);
        ScriptValue result = ScriptValue::OfKind(VALUE_UNSET);
        if (!inside || !g_watchHooks.evaluate || !g_watchHooks.evaluate(watch, result)) result.SetString(DEBUG_WATCH_FAILED);
        Debug_WriteValue(reply, result);
        result.FreePayload();
    }
}
