#include "core/Script_Table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/Code_Memory.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Event_Context.h"
#include "core/Format_Number.h"
#include "core/MemoryManager.h"
#include "core/Object_Base.h"

namespace {
struct ScriptState {
    CScript** scripts = nullptr;  // `count` slots; null for an empty one
    char** names = nullptr;       // parallel to `scripts`
    int32_t count = 0;
    std::vector<int32_t> globalInit;
    ScriptArguments arguments;
};
ScriptState g_scripts;

void FreeTable() {
    for (int32_t k = 0; k < g_scripts.count; ++k) {
        delete g_scripts.scripts[k];
        MemoryManager_Free(g_scripts.names[k]);
    }
    MemoryManager_Free(g_scripts.scripts);
    MemoryManager_Free(g_scripts.names);
    g_scripts.scripts = nullptr;
    g_scripts.names = nullptr;
    g_scripts.count = 0;
}

}  // namespace

// ---- scripts ----

CScript::~CScript() {
    delete m_pCode;
    MemoryManager_Free(m_pText);
    MemoryManager_Free(m_pName);
}

void CScript::LoadFromChunk(const ScriptRecord& record) {
    MemoryManager_Free(m_pName);
    m_pName = Code_CopyText(record.name);
    delete m_pCode;
    m_pCode = nullptr;
    m_pCompiled = nullptr;
    MemoryManager_Free(m_pText);
    m_pText = nullptr;
    m_codeIndex = -1;
    if (Code_GameHasCode()) {
        m_codeIndex = record.codeIndex;
    } else {
        m_pText = Code_CopyText(record.text);
    }
}

bool CScript::PrepareCode() {
    if (Runner_IsCompiledMode()) {
        // Only a script routine can be called with arguments; an event's entry cannot bind.
        const CompiledFunctionEntry* entry = Code_CompiledEntry(m_codeIndex);
        if (!entry || !entry->script) return false;
        m_pCompiled = entry;
        return true;
    }
    if (!Code_ImageHasCode()) return false;
    delete m_pCode;
    m_pCode = new CCode(m_codeIndex, 0);
    return true;
}

// ---- the table ----

void Script_LoadRecords(std::span<const ScriptRecord> records) {
    FreeTable();
    const auto count = int32_t(records.size());
    if (count == 0) return;
    g_scripts.scripts = static_cast<CScript**>(MM_Alloc(uint32_t(size_t(count) * sizeof(CScript*)), true));
    g_scripts.names = static_cast<char**>(MM_Alloc(uint32_t(size_t(count) * sizeof(char*)), true));
    g_scripts.count = count;
    for (int32_t k = 0; k < count; ++k) {
        const ScriptRecord& record = records[size_t(k)];
        if (!record.present) continue;
        auto* script = new CScript;
        script->LoadFromChunk(record);
        g_scripts.scripts[k] = script;
        g_scripts.names[k] = Code_CopyText(record.name);
    }
}

void Script_SetGlobalInit(std::vector<int32_t> codeIndices) { g_scripts.globalInit = std::move(codeIndices); }

void Script_Free() {
    FreeTable();
    g_scripts = ScriptState{};
}

int32_t Script_Count() { return g_scripts.count; }

bool Script_Exists(int32_t index) { return Script_Get(index) != nullptr; }

const char* Script_GetName(int32_t index) {
    if (!Script_Exists(index)) return "<undefined>";
    return g_scripts.names[index] ? g_scripts.names[index] : "";
}

int32_t Script_Find(const char* name) {
    if (!name) return -1;
    for (int32_t k = g_scripts.count - 1; k >= 0; --k) {
        if (g_scripts.names[k] && std::strcmp(g_scripts.names[k], name) == 0) return k;
    }
    return -1;
}

CScript* Script_Get(int32_t index) {
    return index >= 0 && index < g_scripts.count ? g_scripts.scripts[index] : nullptr;
}

namespace {

// Code that runs while the game is prepared has the global object as self and other: its self
// variables are the global object's.
CInstance* GlobalSelf() { return reinterpret_cast<CInstance*>(GlobalVariableObject); }

// A script's top-level code: its bytecode starts its block of instructions.
bool IsTopLevelCode(const CScript& script) {
    const CCode* code = script.GetCode();
    return code && code->m_pBytecode && code->m_pBytecode->header[VMBUFFER_ENTRY_OFFSET] == 0;
}

// The global-initialisation code, then, with the object model on, each script's top-level code,
// once each. No event runs meanwhile: errors raised here say so.
void RunPreparationCode() {
    const EventContext event = g_EventContext;
    g_EventContext.type = EVENT_TYPE_NONE;
    for (int32_t index : g_scripts.globalInit) {
        CCode code(index, 0);
        ScopedValue scratch(ScriptValue::OfKind(VALUE_UNDEFINED));
        Code_Main_ExecuteChecked(GlobalSelf(), GlobalSelf(), &code, *scratch, 0);
    }
    for (int32_t k = 0; k < g_scripts.count && ObjectModel_IsOn(); ++k) {
        if (!g_scripts.scripts[k] || !IsTopLevelCode(*g_scripts.scripts[k])) continue;
        ScopedValue scratch(ScriptValue::OfKind(VALUE_UNDEFINED));
        Script_Perform(k, GlobalSelf(), GlobalSelf(), 0, *scratch, nullptr);
    }
    g_EventContext = event;
}

}  // namespace

bool Script_Prepare() {
    for (int32_t k = 0; k < g_scripts.count; ++k) {
        CScript* script = g_scripts.scripts[k];
        if (!script || script->PrepareCode()) continue;
        const ScriptString* last = Error_Last();
        const std::string text = std::string("COMPILATION ERROR in Script: ") + Script_GetName(k) + "\n" +
                                 (last && last->text ? last->text : "");
        Error_Show(text.c_str(), true);
        return false;
    }
    RunPreparationCode();
    return true;
}

// ---- calling ----

const ScriptArguments& Script_CurrentArguments() { return g_scripts.arguments; }
void Script_SetCurrentArguments(const ScriptArguments& arguments) {
    // Field by field: the interpreter builds the record just before each call, and one wide load
    // of it would wait for those stores to reach the cache instead of having them forwarded.
    g_scripts.arguments.values = arguments.values;
    g_scripts.arguments.count = arguments.count;
    g_scripts.arguments.slots = arguments.slots;
}

ScriptValue* Script_ArgumentSlotForWrite(int32_t slot) {
    const ScriptArguments& arguments = g_scripts.arguments;
    if (!arguments.values || slot < 0 || slot >= arguments.slots) {
        Runtime_Error("illegal access of argument, argument is not provided to script");
        return nullptr;
    }
    return &arguments.values[slot];
}

bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int32_t count, ScriptValue& result,
                    ScriptArguments* holder) {
    const ScriptArguments caller = g_scripts.arguments;
    CScript* script = Script_Get(index);
    if (!script) return false;
    CCode* code = script->m_pCode;
    if (code && code->m_pBytecode && code->m_pBytecode->size == 0) return true;

    // Only an error of this run may fail it.
    Runtime_Error_ClearFlag();
    ScriptArguments arguments;
    if (holder && holder->values) {
        arguments.values = holder->values;
        arguments.slots = holder->slots > holder->count ? holder->slots : holder->count;
    }
    arguments.count = count < 0 ? 0 : (count < arguments.slots ? count : arguments.slots);
    g_scripts.arguments = arguments;

    if (code && code->HasBytecode()) {
        Code_Main_ExecuteWithResult(self, other, code, result, 0);
    } else if (script->m_pCompiled) {
        auto** pointers = static_cast<ScriptValue**>(
            __builtin_alloca(size_t(arguments.count > 0 ? arguments.count : 1) * sizeof(ScriptValue*)));
        for (int32_t k = 0; k < arguments.count; ++k) pointers[k] = &arguments.values[k];
        script->m_pCompiled->script(self, other, result, arguments.count, pointers);
    }

    // Slots past the count may have been written by the script, so all of them are released.
    for (int32_t k = 0; k < arguments.slots; ++k) {
        arguments.values[k].FreePayload();
        arguments.values[k] = ScriptValue::OfKind(VALUE_UNDEFINED);
    }
    g_scripts.arguments = caller;
    // An error the run left captured fails the call, and its text says in which script it arose.
    if (!Runtime_Error_Flag()) return true;
    const std::string text = Format_Printf("In script %s:\n", Script_GetName(index)) + Runtime_Error_Text();
    const bool fatal = Runtime_Error_CapturedFatal();
    Runtime_Error_ClearFlag();
    Runtime_Error_CaptureReport(text.c_str(), fatal);
    return false;
}

bool Script_PerformCopies(int32_t index, CInstance* self, CInstance* other, const ScriptValue* values, int32_t count,
                          int32_t slots, ScriptValue& result) {
    count = std::clamp(count, 0, kScriptCopySlots);
    slots = std::clamp(slots, count, kScriptCopySlots);
    ScriptValue block[kScriptCopySlots];
    for (int32_t k = 0; k < kScriptCopySlots; ++k) {
        block[k] = ScriptValue::OfKind(VALUE_UNDEFINED);
        if (k < count) block[k].Assign(values[k]);
    }
    if (!Script_Exists(index)) {
        for (ScriptValue& value : block) value.FreePayload();  // nothing runs to consume them
        return false;
    }
    ScriptArguments holder{block, count, slots};
    if (!Script_Perform(index, self, other, count, result, &holder))
        Error_ReportRuntime(Runtime_Error_Text().c_str(), false);
    return true;
}
