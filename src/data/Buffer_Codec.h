// The byte forms of the buffer data types, shared by the buffer operations. The host is
// little-endian, so a value's bytes are its memory image. Inline: the typed reads and writes of
// fixed-size types come down to one load or store each.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "data/Buffer_Types.h"

static_assert(std::endian::native == std::endian::little, "buffer byte forms assume a little-endian host");

// The bytes a write of `dataType` stores: either the text itself (texts) or up to eight bytes
// held in `scratch`.
struct BufferEncoded {
    uint8_t scratch[8];
    const uint8_t* bytes = nullptr;
    int64_t length = 0;
};

// Hands `put` the stored form of a fixed-size type's value as its C++ type (sizeof it is the
// type's size); false, and no call, for texts, f16 and unknown types. Integer types keep the low
// bits of the reading, as a store of a wider integer does.
template <typename Put>
inline bool Buffer_EncodeFixed(int32_t dataType, const BufferOperand& value, Put&& put) {
    switch (dataType) {
        case buffer_u8:
        case buffer_s8: put(uint8_t(value.integer)); return true;
        case buffer_u16:
        case buffer_s16: put(uint16_t(value.integer)); return true;
        case buffer_u32:
        case buffer_s32: put(uint32_t(value.integer)); return true;
        case buffer_u64: put(uint64_t(value.integer)); return true;
        case buffer_f32: put(value.single); return true;
        case buffer_f64: put(value.real); return true;
        case buffer_bool: put(uint8_t(value.integer != 0 ? 1 : 0)); return true;
        default: return false;
    }
}

// False for f16, unknown types and a null text.
inline bool Buffer_EncodeValue(int32_t dataType, const BufferOperand& value, BufferEncoded& out) {
    if (dataType == buffer_string || dataType == buffer_text) {
        if (!value.text) return false;
        out.bytes = reinterpret_cast<const uint8_t*>(value.text);
        out.length = int64_t(std::strlen(value.text)) + (dataType == buffer_string ? 1 : 0);
        return true;
    }
    return Buffer_EncodeFixed(dataType, value, [&out](auto v) {
        std::memcpy(out.scratch, &v, sizeof v);
        out.bytes = out.scratch;
        out.length = sizeof v;
    });
}

// Converts the Buffer_TypeSize(dataType) bytes at `bytes`; false (out left alone) for f16,
// texts and unknown types.
inline bool Buffer_DecodeValue(int32_t dataType, const uint8_t* bytes, BufferReadResult& out) {
    auto load = [bytes](auto v) {
        std::memcpy(&v, bytes, sizeof v);
        return v;
    };
    switch (dataType) {
        case buffer_u8:
        case buffer_bool: out.SetReal(load(uint8_t())); return true;
        case buffer_s8: out.SetReal(load(int8_t())); return true;
        case buffer_u16: out.SetReal(load(uint16_t())); return true;
        case buffer_s16: out.SetReal(load(int16_t())); return true;
        case buffer_u32: out.SetReal(load(uint32_t())); return true;
        case buffer_s32: out.SetReal(load(int32_t())); return true;
        case buffer_f32: out.SetReal(load(float())); return true;
        case buffer_f64: out.SetReal(load(double())); return true;
        case buffer_u64:
            out = BufferReadResult();
            out.kind = BufferReadResult::Int64;
            out.int64 = load(int64_t());
            return true;
        default: return false;
    }
}
