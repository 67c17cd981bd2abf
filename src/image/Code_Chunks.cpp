#include "image/Code_Chunks.h"

#include <cstdio>

#include "core/Code_Builtins.h"
#include "core/Code_LinkInfo.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "core/Variable_Names.h"
#include "image/Image_Reader.h"

namespace {

class NoNames : public CodeNameResolver {
public:
    void AllocVariableTables(int32_t, int32_t) override {}
    int32_t DefineVariable(const char*, int32_t, int32_t) override { return -1; }
    int32_t FindOrAddVariable(const char*) override { return -1; }
    int32_t FindFunction(const char*) override { return -1; }
    void LoadLocalScopes(ImageReader) override {}
};

NoNames g_noNames;
CodeNameResolver* g_resolver = &g_noNames;
CodeChunkState g_state;

// Old opcode (low 5 bits) -> current opcode.
constexpr uint8_t kOpcodeRemap[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                      20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
constexpr uint8_t kOpcodeCompare = 21;
constexpr uint8_t kOpcodeHasOperand = 0x40;

// Bytes of the extra operand that follows an instruction word, by its operand type.
uint32_t ExtraOperandBytes(uint32_t word) {
    switch ((word >> 16) & 0xF) {
    case 0:
    case 3: return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6: return 4;
    default: return 0;
    }
}

// How a chain's words hold the distance to the next reference, and what the id replaces.
struct ChainKind {
    const char* what;        // "variable" or "function"
    uint32_t distanceBits;   // sign-extended distance in the word's low bits
    uint32_t idMask;         // the bits of the word that take the id
};
constexpr ChainKind kVariableChainNew{"variable", 28, 0x0FFFFFFF};
constexpr ChainKind kVariableChainOld{"variable", 29, 0x0FFFFFFF};
constexpr ChainKind kFunctionChain{"function", 32, 0xFFFFFFFF};

int64_t SignExtend(uint32_t word, uint32_t bits) {
    if (bits == 32) return int32_t(word);
    const uint32_t value = word & ((1u << bits) - 1);
    return (value & (1u << (bits - 1))) ? int64_t(value) - (int64_t(1) << bits) : int64_t(value);
}

// Each reference rewrites one instruction word, so a sound chunk never patches more references
// than the image has words; a chain that claims more is damaged (or loops) and stops the load.
class Patcher {
public:
    explicit Patcher(const ImageReader& body) : image_(body.Whole()), budget_(body.ImageSize() / 4) {}

    void Chain(const char* name, uint32_t first, uint32_t count, int32_t id, const ChainKind& kind) {
        int64_t ref = first;
        for (uint32_t i = 0; i < count && image_.Ok(); ++i) {
            if (budget_ == 0) {
                image_.Fail(Format_Printf("%s %s: more references than the image has words", kind.what, Printable(name)));
                return;
            }
            --budget_;
            // The word lies 4 bytes past the reference: ref + 8 must not pass the image's end.
            if (ref < 0 || ref + 8 > int64_t(image_.ImageSize())) {
                image_.Fail(Format_Printf("%s %s: reference at offset %lld lies outside the image", kind.what, Printable(name),
                                          (long long)ref));
                return;
            }
            const uint32_t at = uint32_t(ref) + 4;
            const uint32_t word = image_.U32At(at);
            image_.PutU32At(at, (word & ~kind.idMask) | (uint32_t(id) & kind.idMask));
            ref += SignExtend(word, kind.distanceBits);
        }
    }

private:
    static const char* Printable(const char* name) { return name ? name : ""; }

    ImageReader image_;
    uint64_t budget_;
};

// A fatal load error; the start-up that ran the pass ends the game once the pass is over. The first
// is shown as the fatal error, the rest go to the console so that every bad name is listed.
void ReportLoadError(const char* text) {
    char line[1024];
    std::snprintf(line, sizeof line, "Error on load\n%s\n", text);
    if (g_state.unresolvedName) out_printf("%s", line);
    else Error_Show(line, true);
    g_state.unresolvedName = true;
}

void ReportUnresolved(const char* what, const char* name) {
    char text[1024];
    std::snprintf(text, sizeof text, "Unable to find %s %s", what, name ? name : "");
    ReportLoadError(text);
}

const char* NameText(const char* name) { return name ? name : ""; }

void LinkVariable(ImageReader& body, Patcher& patcher, bool newFormat) {
    const char* name = body.String();
    int32_t id;
    if (newFormat) {
        const int32_t scope = body.I32();
        const int32_t slot = body.I32();
        id = g_resolver->DefineVariable(NameText(name), slot == -6 ? -6 : scope, slot);
    } else {
        id = g_resolver->FindOrAddVariable(NameText(name));
    }
    const uint32_t count = body.U32();
    const uint32_t first = body.U32();
    if (!body.Ok()) return;
    if (id < 0) ReportUnresolved("variable", name);
    patcher.Chain(name, first, count, id, newFormat ? kVariableChainNew : kVariableChainOld);
}

void LinkFunction(ImageReader& body, Patcher& patcher) {
    const char* name = body.String();
    const uint32_t count = body.U32();
    const uint32_t first = body.U32();
    if (!body.Ok()) return;
    const int32_t id = g_resolver->FindFunction(NameText(name));
    if (id < 0) ReportUnresolved("function", name);
    patcher.Chain(name, first, count, id, kFunctionChain);
}

constexpr uint32_t kVariableEntryNew = 20;
constexpr uint32_t kReferenceEntry = 12;  // old variables and every function
constexpr uint32_t kLocalRecord = 8;      // one local name in the "FUNC" chunk's local tables

}  // namespace

void Code_SetNameResolver(CodeNameResolver* resolver) { g_resolver = resolver ? resolver : &g_noNames; }

CodeNameResolver& Code_NameResolver() { return *g_resolver; }

const CodeChunkState& CodeChunks() { return g_state; }

void Code_Chunks_Reset() { g_state = CodeChunkState{}; }

void Code_ResolveLinkNames(const GameCodeLinkInfo& link) {
    int32_t ownNames = 0;
    for (SymbolRef* const* ref = link.variableRefs; ref && *ref; ++ref) {
        const char* name = NameText((*ref)->name);
        (*ref)->id = g_resolver->FindOrAddVariable(name);
        if ((*ref)->id < 0) ReportUnresolved("variable", name);
        else if ((*ref)->id >= VARIABLE_ID_USER) ++ownNames;
    }
    if (link.variableRefs && link.instanceVariableCount > 0 && ownNames != link.instanceVariableCount)
        ReportLoadError(Format_Printf("The compiled code names %d variables of its own, but its instances have %d slots: "
                                      "a builtin variable it uses is missing",
                                      ownNames, link.instanceVariableCount)
                            .c_str());
    for (SymbolRef* const* ref = link.builtinRefs; ref && *ref; ++ref) {
        const char* name = NameText((*ref)->name);
        (*ref)->id = g_resolver->FindFunction(name);
        if ((*ref)->id < 0) {
            ReportUnresolved("function", name);
        } else if ((*ref)->id >= FUNCTION_ID_SCRIPT) {
            // The call gate indexes the builtin table: a script or extension of the name would be
            // called as a builtin far past its end.
            ReportLoadError(Format_Printf("The compiled code calls %s as a builtin, but a script or an extension "
                                          "function has that name",
                                          name)
                                .c_str());
            (*ref)->id = FUNCTION_ID_NONE;
        }
    }
}

CodeEntry Code_ReadEntry(ImageReader image, uint32_t offset, bool newFormat) {
    CodeEntry entry;
    ImageReader header = image.View(offset, newFormat ? 20 : 8, "code entry");
    entry.name = header.String();
    entry.length = header.U32();
    if (newFormat) {
        entry.localsWord = header.U32();
        const uint32_t field = header.Position();  // the offset counts from its own field
        const int64_t start = int64_t(field) + header.I32();
        entry.blockOffset = header.U32();
        if (start < 0 || start > int64_t(UINT32_MAX)) {
            image.Fail(Format_Printf("code entry at %u: its instructions lie outside the image", offset));
            return entry;
        }
        entry.instructions = uint32_t(start);
    } else {
        entry.instructions = header.Position();
    }
    image.View(entry.instructions, entry.length, "code entry instructions");
    return entry;
}

void VARI_Load(ImageReader body, bool newFormat) {
    g_state.globalCount = g_state.instanceCount = g_state.localCount = 0;
    g_state.variablesRead = true;
    if (newFormat) {
        const int32_t globals = body.I32();
        const int32_t instances = body.I32();
        const int32_t locals = body.I32();
        // Each count sizes a table or every object made later, so it is held to what the image
        // can name: a global or instance variable takes a 20-byte entry, a local an 8-byte record
        // of the "FUNC" chunk's local tables. A count beyond that (or below 0) is damage.
        const ImageReader image = body.Whole();
        if (!image.Fits(uint32_t(globals), kVariableEntryNew, "global variables") ||
            !image.Fits(uint32_t(instances), kVariableEntryNew, "instance variables") ||
            !image.Fits(uint32_t(locals), kLocalRecord, "local variables"))
            return;
        g_state.globalCount = globals;
        g_state.instanceCount = instances == 0 ? 2 : instances;
        g_state.localCount = locals;
        g_resolver->AllocVariableTables(g_state.globalCount, g_state.instanceCount);
        dbg_printf("got %d global variables\n", g_state.globalCount);
        dbg_printf("got %d instance variables\n", g_state.instanceCount);
        dbg_printf("got %d local variables\n", g_state.localCount);
    }
    Patcher patcher(body);
    const uint32_t entrySize = newFormat ? kVariableEntryNew : kReferenceEntry;
    while (body.Ok() && body.Remaining() >= entrySize) LinkVariable(body, patcher, newFormat);
}

void Code_FixupChunk(ImageReader body, bool newFormat) {
    const uint32_t count = body.U32();
    if (!body.Fits(count, 4, "code entries")) return;
    for (uint32_t i = 0; i < count && body.Ok(); ++i) {
        const CodeEntry entry = Code_ReadEntry(body.Whole(), body.U32(), newFormat);
        if (!newFormat && body.Ok()) Code_RemapOldInstructions(body.Whole().View(entry.instructions, entry.length, "code"));
    }
}

void Code_LinkFunctions(ImageReader body, bool newFormat) {
    Patcher patcher(body);
    if (!newFormat) {
        while (body.Ok() && body.Remaining() >= kReferenceEntry) LinkFunction(body, patcher);
        return;
    }
    const uint32_t count = body.U32();
    if (!body.Fits(count, kReferenceEntry, "functions")) return;
    for (uint32_t i = 0; i < count && body.Ok(); ++i) LinkFunction(body, patcher);
    if (body.Ok()) g_resolver->LoadLocalScopes(body.Rest());
}

void Code_RemapOldInstructions(ImageReader instructions) {
    while (instructions.Ok() && instructions.Remaining() >= 4) {
        const uint32_t at = instructions.Position();
        const uint32_t word = instructions.U32();
        const uint8_t opcode = uint8_t(word >> 24);
        const uint8_t remapped = kOpcodeRemap[opcode & 0x1F];
        uint32_t rewritten = (word & 0xE0FFFFFF) | uint32_t(remapped) << 24;
        // The six old comparison opcodes become one, their kind (1 to 6) in bits 8-15.
        if (remapped == kOpcodeCompare) rewritten = (rewritten & ~0xFF00u) | uint32_t(uint8_t(opcode - 16)) << 8;
        instructions.PutU32At(at, rewritten);
        if (!(opcode & kOpcodeHasOperand)) continue;
        const uint32_t operand = ExtraOperandBytes(word);
        if (operand > instructions.Remaining()) return;
        instructions.Skip(operand);
    }
}
