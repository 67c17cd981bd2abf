// The byte forms of the buffer data types, shared by the buffer operations.
#pragma once
#include <cstdint>

#include "data/Buffer_Types.h"

// The bytes a write of `dataType` stores: either the text itself (texts) or up to eight bytes
// held in `scratch`.
struct BufferEncoded {
    uint8_t scratch[8];
    const uint8_t* bytes = nullptr;
    int64_t length = 0;
};

// False for f16, unknown types and a null text.
bool Buffer_EncodeValue(int32_t dataType, const BufferOperand& value, BufferEncoded& out);
// Converts the Buffer_TypeSize(dataType) bytes at `bytes`; false (out left alone) for f16,
// texts and unknown types.
bool Buffer_DecodeValue(int32_t dataType, const uint8_t* bytes, BufferReadResult& out);
