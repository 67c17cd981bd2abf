#include "vm/VM_Lines.h"

#include <algorithm>
#include <cstring>

#include "core/Format_Number.h"
#include "core/MemoryManager.h"
#include "core/UTF8_Text.h"
#include "image/Image_Data.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Exec.h"
#include "vm/VM_State.h"

namespace {

constexpr char kUnknownLine[] = "<unknown source line>";
constexpr char kDirective[] = "#line ";
constexpr size_t kDirectiveLength = sizeof kDirective - 1;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The step back over one UTF-8 character: continuation bytes are skipped.
size_t PreviousCharacter(const char* text, size_t at) {
    do {
        --at;
    } while (at > 0 && (uint8_t(text[at]) & 0xC0) == 0x80);
    return at;
}

// The decimal number of a directive, as atoi reads it but held to the int32 range and never
// looking past the directive's own line; none reads as 0.
int64_t DirectiveNumber(const char* at) {
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    int64_t n = 0;
    for (; *at >= '0' && *at <= '9'; ++at) n = std::min<int64_t>(n * 10 + (*at - '0'), int64_t(INT32_MAX) + 1);
    return negative ? -n : std::min<int64_t>(n, INT32_MAX);
}

// After "#line ": the name up to white space, then the number.
int32_t ReadDirective(const char* at, int64_t count, char** name) {
    const char* nameStart = at;
    while (*at && !IsBlank(*at) && *at != '\r' && *at != '\n') ++at;
    const size_t nameLength = size_t(at - nameStart);
    while (IsBlank(*at)) ++at;
    const int64_t line = DirectiveNumber(at) + count - 1;
    if (name) {
        auto* copy = static_cast<char*>(MM_Alloc(uint32_t(nameLength + 1), false));
        std::memcpy(copy, nameStart, nameLength);
        copy[nameLength] = 0;
        *name = copy;
    }
    return int32_t(line < INT32_MIN ? INT32_MIN : line > INT32_MAX ? INT32_MAX : line);
}

// ---- the debug-information file ----

uint32_t FileWord(const std::vector<uint8_t>& file, uint64_t at, bool& ok) {
    if (at + 4 > file.size()) {
        ok = false;
        return 0;
    }
    uint32_t word;
    std::memcpy(&word, file.data() + at, 4);
    return word;
}

// The offset that entry `index` of a chunk's table gives: the table follows the chunk's count,
// whose end the image's index remembers.
bool TableEntry(const std::vector<uint8_t>& file, uint32_t tableAt, int32_t index, uint32_t& offset) {
    if (tableAt < 4 || index < 0) return false;
    bool ok = true;
    const uint32_t count = FileWord(file, tableAt - 4, ok);
    if (!ok || uint32_t(index) >= count) return false;
    offset = FileWord(file, tableAt + 4 * uint64_t(index), ok);
    return ok && offset != 0;
}

// A line block copied out of the file, so that its entries are aligned and stay valid.
VMBuffer* LineBlock(const std::vector<uint8_t>& file, uint32_t tableAt, int32_t index) {
    uint32_t at = 0;
    if (!TableEntry(file, tableAt, index, at)) return nullptr;
    bool ok = true;
    const uint32_t words = FileWord(file, at, ok);
    const uint64_t bytes = 4 * uint64_t(words / 2 * 2);
    if (!ok || uint64_t(at) + 4 + bytes > file.size()) return nullptr;
    auto block = std::make_unique<VMLineBlock>();
    block->entries.resize(size_t(words / 2));
    if (bytes) std::memcpy(block->entries.data(), file.data() + at + 4, size_t(bytes));
    block->size = int32_t(bytes);
    block->instructions = reinterpret_cast<const uint8_t*>(block->entries.data());
    VMState& state = VM_State();
    state.lineBlocks.push_back(std::move(block));
    return state.lineBlocks.back().get();
}

// A source text whose terminator lies inside the file.
const char* SourceText(const std::vector<uint8_t>& file, uint32_t tableAt, int32_t index) {
    uint32_t at = 0;
    if (!TableEntry(file, tableAt, index, at)) return nullptr;
    bool ok = true;
    const uint32_t textAt = FileWord(file, at, ok);
    if (!ok || textAt >= file.size()) return nullptr;
    const auto* text = reinterpret_cast<const char*>(file.data() + textAt);
    return std::memchr(text, 0, file.size() - textAt) ? text : nullptr;
}

}  // namespace

const VMLineEntry* VM_FindLineEntry(const VMBuffer* lines, int32_t offset) {
    if (!lines) return nullptr;
    const auto* entries = reinterpret_cast<const VMLineEntry*>(lines->instructions);
    const VMLineEntry* found = nullptr;
    for (int32_t k = 0; k < lines->size / 8 && int64_t(offset) >= int64_t(entries[k].codeOffset); ++k) found = &entries[k];
    return found;
}

int32_t VM_GetSourceLineNumber(const VMLineEntry* entry, const char* text, char** name) {
    if (!entry || !text) return -1;
    const size_t length = std::strlen(text);
    if (length == 0) return -1;
    size_t at = entry->sourcePosition < length ? entry->sourcePosition : length - 1;
    int64_t count = 0;
    for (;; at = PreviousCharacter(text, at)) {
        if (at == 0) return int32_t(count + 1);
        if (text[at] != '\n') continue;
        if (std::strncmp(text + at + 1, kDirective, kDirectiveLength) == 0)
            return ReadDirective(text + at + 1 + kDirectiveLength, count, name);
        ++count;
    }
}

const char* VM_GetSourceLineText(const VMLineEntry* entry, const char* text) {
    if (!entry || !text) return kUnknownLine;
    const int32_t length = UTF8_Length(text);
    const int64_t position = int64_t(entry->sourcePosition) > length ? length - 1 : int64_t(entry->sourcePosition);
    const char* cursor = text;
    const char* lineStart = text;
    for (int64_t k = 0; k < position && *cursor; ++k)
        if (UTF8_NextChar(cursor) == '\n') lineStart = cursor;
    // The line ends at its carriage return or its line feed, or where the buffer is full.
    char* out = VM_State().lineText;
    char* const end = out + sizeof VM_State().lineText - 1;
    for (cursor = lineStart; *cursor;) {
        const char* before = cursor;
        const uint16_t c = UTF8_NextChar(cursor);
        if (c == '\r' || c == '\n' || out + UTF8_CharSize(c) > end) {
            cursor = before;
            break;
        }
        UTF8_EncodeChar(out, c);
    }
    *out = 0;
    return VM_State().lineText;
}

VMUnitDebugInfo VM_UnitDebugInfo(int32_t index) {
    const DataImage& image = Runner_Image();
    if (image.debugBytes.empty()) return {};
    return {LineBlock(image.debugBytes, image.debugInfo, index), SourceText(image.debugBytes, image.debugScripts, index)};
}

const char* VM_InstanceCodeName(int32_t number) {
    const DataImage& image = Runner_Image();
    return image.debugBytes.empty() ? nullptr : SourceText(image.debugBytes, image.debugInstances, number);
}

namespace {

// A report names this many places at most: runaway recursion would list every level.
constexpr int32_t kMaxReportedPlaces = 50;

// The digits a name ends in, as a number; -1 when it ends in none.
int32_t TrailingNumber(const char* name) {
    const char* end = name + std::strlen(name);
    const char* digits = end;
    while (digits > name && digits[-1] >= '0' && digits[-1] <= '9') --digits;
    return digits == end ? -1 : int32_t(DirectiveNumber(digits));
}

// The report's line for byte `offset` of the block, and the action number its "#line" name gives
// (-1 for none).
std::string PlaceLine(const VMBlock& block, int32_t offset, int32_t& action) {
    action = -1;
    if (!block.lines) return Format_Printf("at %s\n", block.name);
    const VMLineEntry* entry = VM_FindLineEntry(block.lines, offset);
    char* directive = nullptr;
    const int32_t number = VM_GetSourceLineNumber(entry, block.source, &directive);
    const std::string text = VM_GetSourceLineText(entry, block.source);
    std::string line = Format_Printf(" at %s (line %d) - %s\n", directive ? directive : block.name, number, text.c_str());
    if (directive && std::strncmp(directive, "vsl_Object_", 10) == 0) action = TrailingNumber(directive);
    MemoryManager_Free(directive);
    return line;
}

}  // namespace

bool VM_ErrorLocation(std::string& lines, int32_t& action) {
    const VMExec* innermost = VM_State().current;
    if (!innermost) return false;
    int32_t places = 0;
    const auto add = [&](const VMBlock* block, int32_t offset) {
        if (!block || places++ >= kMaxReportedPlaces) return;
        int32_t named = -1;
        lines += PlaceLine(*block, offset, named);
        if (places == 1 && named >= 0) action = named;
    };
    for (const VMExec* frame = innermost; frame; frame = frame->caller) {
        add(frame->block, frame->current);
        // A caller stands after its call: the byte before is the call's own.
        for (const VMCallRecord* record = frame->record; record; record = VM_PreviousRecord(frame, record))
            add(record->block, record->pc - 1);
    }
    if (places > kMaxReportedPlaces) lines += Format_Printf(" ... and %d places further out\n", places - kMaxReportedPlaces);
    return true;
}

uint32_t VM_MemLogFrames(MemLogFrame* frames, uint32_t max) {
    uint32_t count = 0;
    for (const VMExec* frame = VM_State().current; frame; frame = frame->caller, ++count) {
        if (count >= max || !frame->block) continue;
        const VMLineEntry* entry = VM_FindLineEntry(frame->block->lines, frame->current);
        frames[count] = {frame->name, VM_GetSourceLineNumber(entry, frame->block->source, nullptr)};
    }
    return count;
}
