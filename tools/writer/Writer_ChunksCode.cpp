/*
 * Writes the chunks that hold bytecode and the names, scripts and start-up code that refer to it,
 * in an old and a new format. Labels tie them together: a CodeMark inside an entry's instructions
 * places a label, and a ReferenceInfo with the same label stores its image offset.
 * LinkReferenceChain works on the raw instruction bytes and must run before they are passed to
 * AddCodeChunk, which copies them into the body.
 */
#include "writer/Writer_ChunksCode.h"

#include <algorithm>
#include <span>
#include <string>

namespace qxwriter {

namespace {

// The instructions with their marks placed between the bytes.
void Instructions(ChunkBody& body, const CodeEntryInfo& entry) {
    // Sorted in a copy because a label can be marked only at the current end of the body, so marks
    // must be met in ascending order. With 8 bytes and marks at 8 and 4, bytes 0 to 3 are written,
    // then a mark, bytes 4 to 7 and the other mark.
    std::vector<CodeMark> marks = entry.marks;
    std::sort(marks.begin(), marks.end(), [](const CodeMark& a, const CodeMark& b) { return a.at < b.at; });
    std::span<const uint8_t> bytes(entry.instructions);
    uint32_t written = 0;
    for (const CodeMark& mark : marks) {
        // A mark equal to the size is allowed and names the byte just past the instructions.
        if (mark.at > bytes.size()) throw WriterError("a mark lies past the instructions of \"" + entry.name + "\"");
        body.Bytes(bytes.subspan(written, mark.at - written));
        written = mark.at;
        body.Mark(mark.label);
    }
    body.Bytes(bytes.subspan(written));
}

void Reference(ChunkBody& body, const ReferenceInfo& r) {
    body.StringRef(r.name);
    body.U32(r.count);
    if (r.first) body.Ref(*r.first);
    else body.U32(0);
}

// Both word helpers use at(), so a word that does not fit in the bytes throws std::out_of_range.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word) {
    for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = uint8_t(word >> (8 * i));
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i) word |= uint32_t(bytes.at(at + i)) << (8 * i);
    return word;
}

}  // namespace

ChunkBody& AddCodeChunk(ImageWriter& image, const std::vector<CodeEntryInfo>& entries, bool newFormat) {
    ChunkBody& body = image.AddChunk("CODE");
    std::vector<Label> labels;
    body.U32(uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        labels.push_back(image.NewLabel());
        body.Ref(labels.back());
    }
    if (!newFormat) {
        for (size_t i = 0; i < entries.size(); ++i) {
            body.Mark(labels[i]);
            body.StringRef(entries[i].name);
            body.U32(uint32_t(entries[i].instructions.size()));
            Instructions(body, entries[i]);
        }
        return body;
    }
    // Positions inside the body, which has no alignment, so relative offsets are known now.
    constexpr int64_t kEntrySize = 20, kRelativeField = 12;
    const int64_t firstEntry = 4 + 4 * int64_t(entries.size());
    int64_t instructionsAt = firstEntry + kEntrySize * int64_t(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const int64_t field = firstEntry + kEntrySize * int64_t(i) + kRelativeField;
        body.Mark(labels[i]);
        body.StringRef(entries[i].name);
        body.U32(uint32_t(entries[i].instructions.size()));
        body.U32(entries[i].localsWord);
        // Counted from this field and not from the entry's start. With two entries the first is at
        // 12 and the instructions begin at 52: the field at 24 stores 28. If that code is 8 bytes
        // long, the second field at 44 stores 60 - 44 = 16.
        body.I32(int32_t(instructionsAt - field));
        body.U32(entries[i].blockOffset);
        instructionsAt += int64_t(entries[i].instructions.size());
    }
    // Must keep the order of the entries, because the offsets above were summed in that order.
    for (const CodeEntryInfo& entry : entries) Instructions(body, entry);
    return body;
}

// Neither format stores the number of entries, so it has to follow from the chunk's size: 20 bytes
// each behind three count words in the new format, 12 bytes each in the old.
ChunkBody& AddVariableChunk(ImageWriter& image, const std::vector<ReferenceInfo>& variables, bool newFormat,
                            VariableCounts counts) {
    ChunkBody& body = image.AddChunk("VARI");
    if (newFormat) {
        body.I32(counts.globals);
        body.I32(counts.instances);
        body.I32(counts.locals);
    }
    for (const ReferenceInfo& v : variables) {
        if (!newFormat) {
            Reference(body, v);
            continue;
        }
        body.StringRef(v.name);
        body.I32(v.scope);
        body.I32(v.slot);
        body.U32(v.count);
        if (v.first) body.Ref(*v.first);
        else body.U32(0);
    }
    return body;
}

ChunkBody& AddFunctionChunk(ImageWriter& image, const std::vector<ReferenceInfo>& functions, bool newFormat,
                            const std::vector<LocalsInfo>& locals) {
    ChunkBody& body = image.AddChunk("FUNC");
    if (newFormat) body.U32(uint32_t(functions.size()));
    for (const ReferenceInfo& f : functions) Reference(body, f);
    // The old format ends with the references; `locals` is ignored there.
    if (!newFormat) return body;
    body.U32(uint32_t(locals.size()));
    for (const LocalsInfo& unit : locals) {
        // The count of names comes before the code name, and each name is then paired with its
        // index.
        body.U32(uint32_t(unit.names.size()));
        body.StringRef(unit.codeName);
        for (size_t i = 0; i < unit.names.size(); ++i) {
            body.U32(uint32_t(i));
            body.StringRef(unit.names[i]);
        }
    }
    return body;
}

ChunkBody& AddScriptChunk(ImageWriter& image, const std::vector<std::optional<ScriptInfo>>& scripts) {
    ChunkBody& body = image.AddChunk("SCPT");
    // Holds labels for present scripts only, so it can be shorter than `scripts`. For present,
    // absent, present the table is reference, 0, reference, and the second label belongs to script
    // 2; hence the iterator below moves on only when a record is written.
    std::vector<Label> records;
    body.U32(uint32_t(scripts.size()));
    for (const auto& script : scripts) {
        if (!script) {
            body.U32(0);
            continue;
        }
        records.push_back(image.NewLabel());
        body.Ref(records.back());
    }
    auto label = records.begin();
    for (const auto& script : scripts) {
        if (!script) continue;
        body.Mark(*label++);
        body.StringRef(script->name);
        if (script->text) body.StringRef(*script->text);
        else body.U32(script->codeIndex);
    }
    return body;
}

ChunkBody& AddGlobalInitChunk(ImageWriter& image, const std::vector<uint32_t>& codeIndices) {
    ChunkBody& body = image.AddChunk("GLOB");
    body.U32(uint32_t(codeIndices.size()));
    for (uint32_t index : codeIndices) body.U32(index);
    return body;
}

// Positions 0, 12 and 40 put the distances 12, 28 and 0 into the words at 4, 16 and 44. Each
// position needs 8 bytes of instructions behind it, or the word access throws, with the earlier
// links already written.
void LinkReferenceChain(std::vector<uint8_t>& instructions, const std::vector<uint32_t>& positions, ChainKind kind) {
    const uint32_t mask = kind == ChainKind::VariableNew ? 0x0FFFFFFF : kind == ChainKind::VariableOld ? 0x1FFFFFFF : 0xFFFFFFFF;
    for (size_t i = 0; i < positions.size(); ++i) {
        const int64_t distance = i + 1 < positions.size() ? int64_t(positions[i + 1]) - int64_t(positions[i]) : 0;
        const size_t at = size_t(positions[i]) + 4;
        // The bits outside the mask survive: a new-format variable word 0xA0000000 with distance
        // 12 becomes 0xA000000C.
        PutWord(instructions, at, (WordAt(instructions, at) & ~mask) | (uint32_t(distance) & mask));
    }
}

}  // namespace qxwriter
