/*
 * Converts between raw bytes and Base64 text around one alphabet string: encoding indexes it
 * directly, while decoding uses a reverse table computed from it at compile time, so the two
 * directions cannot drift apart. Both gather 24 bits at a time in an integer and handle a short
 * last group separately.
 */
#include "core/Base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> table{};
    // -1 marks bytes outside the alphabet; 0 could not, being the value of "A".
    table.fill(-1);
    for (int k = 0; k < 64; ++k) table[uint8_t(kAlphabet[k])] = int8_t(k);
    return table;
}
constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string Base64_Encode(const void* bytes, size_t length) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    std::string out;
    if (!in) return out;
    out.reserve((length + 2) / 3 * 4);
    // The single byte 77 makes the group 0x4D0000, whose top sextets 19 and 16 give "TQ", then
    // "==".
    for (size_t k = 0; k < length; k += 3) {
        size_t left = length - k;
        uint32_t group = uint32_t(in[k]) << 16;
        if (left > 1) group |= uint32_t(in[k + 1]) << 8;
        if (left > 2) group |= in[k + 2];
        out += kAlphabet[group >> 18];
        out += kAlphabet[(group >> 12) & 63];
        out += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

std::string Base64_Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (char ch : text) {
        int8_t value = kDecode[uint8_t(ch)];
        if (value < 0) break;  // "=" and every other stranger end the data
        group = group << 6 | uint32_t(value);
        if (++count == 4) {
            // The conversion to char keeps the low eight bits, so no mask is needed.
            out += char(group >> 16);
            out += char(group >> 8);
            out += char(group);
            group = 0;
            count = 0;
        }
    }
    // A partial final group: two characters carry one byte, three carry two.
    if (count == 2) {
        // "TQ" leaves 19 * 64 + 16 = 1232; dropping the four filler bits gives 77 again.
        out += char(group >> 4);
    } else if (count == 3) {
        out += char(group >> 10);
        out += char(group >> 2);
    }
    return out;
}
