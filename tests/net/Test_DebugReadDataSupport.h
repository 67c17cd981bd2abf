// The debugger's read commands as the debugger sees them: a request handed to the link, the
// reply read back field by field.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/Buffer_Core.h"
#include "net/Debug_Link.h"
#include "net/Net_TestWords.h"
#include "net/Test_DebugReplyReader.h"

namespace debugtest {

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

}  // namespace debugtest
