#include "core/UTF8_Text.h"

#include <cwctype>

namespace {

constexpr uint16_t kCutCharacter = 0xFFFD;

const char* UTF8_OrEmpty(const char* text) { return text ? text : ""; }

// The one decoder: the character at p and its byte count. Continuation bytes are taken as they
// come, but a terminator among them ends the character there.
int32_t UTF8_Read(const char* p, uint16_t& codePoint) {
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
    if ((lead & 0x20) == 0) {
        codePoint = uint16_t(((lead & 0x1F) << 6) | (b2 & 0x3F));
        return 2;
    }
    const unsigned b3 = b[2];
    if (b3 == 0) {
        codePoint = kCutCharacter;
        return 2;
    }
    codePoint = uint16_t(((lead & 0x0F) << 12) | ((b2 & 0x3F) << 6) | (b3 & 0x3F));
    return 3;
}

}  // namespace

uint16_t UTF8_PeekChar(const char* text) {
    uint16_t codePoint;
    UTF8_Read(UTF8_OrEmpty(text), codePoint);
    return codePoint;
}

uint16_t UTF8_DecodeChar(const char*& cursor) {
    uint16_t codePoint;
    cursor = UTF8_OrEmpty(cursor);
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
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

int32_t UTF8_CharSize(uint16_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : 3;
}

int32_t UTF8_Length(const char* text) {
    int32_t count = 0;
    for (const char* p = UTF8_OrEmpty(text); *p; ++count) UTF8_DecodeChar(p);
    return count;
}

int32_t UTF8_CompareNoCase(const char* a, const char* b) {
    a = UTF8_OrEmpty(a);
    b = UTF8_OrEmpty(b);
    while (*a && *b) {
        uint16_t ca, cb;
        const int32_t na = UTF8_Read(a, ca);
        const int32_t nb = UTF8_Read(b, cb);
        if (std::towlower(ca) != std::towlower(cb)) break;
        a += na;
        b += nb;
    }
    return int32_t(UTF8_PeekChar(a)) - int32_t(UTF8_PeekChar(b));
}

int32_t UTF8_CompareN(const char* a, const char* b, int32_t n) {
    a = UTF8_OrEmpty(a);
    b = UTF8_OrEmpty(b);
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
    const char* p = UTF8_OrEmpty(haystack);
    const int32_t count = UTF8_Length(p);
    const int32_t length = UTF8_Length(needle);
    for (int32_t i = 0; i < count; ++i) {
        if (UTF8_CompareN(p, needle, length) == 0) return p;
        UTF8_DecodeChar(p);
    }
    return nullptr;
}
