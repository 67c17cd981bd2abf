/*
 * Decodes, encodes, measures, compares and searches UTF-8 texts by character. Reading rests on
 * UTF8_Read, which yields a code point and the bytes to step over; that step is 0 at the
 * terminator, so a loop has to test for the terminator itself or it would never end. A search
 * first decodes the needle into code points, then walks the haystack and tries the rest of the
 * needle wherever its first character appears.
 */
#include "core/UTF8_Text.h"

#include <cwctype>

#include "core/Text_Support.h"

namespace {

constexpr uint16_t kCutCharacter = 0xFFFD;

// The one decoder: the character at p and its byte count. Continuation bytes are taken as they
// come, but a terminator among them ends the character there.
int32_t UTF8_Read(const char* p, uint16_t& codePoint) {
    // Read as unsigned, since a plain char may be signed and a lead byte from 0x80 up would then
    // pass the ASCII test.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    const unsigned lead = b[0];
    if (lead < 0x80) {
        codePoint = uint16_t(lead);
        return lead ? 1 : 0;
    }
    const unsigned b2 = b[1];
    if (b2 == 0) {
        codePoint = kCutCharacter;
        return 1;
    }
    // Bit 0x20 alone separates two bytes from three. 0xC3 0xA9 gives (3 << 6) | 0x29, which is
    // 0xE9.
    if ((lead & 0x20) == 0) {
        codePoint = uint16_t(((lead & 0x1F) << 6) | (b2 & 0x3F));
        return 2;
    }
    const unsigned b3 = b[2];
    if (b3 == 0) {
        codePoint = kCutCharacter;
        return 2;
    }
    // 0xE2 0x82 0xAC gives 0x2000 | 0x80 | 0x2C, which is 0x20AC.
    codePoint = uint16_t(((lead & 0x0F) << 12) | ((b2 & 0x3F) << 6) | (b3 & 0x3F));
    return 3;
}

}  // namespace

uint16_t UTF8_PeekChar(const char* text) {
    uint16_t codePoint;
    UTF8_Read(Text_OrEmpty(text), codePoint);
    return codePoint;
}

uint16_t UTF8_DecodeChar(const char*& cursor) {
    uint16_t codePoint;
    cursor = Text_OrEmpty(cursor);
    cursor += UTF8_Read(cursor, codePoint);
    return codePoint;
}

void UTF8_EncodeChar(char*& cursor, uint16_t codePoint) {
    auto put = [&cursor](unsigned byte) { *cursor++ = char(byte); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else {
        // A 16-bit code point leaves at most four bits here, so the lead byte never exceeds 0xEF.
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

// The limits must stay those of UTF8_EncodeChar, or a size computed here would not fit what it
// writes.
int32_t UTF8_CharSize(uint16_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : 3;
}

int32_t UTF8_Length(const char* text) {
    int32_t count = 0;
    for (const char* p = Text_OrEmpty(text); *p; ++count) UTF8_DecodeChar(p);
    return count;
}

int32_t UTF8_CompareNoCase(const char* a, const char* b) {
    a = Text_OrEmpty(a);
    b = Text_OrEmpty(b);
    while (*a && *b) {
        uint16_t ca, cb;
        const int32_t na = UTF8_Read(a, ca);
        const int32_t nb = UTF8_Read(b, cb);
        if (std::towlower(ca) != std::towlower(cb)) break;
        a += na;
        b += nb;
    }
    // The cursors stand on the first difference or on a terminator, which peeks as 0, so a text
    // that is a prefix of the other gives a negative result on the left.
    return int32_t(UTF8_PeekChar(a)) - int32_t(UTF8_PeekChar(b));
}

int32_t UTF8_CompareN(const char* a, const char* b, int32_t n) {
    a = Text_OrEmpty(a);
    b = Text_OrEmpty(b);
    while (*a && *b && n > 0) {
        uint16_t ca, cb;
        const int32_t na = UTF8_Read(a, ca);
        const int32_t nb = UTF8_Read(b, cb);
        if (ca != cb) break;
        a += na;
        b += nb;
        --n;
    }
    return n == 0 ? 0 : int32_t(UTF8_PeekChar(a)) - int32_t(UTF8_PeekChar(b));
}

const char* UTF8_Find(const char* haystack, const char* needle) {
    const char* matchEnd = nullptr;
    int32_t skipped = 0;
    return UTF8_Needle(needle).FindFrom(Text_OrEmpty(haystack), matchEnd, skipped);
}

UTF8_Needle::UTF8_Needle(const char* text) {
    for (const char* p = Text_OrEmpty(text); *p;) codePoints_.push_back(UTF8_NextChar(p));
}

const char* UTF8_Needle::FindFrom(const char* p, const char*& matchEnd, int32_t& skipped) const {
    skipped = 0;
    if (Empty()) {
        matchEnd = p;
        return *p ? p : nullptr;
    }
    for (; *p; ++skipped) {
        const char* start = p;
        // MatchRest gets its own copy of p, so a failed try resumes at the character after start:
        // "aab" is found in "aaab" at the second character.
        if (UTF8_NextChar(p) == codePoints_[0] && MatchRest(p, matchEnd)) return start;
    }
    return nullptr;
}

bool UTF8_Needle::MatchRest(const char* p, const char*& end) const {
    for (size_t k = 1; k < codePoints_.size(); ++k) {
        // The terminator is tested separately because it decodes to 0 without moving, and the
        // bytes 0xC0 0x80 in a needle also decode to 0.
        if (!*p || UTF8_NextChar(p) != codePoints_[k]) return false;
    }
    end = p;
    return true;
}
