// Little-endian 32-bit words as bytes, for the network tests and fuzz targets that write the
// protocol's headers by hand.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "net/Net_Socket.h"

namespace nettest {

inline std::string Words(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (uint32_t w : words) {
        uint8_t b[4];
        Net_WriteWord(b, w);
        bytes.append(reinterpret_cast<const char*>(b), 4);
    }
    return bytes;
}

}  // namespace nettest
