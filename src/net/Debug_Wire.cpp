/*
 * Reads the debugger's requests field by field from bytes it does not own and appends reply fields
 * to a buffer. Request reads are checked against what is left, and the first failure marks the
 * request bad for good: later reads give zero, null or an empty vector, so a caller can read
 * several fields and then check Ok() once.
 */
#include "net/Debug_Wire.h"

#include <cstring>

#include "data/Buffer_Core.h"

DebugRequest::DebugRequest(const uint8_t* bytes, int32_t length)
    : m_bytes(bytes), m_length(length), m_ok(bytes && length >= kHeaderSize && length <= kMaxSize) {
    if (m_ok) std::memcpy(&m_command, bytes + 12, 4);
}

bool DebugRequest::Take(void* out, int32_t count) {
    if (!m_ok || m_length - m_position < count) {
        // The zeroing is needed: U32, U64 and F64 leave their locals unset and return them
        // whatever Take reports.
        m_ok = false;
        std::memset(out, 0, size_t(count));
        return false;
    }
    std::memcpy(out, m_bytes + m_position, size_t(count));
    m_position += count;
    return true;
}

uint32_t DebugRequest::U32() {
    uint32_t v;
    Take(&v, 4);
    return v;
}

uint64_t DebugRequest::U64() {
    uint64_t v;
    Take(&v, 8);
    return v;
}

double DebugRequest::F64() {
    double v;
    Take(&v, 8);
    return v;
}

const char* DebugRequest::Text() {
    const uint32_t n = U32();
    // n counts the terminator, so "ab" arrives with n = 3, and 0 is refused because it leaves no
    // last byte to test. The returned text points into the request's own bytes and lives only as
    // long as they do.
    if (!m_ok || n == 0 || int64_t(n) > Left() || m_bytes[m_position + int32_t(n) - 1] != 0) {
        m_ok = false;
        return nullptr;
    }
    const char* text = reinterpret_cast<const char*>(m_bytes + m_position);
    m_position += int32_t(n);
    return text;
}

bool DebugRequest::Bytes(std::vector<uint8_t>& out, uint32_t count) {
    out.clear();
    if (!m_ok || int64_t(count) > Left()) {
        m_ok = false;
        return false;
    }
    out.assign(m_bytes + m_position, m_bytes + m_position + count);
    m_position += int32_t(count);
    return true;
}

void DebugReply::Header(uint32_t command) {
    U32(0xBE11C0DEu);
    U32(0);
    U32(command);
}

void DebugReply::Bytes(const void* bytes, int32_t count) { m_buffer->WriteData(bytes, 1, count); }
void DebugReply::U32(uint32_t value) { Bytes(&value, 4); }
void DebugReply::U64(uint64_t value) { Bytes(&value, 8); }
void DebugReply::F32(float value) { Bytes(&value, 4); }
void DebugReply::F64(double value) { Bytes(&value, 8); }

void DebugReply::Text(const char* text) {
    if (!text) text = "<null>";
    const uint32_t length = uint32_t(std::strlen(text)) + 1;
    U32(length);
    Bytes(text, int32_t(length));
}
