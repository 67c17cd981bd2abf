// Files embedded whole in an image (texture pages, sound data), and the image written out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qxwriter {

// The file's bytes; WriterError naming the file when it cannot be read or is past 4 GiB.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Replaces the file's content; WriterError naming the file when it cannot be written.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace qxwriter
