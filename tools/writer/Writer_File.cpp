/*
 * Moves whole files between disk and byte vectors, turning stream failures into WriterError.
 */
#include "writer/Writer_File.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "writer/Writer_Label.h"

namespace qxwriter {

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw WriterError("cannot open \"" + path + "\": " + std::strerror(errno));
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw WriterError("cannot read \"" + path + "\"");
    // Lengths and offsets in an image are 32-bit words, so anything above UINT32_MAX bytes could
    // not be described.
    if (bytes.size() > UINT32_MAX) throw WriterError("\"" + path + "\" is larger than an image can hold");
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes what is still buffered, so the check below also sees a failure of the last
    // write, as well as a failed open.
    out.close();
    if (!out) throw WriterError("cannot write \"" + path + "\"");
}

}  // namespace qxwriter
