// The kinds of byte buffer, the data types a buffer stores, and the two plain records through
// which values go into and come out of a buffer. The records keep the buffers free of the
// script value type: the builtins read an argument with the reader that Buffer_OperandReader
// names and turn a BufferReadResult back into a value.
#pragma once
#include <cstdint>

// Buffer kinds, numbered as scripts know them.
enum BufferType : int32_t {
    buffer_fixed = 0,   // writes past the end are refused
    buffer_grow = 1,    // grows when a write does not fit
    buffer_wrap = 2,    // positions wrap around modulo the size
    buffer_fast = 3,    // u8 only, no alignment
    buffer_vbuffer = 4, // behaves as buffer_fixed
};

// Data types, numbered as scripts know them. Multi-byte values are little-endian.
enum BufferDataType : int32_t {
    buffer_u8 = 1,
    buffer_s8 = 2,
    buffer_u16 = 3,
    buffer_s16 = 4,
    buffer_u32 = 5,
    buffer_s32 = 6,
    buffer_f16 = 7,  // neither written nor converted on reading
    buffer_f32 = 8,
    buffer_f64 = 9,
    buffer_bool = 10,
    buffer_string = 11,  // text and its zero terminator
    buffer_u64 = 12,
    buffer_text = 13,    // text without terminator
};


// Which argument reader gives the value that a write of a data type stores.
enum BufferOperandReader : int32_t {
    eBufferOperand_None,  // the type stores nothing (f16, unknown types)
    eBufferOperand_Int32,
    eBufferOperand_UInt32,
    eBufferOperand_Int64,
    eBufferOperand_Float,
    eBufferOperand_Double,
    eBufferOperand_Bool,
    eBufferOperand_Text,
};

namespace buffer_types {
struct TypeInfo {
    int32_t size;
    BufferOperandReader reader;
};

// Indexed by data type; entry 0 and types past the end are unknown.
inline constexpr TypeInfo kTypes[] = {
    {0, eBufferOperand_None},   {1, eBufferOperand_Int32},  {1, eBufferOperand_Int32},
    {2, eBufferOperand_Int32},  {2, eBufferOperand_Int32},  {4, eBufferOperand_UInt32},
    {4, eBufferOperand_Int32},  {2, eBufferOperand_None},   {4, eBufferOperand_Float},
    {8, eBufferOperand_Double}, {1, eBufferOperand_Bool},   {0, eBufferOperand_Text},
    {8, eBufferOperand_Int64},  {0, eBufferOperand_Text},
};

inline const TypeInfo& InfoOf(int32_t dataType) {
    const bool known = dataType > 0 && dataType < int32_t(sizeof(kTypes) / sizeof(kTypes[0]));
    return kTypes[known ? dataType : 0];
}
}  // namespace buffer_types

// Byte count of a fixed-size data type (1-10 and 12); 0 for texts and unknown types.
inline int32_t Buffer_TypeSize(int32_t dataType) { return buffer_types::InfoOf(dataType).size; }
inline BufferOperandReader Buffer_OperandReader(int32_t dataType) { return buffer_types::InfoOf(dataType).reader; }

// A value to store, already read by the reader its data type asks for: integer readings
// (int32, uint32, int64, bool as 0 or 1) in `integer`, a float reading in `single`, a double
// reading in `real`, a text reading (possibly null) in `text`.
struct BufferOperand {
    int64_t integer = 0;
    double real = 0.0;
    float single = 0.0f;
    const char* text = nullptr;

    static BufferOperand OfInteger(int64_t v) {
        BufferOperand op;
        op.integer = v;
        return op;
    }
    static BufferOperand OfFloat(float v) {
        BufferOperand op;
        op.single = v;
        return op;
    }
    static BufferOperand OfReal(double v) {
        BufferOperand op;
        op.real = v;
        return op;
    }
    static BufferOperand OfText(const char* v) {
        BufferOperand op;
        op.text = v;
        return op;
    }
};

// What a read or peek yields: a real, an int64 (buffer_u64) or a text. A text is a view of the
// buffer's bytes (not NUL-terminated), valid until the buffer is next changed or resized.
struct BufferReadResult {
    enum Kind : uint8_t { Real, Int64, Text };
    Kind kind = Real;
    double real = 0.0;
    int64_t int64 = 0;
    const char* text = nullptr;
    int32_t textLength = 0;

    void SetReal(double v) {
        *this = BufferReadResult();
        real = v;
    }
};

// The real a failed read yields, which the builtin turns into its out-of-buffer report.
constexpr double BUFFER_READ_OUTSIDE = -3.0;

// Write and read results.
enum : int32_t {
    BUFFER_OK = 0,
    BUFFER_ERR_TYPE = -1,     // unsupported type or null text; read outside the buffer
    BUFFER_ERR_NO_ROOM = -2,  // no room (also the end of a fast buffer)
    BUFFER_ERR_FAST_TYPE = -4 // a fast buffer takes u8 only
};

// The largest buffer: sizes are int32 throughout.
constexpr int32_t BUFFER_MAX_SIZE = INT32_MAX;

// The most bytes one call may walk over a range its caller gives, where that is more than the
// buffer's own size: a wrap buffer goes round its end as often as a size asks, and 2^31 - 1 bytes
// round a small one would hold the game for seconds. A longer range is refused whole, since a
// digest or a fill of part of it would look like a right answer.
constexpr int64_t BUFFER_MAX_WALK = int64_t(64) << 20;

// What a call over a caller-given range did.
enum class BufferWalk : uint8_t {
    Done,
    Nothing,  // nothing to walk: an empty buffer, an offset outside it, a value with no bytes
    TooLong,  // refused: longer than BUFFER_MAX_WALK and than the buffer
};

// The destination position Buffer_CopyFromMemory gives for a copy refused as too long.
constexpr int32_t BUFFER_COPY_TOO_LONG = -2;
