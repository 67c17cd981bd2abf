// Little-endian byte forms of the buffer data types. The host is little-endian, so a value's
// bytes are its memory image.
#include <bit>
#include <cstring>

#include "data/Buffer_Codec.h"

static_assert(std::endian::native == std::endian::little, "buffer byte forms assume a little-endian host");

namespace {
struct TypeInfo {
    int32_t size;
    BufferOperandReader reader;
};

// Indexed by data type; entry 0 and types past the end are unknown.
constexpr TypeInfo kTypes[] = {
    {0, eBufferOperand_None},   {1, eBufferOperand_Int32},  {1, eBufferOperand_Int32},
    {2, eBufferOperand_Int32},  {2, eBufferOperand_Int32},  {4, eBufferOperand_UInt32},
    {4, eBufferOperand_Int32},  {2, eBufferOperand_None},   {4, eBufferOperand_Float},
    {8, eBufferOperand_Double}, {1, eBufferOperand_Bool},   {0, eBufferOperand_Text},
    {8, eBufferOperand_Int64},  {0, eBufferOperand_Text},
};

// The table has 14 entries, so type 14 or a negative type falls back to entry 0, with size 0 and
// no reader.
const TypeInfo& InfoOf(int32_t dataType) {
    bool known = dataType > 0 && dataType < int32_t(sizeof(kTypes) / sizeof(kTypes[0]));
    return kTypes[known ? dataType : 0];
}

// The encoded bytes lie in the scratch space of `out` itself, so they last only as long as `out`
// does and the next Store overwrites them.
template <class T>
void Store(BufferEncoded& out, T value) {
    std::memcpy(out.scratch, &value, sizeof(T));
    out.bytes = out.scratch;
    out.length = sizeof(T);
}

// Copying with memcpy allows a source at any alignment. The caller must make sure sizeof(T) bytes
// can be read there.
template <class T>
T Load(const uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}
}  // namespace

int32_t Buffer_TypeSize(int32_t dataType) { return InfoOf(dataType).size; }

BufferOperandReader Buffer_OperandReader(int32_t dataType) { return InfoOf(dataType).reader; }

bool Buffer_EncodeValue(int32_t dataType, const BufferOperand& value, BufferEncoded& out) {
    // Integer types keep the low bits of the reading, as a store of a wider integer does.
    switch (dataType) {
        case buffer_u8:
        // Signed and unsigned types share one store because their low bits are the same: 300 is
        // stored as 44, and -1 as 255, which reads back as -1 through buffer_s8.
        case buffer_s8: Store(out, uint8_t(value.integer)); return true;
        case buffer_u16:
        case buffer_s16: Store(out, uint16_t(value.integer)); return true;
        case buffer_u32:
        case buffer_s32: Store(out, uint32_t(value.integer)); return true;
        case buffer_u64: Store(out, uint64_t(value.integer)); return true;
        case buffer_f32: Store(out, value.single); return true;
        case buffer_f64: Store(out, value.real); return true;
        case buffer_bool: Store(out, uint8_t(value.integer != 0 ? 1 : 0)); return true;
        case buffer_string:
        case buffer_text:
            if (!value.text) return false;
            // The text is not copied: `out` points at the caller's characters, which must outlive
            // its use.
            out.bytes = reinterpret_cast<const uint8_t*>(value.text);
            // "abc" gives length 4 as buffer_string, with its terminator, and 3 as buffer_text.
            out.length = int64_t(std::strlen(value.text)) + (dataType == buffer_string ? 1 : 0);
            return true;
        default: return false;
    }
}

// Integers of up to 32 bits and floats fit a double exactly, so they all come back as reals. The
// caller checks beforehand that enough bytes are there, as no length is passed in.
bool Buffer_DecodeValue(int32_t dataType, const uint8_t* bytes, BufferReadResult& out) {
    switch (dataType) {
        case buffer_u8:
        case buffer_bool: out.SetReal(Load<uint8_t>(bytes)); return true;
        case buffer_s8: out.SetReal(Load<int8_t>(bytes)); return true;
        case buffer_u16: out.SetReal(Load<uint16_t>(bytes)); return true;
        case buffer_s16: out.SetReal(Load<int16_t>(bytes)); return true;
        case buffer_u32: out.SetReal(Load<uint32_t>(bytes)); return true;
        case buffer_s32: out.SetReal(Load<int32_t>(bytes)); return true;
        case buffer_f32: out.SetReal(Load<float>(bytes)); return true;
        case buffer_f64: out.SetReal(Load<double>(bytes)); return true;
        // A double holds only 53 bits of precision, so this type keeps its own int64 field. The
        // bits are read as signed: a stored 2^64 - 1 comes back as -1.
        case buffer_u64:
            out = BufferReadResult();
            out.kind = BufferReadResult::Int64;
            out.int64 = Load<int64_t>(bytes);
            return true;
        // Texts and buffer_f16 end here too, with `out` left unchanged.
        default: return false;
    }
}
