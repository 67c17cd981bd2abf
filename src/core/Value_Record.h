// The byte sinks and sources that value records travel through (saved games, the globals record,
// property tables). Byte buffers and memory streams implement them; tests use a vector.
//
// The typed operations write little-endian bytes through Write/Read by default, which is what a
// buffer of alignment 1 stores; a sink that aligns its typed writes overrides them.
#pragma once
#include <cstdint>
#include <string>

class ValueRecordWriter {
public:
    virtual ~ValueRecordWriter() = default;
    virtual void Write(const void* data, uint32_t size) = 0;

    virtual void WriteS32(int32_t value);
    virtual void WriteF64(double value);
    virtual void WriteString(const char* text);  // with its NUL
};

class ValueRecordReader {
public:
    virtual ~ValueRecordReader() = default;
    // Reads exactly `size` bytes; false, reading nothing, when fewer remain.
    virtual bool Read(void* data, uint32_t size) = 0;
    virtual uint64_t Remaining() const = 0;

    virtual bool ReadS32(int32_t& value);
    virtual bool ReadF64(double& value);
    virtual bool ReadString(std::string& text);  // up to its NUL; false when none is left
};
