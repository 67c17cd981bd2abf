// The value record: an s32 kind word, then an f64 for a real, the NUL-terminated text for a
// string, or the rows of an array (s32 row count; per row an s32 length and its value records).
#include "core/Value_Record.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/Value_Internal.h"
#include "core/Value_Script.h"

// ---- typed little-endian defaults ----

namespace {
template <typename Word>
void PutLittleEndian(ValueRecordWriter& out, Word word) {
    uint8_t bytes[sizeof(Word)];
    for (size_t k = 0; k < sizeof(Word); ++k) bytes[k] = uint8_t(word >> (8 * k));
    out.Write(bytes, sizeof bytes);
}

template <typename Word>
bool GetLittleEndian(ValueRecordReader& in, Word& word) {
    uint8_t bytes[sizeof(Word)];
    if (!in.Read(bytes, sizeof bytes)) return false;
    word = 0;
    for (size_t k = 0; k < sizeof(Word); ++k) word |= Word(bytes[k]) << (8 * k);
    return true;
}
}  // namespace

void ValueRecordWriter::WriteS32(int32_t value) { PutLittleEndian(*this, uint32_t(value)); }
void ValueRecordWriter::WriteF64(double value) { PutLittleEndian(*this, std::bit_cast<uint64_t>(value)); }
void ValueRecordWriter::WriteString(const char* text) { Write(text, uint32_t(std::strlen(text) + 1)); }

bool ValueRecordReader::ReadS32(int32_t& value) {
    uint32_t word;
    if (!GetLittleEndian(*this, word)) return false;
    value = int32_t(word);
    return true;
}

bool ValueRecordReader::ReadF64(double& value) {
    uint64_t word;
    if (!GetLittleEndian(*this, word)) return false;
    value = std::bit_cast<double>(word);
    return true;
}

bool ValueRecordReader::ReadString(std::string& text) {
    text.clear();
    char c;
    while (Read(&c, 1)) {
        if (c == '\0') return true;
        text += c;
    }
    return false;
}

// ---- the record ----

namespace {
// Arrays nested deeper than this are written as undefined and refused when read, which keeps
// both directions' recursion off the end of the stack.
constexpr size_t kMaxNesting = 1000;
// Written for a string without text.
constexpr const char* kNoText = "\x04";

// Int32, int64 and bool values and marked reals go out as plain real records: a record has no
// other way to carry their number, and a ds mark means nothing outside its container.
bool WritesAsReal(uint32_t word) {
    return (word & VALUE_KIND_MASK) == VALUE_REAL || word == VALUE_INT32 || word == VALUE_INT64 || word == VALUE_BOOL;
}

double NumberOf(const ScriptValue& v) {
    switch (v.kind) {
        case VALUE_INT32:
            return v.i32;
        case VALUE_INT64:
            return double(v.i64);
        default:
            return v.real;
    }
}

class RecordWriter {
public:
    explicit RecordWriter(ValueRecordWriter& out) : out_(out) {}

    void Value(const ScriptValue& v) {
        uint32_t word = v.kind;
        if (word == VALUE_STRING) {
            out_.WriteS32(VALUE_STRING);
            const char* text = v.GetText();
            out_.WriteString(text ? text : kNoText);
        } else if (word == VALUE_ARRAY) {
            Array(v.arr);
        } else if (WritesAsReal(word)) {
            out_.WriteS32(VALUE_REAL);
            out_.WriteF64(NumberOf(v));
        } else {
            out_.WriteS32(int32_t(word));
        }
    }

private:
    // An array that contains itself cannot be a tree of records: the repeat goes out as undefined.
    void Array(const ScriptArray* array) {
        bool repeated = std::find(path_.begin(), path_.end(), array) != path_.end();
        if (array && (repeated || path_.size() >= kMaxNesting)) {
            out_.WriteS32(VALUE_UNDEFINED);
            return;
        }
        out_.WriteS32(VALUE_ARRAY);
        out_.WriteS32(array ? array->rowCount : 0);
        if (!array) return;
        path_.push_back(array);
        for (int32_t r = 0; r < array->rowCount; ++r) {
            const ScriptArrayRow& row = array->rows[r];
            out_.WriteS32(row.length);
            for (int32_t k = 0; k < row.length; ++k) Value(row.items[k]);
        }
        path_.pop_back();
    }

    ValueRecordWriter& out_;
    std::vector<const ScriptArray*> path_;
};

bool IsKnownKind(uint32_t word) { return word <= VALUE_ITERATOR || word == VALUE_UNSET; }

class RecordReader {
public:
    explicit RecordReader(ValueRecordReader& in) : in_(in) {}

    // On failure `v` is still releasable: whatever was built so far is complete values.
    bool Value(ScriptValue& v, size_t depth) {
        int32_t signedWord;
        if (!in_.ReadS32(signedWord)) return false;
        uint32_t word = uint32_t(signedWord);
        if (word == VALUE_REAL) return Real(v);
        if (word == VALUE_STRING) return String(v);
        if (word == VALUE_ARRAY) return Array(v, depth);
        if ((word & ~(VALUE_MARK_MAP | VALUE_MARK_LIST)) == VALUE_REAL) {
            // The older form of a marked real (the word alone): its index is gone, so it comes
            // back as a plain real 0 that no container can mistake for one it owns.
            v.kind = VALUE_REAL;
            v.i64 = 0;
            return true;
        }
        if (!IsKnownKind(word)) return false;
        v.kind = word;  // the other kinds carry nothing in the record
        v.i64 = 0;
        return true;
    }

private:
    bool Real(ScriptValue& v) {
        double d;
        if (!in_.ReadF64(d)) return false;
        v.kind = VALUE_REAL;
        v.real = d;
        return true;
    }

    bool String(ScriptValue& v) {
        std::string text;
        if (!in_.ReadString(text)) return false;
        v.SetString(text.c_str());
        return true;
    }

    // Every row and every value takes at least its 4-byte word, so a count the remaining bytes
    // cannot hold is damage, refused before anything is allocated for it.
    bool CountFits(int32_t count) const {
        constexpr uint64_t kMaxCount = UINT32_MAX / sizeof(ScriptValue);
        return count >= 0 && uint64_t(count) <= kMaxCount && uint64_t(count) * 4 <= in_.Remaining();
    }

    bool Array(ScriptValue& v, size_t depth) {
        int32_t rowCount;
        if (depth >= kMaxNesting || !in_.ReadS32(rowCount) || !CountFits(rowCount)) return false;
        v.kind = VALUE_ARRAY;
        v.arr = ScriptArray_Create(&v);
        if (rowCount > 0) Array_GrowRows(v.arr, rowCount);
        for (int32_t r = 0; r < rowCount; ++r) {
            int32_t length;
            if (!in_.ReadS32(length) || !CountFits(length)) return false;
            ScriptArrayRow& row = v.arr->rows[r];
            if (length > 0) Array_GrowRow(row, length);
            for (int32_t k = 0; k < length; ++k) {
                if (!Value(row.items[k], depth + 1)) return false;
            }
        }
        return true;
    }

    ValueRecordReader& in_;
};
}  // namespace

void ScriptValue::WriteToBuffer(ValueRecordWriter& out) const { RecordWriter(out).Value(*this); }

bool ScriptValue::ReadFromBuffer(ValueRecordReader& in) {
    if (RecordReader(in).Value(*this, 0)) return true;
    FreePayload();
    kind = VALUE_UNDEFINED;
    i64 = 0;
    return false;
}
