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
#include "net/Test_DebugReplyReader.h"

namespace debugtest {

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
