/*
 * Decides how a game's code runs and holds the objects that stand for it. The link record, the
 * image's code count and the interpreter must be set first, because a code object binds itself in
 * its constructor and is not bound again here. Code_Main_AddCode then fills the table, and
 * Code_Main_Execute runs a constant, a compiled routine or bytecode, whichever the object holds.
 * The table owns its objects, while the linked list also threads through objects owned elsewhere.
 */
#include "core/Code_Support.h"

#include <vector>

#include "core/Code_LinkInfo.h"
#include "core/Error_Runtime.h"
#include "core/MemoryManager.h"
#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"

namespace {
// `table` has room for `capacity` slots, of which the first `count` are used and may be null. The
// list is linked through the objects themselves and needs no memory of its own.
struct CodeState {
    const GameCodeLinkInfo* link = nullptr;
    bool imageHasCode = false;
    int32_t imageCodeCount = 0;
    CodeInterpreter interpreter{};

    CCode** table = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    CCode* listHead = nullptr;
    int32_t listCount = 0;
};
CodeState g_code;

// Expects an object that is in no list: its own m_pPrev is not written and must already be null,
// since that marks the head.
void LinkIntoList(CCode* code) {
    code->m_pNext = g_code.listHead;
    if (g_code.listHead) g_code.listHead->m_pPrev = code;
    g_code.listHead = code;
    ++g_code.listCount;
}

void UnlinkFromList(CCode* code) {
    if (code->m_pPrev) {
        code->m_pPrev->m_pNext = code->m_pNext;
    } else {
        g_code.listHead = code->m_pNext;
    }
    if (code->m_pNext) code->m_pNext->m_pPrev = code->m_pPrev;
    code->m_pNext = code->m_pPrev = nullptr;
    --g_code.listCount;
}

// The profiler's report names code regions after the listed code objects.
std::vector<ProfilerCodeName> CodeNames() {
    std::vector<ProfilerCodeName> names;
    for (const CCode* code = g_code.listHead; code; code = code->m_pNext) names.push_back({code->m_index, code->m_pName});
    return names;
}

// Grows by half; a table without capacity starts at the game's code count.
bool EnsureCapacity() {
    if (g_code.count + 1 <= g_code.capacity) return true;
    // A capacity of 10 gives 31 / 2 = 15, and 1 gives 2. Only 0 stays 0 and takes the game's code
    // count; if that is 0 as well, the check below refuses to grow.
    int32_t capacity = (g_code.capacity * 3 + 1) / 2;
    if (capacity == 0) capacity = Code_GameCodeCount();
    if (capacity <= g_code.count) return false;
    g_code.table = static_cast<CCode**>(MM_Realloc(g_code.table, uint32_t(size_t(capacity) * sizeof(CCode*))));
    g_code.capacity = capacity;
    return true;
}
}  // namespace

void Code_SetInterpreter(const CodeInterpreter& interpreter) { g_code.interpreter = interpreter; }

void Code_SetLinkInfo(const GameCodeLinkInfo* link) {
    g_code.link = link;
    Profiler_SetCodeNameSource(CodeNames);
}
const GameCodeLinkInfo* Code_LinkInfo() { return g_code.link; }
bool Runner_IsCompiledMode() { return g_code.link && g_code.link->functions; }

const CompiledFunctionEntry* Code_CompiledEntry(int32_t index) {
    const GameCodeLinkInfo* link = g_code.link;
    if (!link || !link->functions || index < 0 || index >= link->functionCount) return nullptr;
    return &link->functions[index];
}

StackTraceFrame* Code_StackTraceHead() {
    return g_code.link && g_code.link->chainHead ? *g_code.link->chainHead : nullptr;
}

void Code_SetImageCode(bool present, int32_t count) {
    g_code.imageHasCode = present;
    g_code.imageCodeCount = present && count > 0 ? count : 0;
    Profiler_SetCodeNameSource(CodeNames);
}
bool Code_ImageHasCode() { return g_code.imageHasCode; }
bool Code_GameHasCode() { return Runner_IsCompiledMode() || g_code.imageHasCode; }

int32_t Code_GameCodeCount() {
    if (g_code.imageHasCode) return g_code.imageCodeCount;
    return g_code.link && g_code.link->functionCount > 0 ? g_code.link->functionCount : 0;
}

CCode::CCode(int32_t index, int32_t kindFlag) : m_kind(kindFlag == 1 ? 2 : 1), m_index(index) {
    // Compiled code takes precedence: with a function table the image's bytecode is not bound,
    // even for an index outside that table.
    if (Runner_IsCompiledMode()) {
        m_pCompiled = Code_CompiledEntry(index);
        if (m_pCompiled) m_pName = m_pCompiled->name;
    } else if (g_code.imageHasCode && index >= 0 && index < g_code.imageCodeCount && g_code.interpreter.bind) {
        g_code.interpreter.bind(*this);
    }
    if (index >= 0) LinkIntoList(this);
}

CCode::~CCode() {
    // The same test as in the constructor, so m_index must keep its sign for the object's whole
    // life.
    if (m_index >= 0) UnlinkFromList(this);
    m_constant.FreePayload();
}

int32_t Code_Main_AddCode(int32_t index, int32_t kindFlag) {
    if (!EnsureCapacity()) return 0;
    CCode* code = Code_GameHasCode() && index != -1 ? new CCode(index, kindFlag) : nullptr;
    // A null object still takes a slot, so positions advance by one for each call that gets this
    // far.
    g_code.table[g_code.count] = code;
    return g_code.count++;
}

CCode* Code_Main_GetCode(int32_t position) {
    return position >= 0 && position < g_code.count ? g_code.table[position] : nullptr;
}
int32_t Code_Main_Count() { return g_code.count; }
CCode* Code_ListHead() { return g_code.listHead; }
int32_t Code_ListCount() { return g_code.listCount; }

bool Code_Main_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue& result, int32_t argument) {
    if (!g_Options.codeExecution || !code) return true;
    Runtime_Error_ClearFlag();
    // Tested first because the constant kind, 3, would also pass the test for kinds above 0.
    if (code->m_kind == CODE_KIND_CONSTANT) {
        result.Assign(code->m_constant);
    } else if (code->m_kind > 0) {
        if (const CompiledFunctionEntry* entry = code->m_pCompiled) {
            // A script's code unit run as code: no arguments, its value into the result.
            if (entry->event) {
                // An event routine has no result parameter, so `result` stays as the caller passed
                // it.
                entry->event(self, other);
            } else if (entry->script) {
                entry->script(self, other, result, 0, nullptr);
            }
        } else if (code->m_pBytecode && code->m_pBytecode->size != 0 && g_code.interpreter.run) {
            ProfileRegion region(PROFILE_KIND_CODE, uint32_t(code->m_index));
            g_code.interpreter.run(*code, self, other, result, argument);
        }
    }
    return true;
}

bool Code_Main_ExecuteChecked(CInstance* self, CInstance* other, CCode* code, ScriptValue& result, int32_t argument) {
    return Code_Main_Execute(self, other, code, result, argument);
}

bool Code_Main_ExecuteWithResult(CInstance* self, CInstance* other, CCode* code, ScriptValue& result,
                                 int32_t argument) {
    return Code_Main_Execute(self, other, code, result, argument);
}

void Code_ResetState() {
    // A listed object's destructor unlinks it through g_code, so the deletions come before the
    // state is cleared, and the head and count are read only afterwards.
    for (int32_t k = 0; k < g_code.count; ++k) delete g_code.table[k];
    MemoryManager_Free(g_code.table);
    // Code objects owned elsewhere (scripts, events) stay listed until their owners delete them.
    CCode* listHead = g_code.listHead;
    const int32_t listCount = g_code.listCount;
    g_code = CodeState{};
    g_code.listHead = listHead;
    g_code.listCount = listCount;
}
