// The record through which a compiled game hands the runner its data image and its code tables.
// A native struct: its pointers are pointer-sized, so it is never laid over image bytes.
#pragma once
#include <cstdint>

struct StackTraceFrame;
struct CompiledFunctionEntry;

// A name the compiled code uses; the runner writes its id once, after the second chunk pass.
struct SymbolRef {
    const char* name;
    int32_t id;
};

struct GameCodeLinkInfo {
    const uint8_t* image;               // the embedded data image, or null: read the game file
    uint32_t imageSize;
    int32_t globalVariableCount;        // used when above 0
    int32_t instanceVariableCount;      // used when above 0
    int32_t functionCount;              // number of compiled code entries
    SymbolRef* const* variableRefs;     // null-terminated; ids from the variable names
    SymbolRef* const* builtinRefs;      // null-terminated; ids from the function registry
    const CompiledFunctionEntry* functions;  // the routine of code index i is entry i
    StackTraceFrame** chainHead;        // the compiled code's stack-trace chain
};
