/*
 * Passes record fields to and from a byte buffer at the buffer's own cursor, so fields must be
 * read in the order and with the types they were written. Typed reads arrive as a double and are
 * narrowed to the type asked for, while raw bytes take a separate path with an element size of 1.
 * Neither class frees the buffer it points to.
 */
#include "data/Buffer_Record.h"

#include <algorithm>

#include "core/Value_Convert.h"
#include "data/Buffer_Core.h"

void BufferRecordWriter::Write(const void* data, uint32_t size) {
    // The cap keeps the cast to int32 from turning negative.
    buffer_->WriteData(data, 1, int32_t(std::min<uint32_t>(size, INT32_MAX)));
}

void BufferRecordWriter::WriteS32(int32_t value) { buffer_->Write(buffer_s32, BufferOperand::OfInteger(value)); }
void BufferRecordWriter::WriteU32(uint32_t value) { buffer_->Write(buffer_u32, BufferOperand::OfInteger(value)); }
void BufferRecordWriter::WriteF32(float value) { buffer_->Write(buffer_f32, BufferOperand::OfFloat(value)); }
void BufferRecordWriter::WriteF64(double value) { buffer_->Write(buffer_f64, BufferOperand::OfReal(value)); }

void BufferRecordWriter::WriteString(const char* text) {
    buffer_->Write(buffer_string, BufferOperand::OfText(text ? text : ""));
}

uint64_t BufferRecordReader::Remaining() const {
    // A cursor past the end gives 0; without the floor, the negative difference would become a
    // huge unsigned count.
    return uint64_t(std::max<int64_t>(int64_t(buffer_->m_size) - buffer_->m_cursor, 0));
}

bool BufferRecordReader::Read(void* data, uint32_t size) {
    if (Remaining() < size) return false;
    return buffer_->ReadData(data, 1, int32_t(size)) == int32_t(size);
}

bool BufferRecordReader::ReadTyped(int32_t dataType, double& out) {
    BufferReadResult result;
    if (buffer_->Read(dataType, result) != BUFFER_OK) return false;
    out = result.real;
    return true;
}

bool BufferRecordReader::ReadS32(int32_t& value) {
    double real;
    if (!ReadTyped(buffer_s32, real)) return false;
    value = Value_RealToInt32(real);
    return true;
}

bool BufferRecordReader::ReadU32(uint32_t& value) {
    double real;
    if (!ReadTyped(buffer_u32, real)) return false;
    // Goes through int64 because values such as 3,000,000,000 do not fit in an int32.
    value = uint32_t(Value_RealToInt64(real));
    return true;
}

bool BufferRecordReader::ReadF32(float& value) {
    double real;
    if (!ReadTyped(buffer_f32, real)) return false;
    value = float(real);  // exact: the value was a float
    return true;
}

bool BufferRecordReader::ReadF64(double& value) { return ReadTyped(buffer_f64, value); }

bool BufferRecordReader::ReadBool(bool& value) {
    int32_t word;
    if (!ReadS32(word)) return false;
    value = word != 0;
    return true;
}

bool BufferRecordReader::ReadString(std::string& text) {
    text.clear();
    BufferReadResult result;
    if (buffer_->Read(buffer_string, result) != BUFFER_OK || result.kind != BufferReadResult::Text) return false;
    // The result is only a view of the buffer's bytes, so the text is copied out here. It keeps
    // those characters even when the check below returns false.
    text.assign(result.text, size_t(result.textLength));
    // Past the written bytes means no NUL ended the text: the record was cut short.
    return buffer_->m_cursor <= buffer_->m_usedSize;
}
