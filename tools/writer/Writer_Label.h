// Names for positions in an image whose addresses are known only when the whole image is laid out.
#pragma once
#include <cstdint>
#include <stdexcept>

namespace qxwriter {

// Every fault in building an image (bad tag, label marked twice or never, image over 4 GiB, ...).
class WriterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A position in the finished image: marked once in some chunk body, referenced from anywhere.
struct Label {
    uint32_t id;
};

// Hands out the labels of one image, so the string pool and the chunk bodies share one numbering.
class LabelSource {
public:
    Label New() { return Label{count_++}; }
    uint32_t Count() const { return count_; }

private:
    uint32_t count_ = 0;
};

}  // namespace qxwriter
