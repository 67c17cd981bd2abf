/*
 * Reads and patches little-endian values in the image through a window with a cursor. Reads at the
 * cursor go through ReadLE, which asks Covers before touching a byte and moves the cursor only on
 * success; reads and writes at a given offset ask Covers too but leave the cursor alone. Views and
 * copies have their own window and cursor but share one fault, so a failure in one stops the reads
 * of the others. StringAt differs: it checks against the whole image and records no fault.
 */
#include "image/Image_Reader.h"

#include <bit>

#include "core/Format_Number.h"

ImageReader::ImageReader(uint8_t* image, uint32_t size, ImageFault& fault)
    : ImageReader(image, size, fault, 0, size) {}

ImageReader::ImageReader(uint8_t* image, uint32_t size, ImageFault& fault, uint32_t begin, uint32_t end)
    : image_(image), size_(size), fault_(&fault), begin_(begin), end_(end), cursor_(begin) {}

void ImageReader::Fail(const std::string& text) const {
    if (fault_->failed) return;  // the first fault is the one worth reporting
    fault_->failed = true;
    fault_->text = text;
}

bool ImageReader::Covers(uint32_t at, uint64_t bytes, const char* what) const {
    if (!Ok()) return false;
    // Subtracting from end_ avoids the wrap that at + bytes could have in 32 bits. In a window
    // 100..120, 4 bytes at 116 pass and 5 do not; 0 bytes at 120 pass, which lets Seek reach the
    // end.
    if (at >= begin_ && at <= end_ && bytes <= uint64_t(end_ - at)) return true;
    Fail(Format_Printf("%s: %llu bytes at offset %u lie outside %u..%u", what, (unsigned long long)bytes, at, begin_, end_));
    return false;
}

ImageReader ImageReader::View(uint32_t offset, uint32_t length, const char* what) const {
    // The empty view still shares the fault, so the caller may go on reading from it and gets
    // zeros.
    if (!Covers(offset, length, what)) return ImageReader(image_, size_, *fault_, begin_, begin_);
    return ImageReader(image_, size_, *fault_, offset, offset + length);
}

void ImageReader::Seek(uint32_t offset) {
    if (Covers(offset, 0, "seek")) cursor_ = offset;
}

void ImageReader::SeekInside(uint32_t offset) {
    if (offset > Size()) {
        Fail(Format_Printf("seek: offset %u lies past the %u bytes at %u", offset, Size(), begin_));
        return;
    }
    cursor_ = begin_ + offset;
}

void ImageReader::Skip(uint32_t bytes) {
    if (Covers(cursor_, bytes, "skip")) cursor_ += bytes;
}

uint64_t ImageReader::ReadLE(uint32_t bytes) {
    if (!Covers(cursor_, bytes, "read")) return 0;
    uint64_t value = 0;
    // The lowest byte comes first: 0x34 then 0x12 gives 0x1234, whatever the byte order of the
    // machine.
    for (uint32_t i = 0; i < bytes; ++i) value |= uint64_t(image_[cursor_ + i]) << (8 * i);
    cursor_ += bytes;
    return value;
}

uint8_t ImageReader::U8() { return uint8_t(ReadLE(1)); }
uint16_t ImageReader::U16() { return uint16_t(ReadLE(2)); }
int16_t ImageReader::I16() { return int16_t(ReadLE(2)); }
uint32_t ImageReader::U32() { return uint32_t(ReadLE(4)); }
int32_t ImageReader::I32() { return int32_t(ReadLE(4)); }
uint64_t ImageReader::U64() { return ReadLE(8); }
float ImageReader::F32() { return std::bit_cast<float>(U32()); }

const char* ImageReader::String() { return StringAt(U32()); }

const char* ImageReader::StringAt(uint32_t ref) const {
    // The reference points at the text, with its length in the 4 bytes before it, so anything
    // below 4 has no room for that length. In an image of 100 bytes, a text at 90 may be at most 9
    // long, with its NUL at 99.
    if (ref < 4 || ref > size_) return nullptr;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= uint32_t(image_[ref - 4 + i]) << (8 * i);
    // The NUL must follow the text inside the image: ref + length < size.
    if (length >= size_ - ref || image_[ref + length] != 0) return nullptr;
    return reinterpret_cast<const char*>(image_ + ref);
}

bool ImageReader::Fits(uint64_t count, uint32_t recordSize, const char* what) const {
    if (!Ok()) return false;
    // Dividing keeps a huge count from overflowing a product. With 10 bytes left, 2 records of 4
    // fit and 3 do not.
    if (recordSize == 0 || count <= Remaining() / recordSize) return true;
    Fail(Format_Printf("%s: %llu records of %u bytes do not fit in the %u bytes left at offset %u", what,
                       (unsigned long long)count, recordSize, Remaining(), cursor_));
    return false;
}

uint32_t ImageReader::U32At(uint32_t offset) const {
    if (!Covers(offset, 4, "read")) return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t(image_[offset + i]) << (8 * i);
    return value;
}

int16_t ImageReader::I16At(uint32_t offset) const {
    if (!Covers(offset, 2, "read")) return 0;
    return int16_t(uint16_t(image_[offset] | image_[offset + 1] << 8));
}

void ImageReader::PutU32At(uint32_t offset, uint32_t value) const {
    // The whole range is checked before the first byte is written, so a refused patch changes
    // nothing.
    if (!Covers(offset, 4, "patch")) return;
    for (int i = 0; i < 4; ++i) image_[offset + i] = uint8_t(value >> (8 * i));
}

void ImageReader::PutU16At(uint32_t offset, uint16_t value) const {
    if (!Covers(offset, 2, "patch")) return;
    image_[offset] = uint8_t(value);
    image_[offset + 1] = uint8_t(value >> 8);
}
