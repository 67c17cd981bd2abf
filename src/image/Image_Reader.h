// The one way anything reads the data image: little-endian values at a cursor, each checked
// against the window the reader may see (the whole image, one chunk's body, one record).
// A read that would leave the window records a fault, returns 0 and leaves the cursor in place;
// once a fault is recorded every later read of the readers sharing it returns 0 as well, so a
// chunk reader may read a whole record and look at Ok() once. The first fault's text is kept
// for the console line that fails the load.
// Offsets are image offsets (from the first byte of the image) throughout; nothing here hands
// out a pointer except Bytes(), for data that other libraries decode (PNG pages, sound data).
#pragma once
#include <cstdint>
#include <string>

// Shared by a reader and every view made from it; it must outlive them.
struct ImageFault {
    bool failed = false;
    std::string text;
};

class ImageReader {
public:
    // The whole image of `size` bytes. The bytes are the runner's own copy, so the in-place
    // patches below may write them.
    ImageReader(uint8_t* image, uint32_t size, ImageFault& fault);

    // A reader over [offset, offset + length) of the image, which must lie inside this reader's
    // window; else a fault naming `what`, and the view is empty.
    ImageReader View(uint32_t offset, uint32_t length, const char* what) const;
    // The rest of this window from the cursor on.
    ImageReader Rest() const { return View(cursor_, end_ - cursor_, "rest"); }
    // The whole image, sharing this reader's fault.
    ImageReader Whole() const { return ImageReader(image_, size_, *fault_); }

    uint32_t Begin() const { return begin_; }
    uint32_t End() const { return end_; }
    uint32_t Size() const { return end_ - begin_; }
    uint32_t Position() const { return cursor_; }
    uint32_t Remaining() const { return end_ - cursor_; }
    uint32_t ImageSize() const { return size_; }
    bool Ok() const { return !fault_->failed; }
    const std::string& FaultText() const { return fault_->text; }

    // Records a fault found by a chunk reader itself (a count its records cannot fill, ...).
    void Fail(const std::string& text) const;

    // Moves the cursor to an image offset inside the window (the end included).
    void Seek(uint32_t offset);
    // Moves the cursor to `offset` bytes from the window's start.
    void SeekInside(uint32_t offset);
    void Skip(uint32_t bytes);

    uint8_t U8();
    uint16_t U16();
    int16_t I16();
    uint32_t U32();
    int32_t I32();
    uint64_t U64();
    float F32();

    // A string reference at the cursor, resolved as StringAt does.
    const char* String();
    // The text of a string reference: null for 0 and for a reference whose length word, text or
    // terminating NUL does not lie inside the image, so a bad reference reads as no text.
    const char* StringAt(uint32_t ref) const;

    // For a count read from the image: true when `count` records of `recordSize` bytes fit in
    // what remains of the window; else a fault naming `what`.
    bool Fits(uint64_t count, uint32_t recordSize, const char* what) const;

    // Reads and in-place writes at an image offset inside the window; the cursor does not move.
    uint32_t U32At(uint32_t offset) const;
    int16_t I16At(uint32_t offset) const;
    void PutU32At(uint32_t offset, uint32_t value) const;
    void PutU16At(uint32_t offset, uint16_t value) const;

    // The window's first byte, for data decoded by other libraries within Size() bytes.
    const uint8_t* Bytes() const { return image_ + begin_; }

private:
    ImageReader(uint8_t* image, uint32_t size, ImageFault& fault, uint32_t begin, uint32_t end);
    // True when `bytes` bytes at image offset `at` lie inside the window; else a fault.
    bool Covers(uint32_t at, uint64_t bytes, const char* what) const;
    uint64_t ReadLE(uint32_t bytes);

    uint8_t* image_;
    uint32_t size_;
    ImageFault* fault_;
    uint32_t begin_;
    uint32_t end_;
    uint32_t cursor_;
};
