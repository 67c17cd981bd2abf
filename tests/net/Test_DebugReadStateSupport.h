// The debugger's read commands asked by direct calls: a crafted request answered into a reply
// buffer of its own, and the reply read back field by field.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Value_Script.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Types.h"
#include "net/Debug_Read.h"
#include "net/Debug_Values.h"
#include "net/Debug_Wire.h"
#include "net/Net_TestWords.h"

namespace debugtest {

using nettest::Words;

inline std::string U64(uint64_t v) { return Words({uint32_t(v), uint32_t(v >> 32)}); }

class ReplyReader {
public:
    explicit ReplyReader(const IBuffer& buffer) : bytes_(buffer.m_pData, buffer.m_pData + buffer.m_cursor) {}
    uint32_t U32() { return Take<uint32_t>(); }
    int32_t S32() { return Take<int32_t>(); }
    uint64_t U64() { return Take<uint64_t>(); }
    float F32() { return Take<float>(); }
    double F64() { return Take<double>(); }
    std::string Text() {
        const uint32_t n = U32();
        if (n == 0 || position_ + n > bytes_.size()) {
            position_ = bytes_.size();
            return "<bad text>";
        }
        std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), n - 1);
        position_ += n;
        return text;
    }
    // A value's kind word, then its reference.
    uint64_t Reference() {
        U32();
        return U64();
    }
    // A numeric value as a double: its kind word, then its payload.
    double Number() {
        switch (U32() & VALUE_KIND_MASK) {
        case VALUE_INT32: return S32();
        case VALUE_INT64: return double(int64_t(U64()));
        default: return F64();
        }
    }
    ReplyReader& Skip(size_t n) {
        position_ += n;
        return *this;
    }
    size_t Left() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }

private:
    template <typename T>
    T Take() {
        T v{};
        if (position_ + sizeof(T) <= bytes_.size()) std::memcpy(&v, bytes_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return v;
    }
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

// The handle a value of kind array, pointer or object is sent with.
inline uint64_t HandleOf(const ScriptValue& value) {
    IBuffer buffer;
    DebugReply out(&buffer);
    Debug_WriteValue(out, value);
    return ReplyReader(buffer).Reference();
}

// One command's reply to a request with the payload; `ok` tells whether the request held
// together. A reply buffer of `replySize` bytes stands in for a grown one.
struct Asked {
    std::unique_ptr<IBuffer> buffer;
    bool ok = false;
};
inline Asked Ask(uint32_t command, const std::string& payload, int32_t replySize = 0) {
    const std::string bytes = Words({0xBE11C0DEu, 44, uint32_t(16 + payload.size()), command}) + payload;
    DebugRequest request(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
    Asked asked;
    asked.buffer = replySize ? std::make_unique<IBuffer>(replySize, buffer_grow, 1) : std::make_unique<IBuffer>();
    DebugReply reply(asked.buffer.get());
    Debug_ReadCommand(int32_t(command), reply, request);
    asked.ok = request.Ok();
    return asked;
}

}  // namespace debugtest
