// Builders of the code chunks: "CODE" (code entries with their instructions), "VARI" and "FUNC"
// (names with the chain of instruction words that refer to them), and the scripts and
// global-initialisation code that name code entries, "SCPT" and "GLOB". The instructions are
// given as bytes; the old format is bytecode version 14 and before, the new one 15 and later.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/Writer_Image.h"

namespace qxwriter {

// A label for the byte `at` of an entry's instructions, for chains that point there.
struct CodeMark {
    uint32_t at;
    Label label;
};

struct CodeEntryInfo {
    std::string name;
    std::vector<uint8_t> instructions;
    uint32_t localsWord = 0;   // new format
    uint32_t blockOffset = 0;  // new format
    std::vector<CodeMark> marks;
};
// New format: the entries, then each entry's instructions behind them, reached by the entry's
// offset relative to its own field; old format: each entry holds its instructions.
ChunkBody& AddCodeChunk(ImageWriter& image, const std::vector<CodeEntryInfo>& entries, bool newFormat);

// A name and its chain of references. A reference's word lies 4 bytes past the point it names.
struct ReferenceInfo {
    std::string name;
    uint32_t count = 0;
    std::optional<Label> first;  // none: offset 0
    int32_t scope = -1;          // variables in the new format
    int32_t slot = 0;            // variables in the new format; -6 for a builtin variable
};

struct VariableCounts {
    int32_t globals = 0;
    int32_t instances = 0;
    int32_t locals = 0;
};
ChunkBody& AddVariableChunk(ImageWriter& image, const std::vector<ReferenceInfo>& variables, bool newFormat,
                            VariableCounts counts = {});

// The local-variable names of one code unit, behind a new-format "FUNC" chunk's entries.
struct LocalsInfo {
    std::string codeName;
    std::vector<std::string> names;
};
ChunkBody& AddFunctionChunk(ImageWriter& image, const std::vector<ReferenceInfo>& functions, bool newFormat,
                            const std::vector<LocalsInfo>& locals = {});

// One "SCPT" slot: a script's name and its code index, or, in a game without code, its source
// text. An absent slot is written as the record offset 0.
struct ScriptInfo {
    std::string name;
    uint32_t codeIndex = 0;
    std::optional<std::string> text{};  // set: the second word refers to the text
};
ChunkBody& AddScriptChunk(ImageWriter& image, const std::vector<std::optional<ScriptInfo>>& scripts);
// The code indices of the global-initialisation code.
ChunkBody& AddGlobalInitChunk(ImageWriter& image, const std::vector<uint32_t>& codeIndices);

enum class ChainKind { VariableNew, VariableOld, Function };
// Writes a chain into one instruction stream: the word 4 bytes past each position gets the
// distance to the next position (the last one 0) in the bits the kind gives it (the low 28 bits
// of a new-format variable word, 29 of an old one, a function word whole); other bits stay.
void LinkReferenceChain(std::vector<uint8_t>& instructions, const std::vector<uint32_t>& positions, ChainKind kind);

}  // namespace qxwriter
