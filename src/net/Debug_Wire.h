// The debugger protocol's wire forms: a request read field by field within its own length, and a
// reply written into a client's reply buffer. Little-endian, packed.
#pragma once
#include <cstdint>
#include <vector>

class IBuffer;

// A request from the debugger. Every read past the end marks the request bad and gives 0; the
// caller checks Ok() before acting on what it read.
class DebugRequest {
public:
    static constexpr int32_t kHeaderSize = 16;
    static constexpr int32_t kMaxSize = 1 << 20;

    // Bad unless the length lies in 16..kMaxSize; the fields start after the header.
    DebugRequest(const uint8_t* bytes, int32_t length);
    bool Ok() const { return m_ok; }
    uint32_t Command() const { return m_command; }
    int64_t Left() const { return m_ok ? m_length - m_position : 0; }
    uint32_t U32();
    int32_t S32() { return int32_t(U32()); }
    uint64_t U64();
    double F64();
    // A text sent as u32 n then n bytes whose last is 0: the bytes before the first 0; null and a
    // bad request when it does not fit or lacks its terminator.
    const char* Text();
    // `count` raw bytes into `out`; false, `out` empty and a bad request when they are not there.
    bool Bytes(std::vector<uint8_t>& out, uint32_t count);

private:
    bool Take(void* out, int32_t count);
    const uint8_t* m_bytes;
    int32_t m_length;
    int32_t m_position = kHeaderSize;
    uint32_t m_command = 0;
    bool m_ok;
};

class DebugReply {
public:
    explicit DebugReply(IBuffer* buffer) : m_buffer(buffer) {}
    // The reply header with length 0; the sender writes the length.
    void Header(uint32_t command);
    void U32(uint32_t value);
    void S32(int32_t value) { U32(uint32_t(value)); }
    void U64(uint64_t value);
    void F32(float value);
    void F64(double value);
    // u32 (byte length + 1), the bytes and a 0; "<null>" for a missing text.
    void Text(const char* text);
    void Bytes(const void* bytes, int32_t count);
    IBuffer* Buffer() const { return m_buffer; }

private:
    IBuffer* m_buffer;
};
