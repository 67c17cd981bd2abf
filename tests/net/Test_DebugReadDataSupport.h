// The debugger's read commands as the debugger sees them: a request handed to the link, the
// reply read back field by field.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/Buffer_Core.h"
#include "net/Debug_Link.h"
#include "net/Net_TestWords.h"

namespace debugtest {

using nettest::Words;

inline std::string U64(uint64_t v) { return Words({uint32_t(v), uint32_t(v >> 32)}); }
inline std::string F64(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return U64(bits);
}
inline std::string Text(const std::string& text) { return Words({uint32_t(text.size() + 1)}) + text + '\0'; }

inline std::string Request(uint32_t command, const std::string& payload) {
    return Words({kDebugPacketMagic, kDebugPacketWord, uint32_t(16 + payload.size()), command}) + payload;
}

// The reply's bytes after its 12-byte header; empty when the link sent nothing.
inline std::string Serve(uint32_t command, const std::string& payload) {
    IBuffer reply(64, buffer_grow, 1);
    const std::string request = Request(command, payload);
    const int32_t refused = Debug_LinkRecord().refused;
    ProcessDebugPacket(nullptr, &reply, reinterpret_cast<const uint8_t*>(request.data()), int32_t(request.size()));
    if (Debug_LinkRecord().refused != refused || reply.m_cursor < 12) return "";
    return std::string(reinterpret_cast<const char*>(reply.m_pData) + 12, size_t(reply.m_cursor - 12));
}

// Fields of a reply in order; a read past the end fails the test and gives 0.
class ReplyReader {
public:
    explicit ReplyReader(std::string bytes) : bytes_(std::move(bytes)) {}
    uint32_t U32() {
        uint32_t v = 0;
        Take(&v, 4);
        return v;
    }
    int32_t S32() { return int32_t(U32()); }
    double F64() {
        double v = 0;
        Take(&v, 8);
        return v;
    }
    std::string Text() {
        const uint32_t n = U32();
        if (n == 0 || n > Left()) {
            ADD_FAILURE() << "text of " << n << " bytes with " << Left() << " left";
            return "";
        }
        std::string text = bytes_.substr(at_, n - 1);
        at_ += n;
        return text;
    }
    std::string Bytes(size_t n) {
        if (n > Left()) {
            ADD_FAILURE() << n << " bytes with " << Left() << " left";
            return "";
        }
        std::string b = bytes_.substr(at_, n);
        at_ += n;
        return b;
    }
    // A value as "real 5", "string hi" or "kind N" for the kinds that carry nothing.
    std::string Value() {
        const uint32_t kind = U32();
        switch (kind & 0x0FFFFFFF) {
        case 0: return "real " + Number(F64());
        case 1: return "string " + Text();
        default: return "kind " + std::to_string(kind);
        }
    }
    size_t Left() const { return bytes_.size() - at_; }

private:
    static std::string Number(double d) {
        std::string s = std::to_string(d);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
    void Take(void* out, size_t n) {
        if (n > Left()) {
            ADD_FAILURE() << "reply ends " << Left() << " bytes short of a " << n << "-byte field";
            return;
        }
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
    }
    std::string bytes_;
    size_t at_ = 0;
};

}  // namespace debugtest
