// The code chunks of bytecode games: "CODE" (code entries), "VARI" and "FUNC" (every variable and
// function name with the chain of instruction words that refer to it). Loading rewrites those
// words in place so that each holds the runtime's id for its name.
// Two generations of format: the old one up to bytecode version 14, the new one from 15.
#pragma once
#include <cstdint>

class ImageReader;
struct GameCodeLinkInfo;

// How names become ids. The variable tables and the builtin registry fill this in when they land;
// until one is set, no name resolves.
class CodeNameResolver {
public:
    virtual ~CodeNameResolver() = default;
    // Sizes the global-name and instance-name tables (new format).
    virtual void AllocVariableTables(int32_t globalCount, int32_t instanceCount) = 0;
    // A declared variable (new format): scope -6 asks for a builtin variable's id, -5 declares a
    // global slot and -1 an instance slot. Negative when it cannot be resolved.
    virtual int32_t DefineVariable(const char* name, int32_t scope, int32_t slot) = 0;
    // A builtin variable's id, else the name's global id (added when new). Negative when none.
    virtual int32_t FindOrAddVariable(const char* name) = 0;
    // A builtin's index, a script's id (from 100000) or an extension function's (from 500000);
    // negative when the name is unknown.
    virtual int32_t FindFunction(const char* name) = 0;
    // The local-variable tables behind a new-format "FUNC" chunk's entries.
    virtual void LoadLocalScopes(ImageReader tables) = 0;
};

// The resolver the chunks use; null puts back the one that resolves nothing.
void Code_SetNameResolver(CodeNameResolver* resolver);
CodeNameResolver& Code_NameResolver();

struct CodeChunkState {
    // Counts declared by a new-format "VARI" chunk; 0 after an old-format one.
    int32_t globalCount = 0;
    int32_t instanceCount = 0;
    int32_t localCount = 0;
    bool variablesRead = false;
    // A name that did not resolve was reported; the load has failed.
    bool unresolvedName = false;
};
const CodeChunkState& CodeChunks();
void Code_Chunks_Reset();

// One entry of the "CODE" chunk, checked: its instructions lie inside the image.
struct CodeEntry {
    const char* name = nullptr;  // null: no text
    uint32_t length = 0;         // bytes of instructions
    uint32_t instructions = 0;   // image offset of the first instruction
    uint32_t localsWord = 0;     // new format: the word the code objects read; 0 in the old
    uint32_t blockOffset = 0;    // new format: offset inside a shared instruction block
};
// Reads the entry at image offset `offset`; a damaged entry records a fault on `image`.
CodeEntry Code_ReadEntry(ImageReader image, uint32_t offset, bool newFormat);

// The compiled game's names (its link record's two tables), after the second pass: each variable
// name takes Code_Variable_FindOrAdd's id and each builtin name its index in the builtin registry.
// A name that does not resolve prints "Error on load\nUnable to find variable %s\n" (or
// "function") and fails the load, its id -1. So does, in a record that names variables and gives
// the instances' slot count, a builtin variable the runtime lacks: it would become a variable of the
// game's own, and its own names would then outnumber those slots.
void Code_ResolveLinkNames(const GameCodeLinkInfo& link);

// "VARI" (first pass): declares or finds every variable and writes its id into its references.
// An unresolved name is a fatal error, "Error on load\nUnable to find variable %s\n" shown through
// the error report, and fails the load; patching goes on with the negative id. A reference outside the image records a fault.
void VARI_Load(ImageReader body, bool newFormat);
// "CODE" (second pass): checks every entry; in the old format remaps each entry's opcodes.
void Code_FixupChunk(ImageReader body, bool newFormat);
// "FUNC" (second pass): writes each function's id into its call sites, as VARI_Load does; the new
// format's local-variable tables go to the resolver.
void Code_LinkFunctions(ImageReader body, bool newFormat);
// Rewrites old-format opcodes to the current numbering, stepping over extra operands.
void Code_RemapOldInstructions(ImageReader instructions);
