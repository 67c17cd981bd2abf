// Value records through a byte buffer: the sink and source that saved games use to write and
// read their records in a buffer. Typed values go through the buffer's typed writes and reads,
// so they are aligned as the buffer asks; raw bytes go through its unaligned data copy.
#pragma once
#include <cstdint>
#include <string>

#include "core/Value_Record.h"

class IBuffer;

class BufferRecordWriter final : public ValueRecordWriter {
public:
    explicit BufferRecordWriter(IBuffer* buffer) : buffer_(buffer) {}

    void Write(const void* data, uint32_t size) override;
    void WriteS32(int32_t value) override;
    void WriteF64(double value) override;
    void WriteString(const char* text) override;  // a null text as the empty text
    void WriteU32(uint32_t value);
    void WriteF32(float value);
    void WriteBool(bool value) { WriteS32(value ? 1 : 0); }

private:
    IBuffer* buffer_;
};

// Every read fails, reading nothing, once fewer bytes remain than it needs.
class BufferRecordReader final : public ValueRecordReader {
public:
    explicit BufferRecordReader(IBuffer* buffer) : buffer_(buffer) {}

    bool Read(void* data, uint32_t size) override;
    // The bytes between the cursor and the buffer's end.
    uint64_t Remaining() const override;
    bool ReadS32(int32_t& value) override;
    bool ReadF64(double& value) override;
    // Up to its NUL; false when the text runs to the end of the written bytes without one.
    bool ReadString(std::string& text) override;
    bool ReadU32(uint32_t& value);
    bool ReadF32(float& value);
    bool ReadBool(bool& value);  // true for any value but 0

private:
    // Reads one fixed-size typed value into `out`.
    bool ReadTyped(int32_t dataType, double& out);

    IBuffer* buffer_;
};
