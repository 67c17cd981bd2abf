// A debugger reply read back field by field, as the debugger reads it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/Value_Script.h"
#include "data/Buffer_Core.h"
#include "net/Net_TestWords.h"

namespace debugtest {

using nettest::Words;

inline std::string U64(uint64_t v) { return Words({uint32_t(v), uint32_t(v >> 32)}); }

// Fields of a reply in order; a read past the end fails the test and gives 0.
class ReplyReader {
public:
    explicit ReplyReader(std::string bytes) : bytes_(std::move(bytes)) {}
    explicit ReplyReader(const IBuffer& buffer)
        : bytes_(reinterpret_cast<const char*>(buffer.m_pData), size_t(buffer.m_cursor)) {}
    uint32_t U32() { return Take<uint32_t>(); }
    int32_t S32() { return Take<int32_t>(); }
    uint64_t U64() { return Take<uint64_t>(); }
    float F32() { return Take<float>(); }
    double F64() { return Take<double>(); }
    std::string Text() {
        const uint32_t n = U32();
        if (n == 0 || n > Left()) {
            ADD_FAILURE() << "text of " << n << " bytes with " << Left() << " left";
            at_ = bytes_.size();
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
        case 0: return "real " + NumberText(F64());
        case 1: return "string " + Text();
        default: return "kind " + std::to_string(kind);
        }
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
        Bytes(n);
        return *this;
    }
    size_t Left() const { return bytes_.size() - at_; }

private:
    static std::string NumberText(double d) {
        std::string s = std::to_string(d);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
    template <typename T>
    T Take() {
        T v{};
        if (sizeof(T) > Left()) {
            ADD_FAILURE() << "reply ends " << Left() << " bytes short of a " << sizeof(T) << "-byte field";
            at_ = bytes_.size();
            return v;
        }
        std::memcpy(&v, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    std::string bytes_;
    size_t at_ = 0;
};

}  // namespace debugtest
