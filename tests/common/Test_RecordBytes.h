// A byte vector as a value record's sink and source, for the tests that write records and read
// them back (or read damaged ones).
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/Value_Record.h"

namespace qxtest {

class RecordBytes : public ValueRecordWriter, public ValueRecordReader {
public:
    RecordBytes() = default;
    explicit RecordBytes(std::vector<uint8_t> from) : bytes(std::move(from)) {}

    void Write(const void* data, uint32_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    bool Read(void* data, uint32_t size) override {
        if (size > Remaining()) return false;
        std::memcpy(data, bytes.data() + at, size);
        at += size;
        return true;
    }
    uint64_t Remaining() const override { return bytes.size() - at; }

    std::vector<uint8_t> bytes;
    size_t at = 0;  // where the next read starts
};

}  // namespace qxtest
