/*
 * Converts between UTF-8 text and UTF-16 code units and provides the text buffers of the script
 * model. Utf8Reader does the decoding: C_UTF16String, JS_SkipCodePoints and the slow path of
 * JS_CharCodeAtText run on it, while JS_EncodeUtf8 is the way back. Surrogates are encoded like
 * other code points of three bytes, so a lone half survives the round trip. JS_TextBuffer is one
 * shared buffer of fixed size, made on first use; a GrowableText owns a block that grows.
 */
#include "script/JS_Utf16.h"

#include <algorithm>
#include <cstring>

#include "core/Code_Memory.h"
#include "core/MemoryManager.h"

namespace {

bool IsContinuation(char c) { return (uint8_t(c) & 0xC0) == 0x80; }

// Counts the UTF-16 units of a text and, when `units` is given, stores them.
int32_t Utf16Units(const char* text, uint16_t* units) {
    Utf8Reader reader;
    reader.Init(text);
    int32_t n = 0;
    for (uint32_t cp = reader.Next(); cp != 0; cp = reader.Next()) {
        if (cp > 0xFFFF) {
            if (units) {
                // 0x1F600 becomes 0xD83D and 0xDE00. The low half needs no subtraction, since the
                // low ten bits of 0x10000 are zero, and the mask keeps values beyond Unicode
                // inside the high surrogate range.
                units[n] = uint16_t(0xD800 | (((cp - 0x10000) >> 10) & 0x3FF));
                units[n + 1] = uint16_t(0xDC00 | (cp & 0x3FF));
            }
            n += 2;
        } else {
            if (units) units[n] = uint16_t(cp);
            ++n;
        }
    }
    return n;
}

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

char* g_textBuffer = nullptr;

}  // namespace

// ---- Utf8Reader ----

void Utf8Reader::Init(const char* text) {
    start = position = text;
    length = text ? int32_t(strlen(text)) : 0;
}

uint32_t Utf8Reader::Next() {
    // Null text, the end and a zero byte all give 0, and repeated calls keep giving it, so callers
    // can loop until 0.
    if (!position || position >= start + length || *position == 0) return 0;
    const uint8_t lead = uint8_t(*position++);
    int32_t more = 0;
    // A byte that starts no known sequence is returned as its own value, so each call before the
    // end consumes at least one byte. A full sequence gathers six bits per further byte: E2 82 AC
    // gives 2, then 0x82, then 0x20AC.
    uint32_t cp = lead;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        cp = lead & 0x07;
    }
    // A cut sequence ends at the terminator, which the next call then reads.
    for (; more > 0 && position < start + length && *position != 0; --more) cp = (cp << 6) | (uint8_t(*position++) & 0x3F);
    return cp;
}

const char* JS_SkipCodePoints(const char* text, bool (*inRun)(uint32_t)) {
    Utf8Reader reader;
    reader.Init(text);
    for (;;) {
        // Taken before the read, so the result points at the first code point outside the run, or
        // at the terminator.
        const char* at = reader.position;
        const uint32_t cp = reader.Next();
        if (cp == 0 || !inRun(cp)) return at;
    }
}

// ---- C_UTF16String ----

C_UTF16String::C_UTF16String(const char* text) {
    // The text is decoded twice, first to learn the size and then to fill the block. An empty text
    // still gets room for one unit, so units points to a real block.
    count = Utf16Units(text, nullptr);
    units = static_cast<uint16_t*>(MM_Alloc(uint32_t(std::max(count, 1)) * 2, true));
    Utf16Units(text, units);
}

C_UTF16String::~C_UTF16String() { MemoryManager_Free(units); }

int32_t C_UTF16String::IndexOf(const C_UTF16String& needle, int32_t from) const {
    from = std::max(from, 0);
    if (needle.count == 0) return std::min(from, count);
    if (from >= count) return -1;
    for (int32_t p = from; p + needle.count <= count; ++p) {
        // Comparing bytes is enough because equality is all that is asked; the loop condition
        // keeps the needle inside the text.
        if (memcmp(units + p, needle.units, size_t(needle.count) * 2) == 0) return p;
    }
    return -1;
}

// ---- conversions ----

int32_t JS_EncodeUtf8(uint32_t cp, char* out) {
    // No terminator is written, and `out` needs room for four bytes.
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | ((cp >> 18) & 0x07));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

void JS_Utf16ToUtf8(ScriptValue& out, const C_UTF16String& s, int32_t start, int32_t count) {
    start = std::clamp(start, 0, s.count);
    count = std::clamp(count, 0, s.count - start);
    // Six bytes per unit is more than enough, as a unit takes at most three. No terminator is
    // written after the loop, so the block must come zeroed from MM_Alloc.
    char* text = static_cast<char*>(MM_Alloc(uint32_t(count) * 6 + 1, true));
    int32_t n = 0;
    const int32_t end = start + count;
    for (int32_t k = start; k < end; ++k) {
        uint32_t cp = s.units[k];
        if (IsHighSurrogate(cp) && k + 1 < end) {
            const uint32_t next = s.units[k + 1];
            if (!IsLowSurrogate(next)) continue;  // the high surrogate is dropped; next is taken alone
            cp = 0x10000 + (cp - 0xD800) * 1024 + (next - 0xDC00);
            ++k;
        }
        n += JS_EncodeUtf8(cp, text + n);
    }
    out.SetString(text);
    MemoryManager_Free(text);
}

uint16_t JS_CharCodeAt(const ScriptValue& s, int32_t index) {
    const char* text = s.GetText();
    return JS_CharCodeAtText(text, text ? strlen(text) : 0, index);
}

uint16_t JS_CharCodeAtText(const char* text, size_t length, int32_t index) {
    if (index < 0 || !text) return 0;
    // An ASCII run is one unit per byte: it is skipped without decoding, eight bytes at a time
    // while they all lie before the index and inside the text.
    constexpr uint64_t kLow = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    int32_t unit = 0;
    for (uint64_t w; size_t(unit) + 8 <= std::min(length, size_t(index)); unit += 8) {
        std::memcpy(&w, text + unit, 8);
        // Subtracting 1 from each byte sets the top bit of a zero byte, and ~w screens out bytes
        // that had it already; w itself shows the bytes from 0x80.
        if (((w | ((w - kLow) & ~w)) & kHigh) != 0) break;  // a byte from 0x80, or a zero
    }
    while (unit < index && text[unit] != 0 && uint8_t(text[unit]) < 0x80) ++unit;
    if (unit == index && uint8_t(text[unit]) < 0x80) return uint8_t(text[unit]);
    Utf8Reader reader;
    reader.Init(text);
    // Init has to come first, since it resets the position. The skipped run was one unit per byte,
    // so `unit` still matches the new place.
    reader.position = text + unit;
    for (uint32_t cp = reader.Next(); cp != 0; cp = reader.Next()) {
        if (cp <= 0xFFFF) {
            if (unit++ == index) return uint16_t(cp);
            continue;
        }
        // A pair takes two indexes: in "a" followed by U+1F600, index 1 gives 0xD83D and index 2
        // gives 0xDE00.
        if (unit++ == index) return uint16_t((((cp - 0x10000) >> 10) & 0x3FF) | 0xD800);
        if (unit++ == index) return uint16_t((cp & 0x3FF) | 0xDC00);
    }
    return 0;
}

JS_MatchRecord* JS_MatchTextAt(const char* text, int32_t position, const char* literal) {
    if (!text || !literal || position < 0) return nullptr;
    const size_t n = strlen(literal);
    // The length is checked first so that memcmp stays inside the text. Positions are bytes, and
    // the record returned is a new one for the caller to delete.
    if (strlen(text) < size_t(position) + n || memcmp(text + position, literal, n) != 0) return nullptr;
    return new JS_MatchRecord{position + int32_t(n), 0};
}

// ---- GrowableText ----

char* GrowableText::Reserve(uint32_t n) {
    // The 1 is for the terminator, and the test for zero capacity comes first because the unsigned
    // subtraction would wrap. Appending "hello" asks for 6 and allocates 9; appending "world" then
    // finds 3 free and grows to 13. The length is left for the caller to update.
    if (capacity == 0 || capacity - length - 1 < n) {
        uint32_t grown = capacity ? capacity * 3 / 2 : n * 3 / 2;
        if (grown < length + n + 1) grown = (length + n + 1) * 3 / 2;
        char* block = static_cast<char*>(Code_Main_Alloc(grown));
        if (data) memcpy(block, data, length + 1);
        else block[0] = 0;
        Code_Main_Free(data);
        data = block;
        capacity = grown;
    }
    return data + length;
}

void GrowableText::Append(const char* text) {
    const uint32_t n = uint32_t(strlen(text));
    // The terminator is copied too but not counted in the length. `text` must not point into this
    // buffer, as Reserve may free the old block.
    memcpy(Reserve(n + 1), text, n + 1);
    length += n;
}

void GrowableText::Release() {
    Code_Main_Free(data);
    data = nullptr;
    capacity = length = 0;
}

// ---- JS_TextBuffer ----

namespace JS_TextBuffer {

void Init() {
    if (!g_textBuffer) g_textBuffer = static_cast<char*>(MM_Alloc(kSize, true));
    memset(g_textBuffer, 0, kSize);
}

const char* Text() {
    if (!g_textBuffer) Init();
    return g_textBuffer;
}

int32_t AppendText(const char* text) {
    if (!g_textBuffer) Init();
    const size_t used = strlen(g_textBuffer);
    const size_t room = kSize - 1 - used;
    size_t n = strlen(text);
    if (n > room) {
        n = room;
        // The first byte left out must not be the middle of a character.
        while (n > 0 && IsContinuation(text[n])) --n;
    }
    memcpy(g_textBuffer + used, text, n);
    g_textBuffer[used + n] = 0;
    // The count includes the terminator, and after a cut it covers just what was stored.
    return int32_t(n) + 1;
}

void AppendChar(char character) {
    const char text[2] = {character, 0};
    AppendText(text);
}

void Reset() {
    MemoryManager_Free(g_textBuffer);
    // Cleared so that the next use allocates a new buffer.
    g_textBuffer = nullptr;
}

}  // namespace JS_TextBuffer
