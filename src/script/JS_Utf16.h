// UTF-16 views of the model's UTF-8 text: String objects measure and index text in UTF-16 code
// units, so they keep a UTF-16 copy; the rest reads the UTF-8 text directly, one code point at a
// time. Also the two text builders the standard objects use.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/Value_Script.h"

// A base whose owners delete derived objects without knowing their type.
class COwnedObject {
public:
    virtual ~COwnedObject() = default;
};

// Decodes UTF-8 one code point at a time by each sequence's lead byte. A sequence cut short by the
// terminator (or the end of the length) stops there: the reader never steps past the end.
struct Utf8Reader {
    const char* start = nullptr;
    const char* position = nullptr;
    int32_t length = 0;  // bytes

    void Init(const char* text);
    // The next code point, 0 at the end of the text.
    uint32_t Next();
};

// Where the run of code points at the start of `text` that `inRun` accepts ends (null stays null).
const char* JS_SkipCodePoints(const char* text, bool (*inRun)(uint32_t codePoint));

class C_UTF16String : public COwnedObject {
public:
    explicit C_UTF16String(const char* text);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    // The first position at or after `from` (clamped by callers to 0 or more) where `needle`'s
    // units start, or -1; an empty needle is found at min(from, length).
    int32_t IndexOf(const C_UTF16String& needle, int32_t from) const;

    uint16_t* units = nullptr;  // from the memory manager
    int32_t count = 0;
};

// `out` becomes a new string of the units [start, start + count) as UTF-8; lone surrogates are
// encoded as they are, a high surrogate followed by anything but a low one is dropped.
void JS_Utf16ToUtf8(ScriptValue& out, const C_UTF16String& s, int32_t start, int32_t count);
// The UTF-16 code unit at `index` of a string value's text, 0 when the text ends first.
uint16_t JS_CharCodeAt(const ScriptValue& s, int32_t index);
// The same of a UTF-8 text of `length` bytes before its terminator (null reads as empty).
uint16_t JS_CharCodeAtText(const char* text, size_t length, int32_t index);

// Where a literal matched: the byte position just past it.
struct JS_MatchRecord {
    int32_t end;
    int32_t zero;
};
// A new record (the caller deletes it) when `literal` occurs at byte `position` of `text`, else
// null.
JS_MatchRecord* JS_MatchTextAt(const char* text, int32_t position, const char* literal);

// A NUL-terminated text that grows by half again as it fills, from the code allocator.
struct GrowableText {
    char* data = nullptr;
    uint32_t capacity = 0;
    uint32_t length = 0;

    // Room for n more bytes; the end of the text.
    char* Reserve(uint32_t n);
    void Append(const char* text);
    void Release();
};

// The standard objects' fixed text area: 32,768 bytes with the terminator. Every write is bounded:
// a text that does not fit is cut at a character boundary.
namespace JS_TextBuffer {
constexpr size_t kSize = 32768;
// A zeroed area (made on first use), its text empty.
void Init();
const char* Text();
// Appends the text; its length + 1 (the length of what was appended, when cut).
int32_t AppendText(const char* text);
void AppendChar(char character);
// Frees the area (the module's reset).
void Reset();
}  // namespace JS_TextBuffer

// The bytes of one code point's UTF-8 form into `out` (at least 4 bytes); how many.
int32_t JS_EncodeUtf8(uint32_t codePoint, char* out);
