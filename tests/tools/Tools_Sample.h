// The small image that both the writer and mkimage tests build, and its bytes checked by hand.
#pragma once
#include <cstdint>
#include <vector>

#include "writer/Writer_Image.h"

namespace qxtest {

// GEN8: u8, u16, i32, a string, no string, f32 and a forward reference to a label in DATA;
// DATA: u16, padding to a multiple of 4, the label, two raw bytes and an f64; then the pool.
inline std::vector<uint8_t> BuildSampleImage() {
    qxwriter::ImageWriter w;
    qxwriter::Label blob = w.NewLabel();
    qxwriter::ChunkBody& gen = w.AddChunk("GEN8");
    gen.U8(0x01);
    gen.U16(0x0302);
    gen.I32(-2);
    gen.StringRef("hi");
    gen.NoString();
    gen.F32(1.5f);
    gen.Ref(blob);
    qxwriter::ChunkBody& data = w.AddChunk("DATA");
    data.U16(0x1234);
    data.Align(4);
    data.Mark(blob);
    data.Bytes(std::vector<uint8_t>{0xAA, 0xBB});
    data.F64(-2.0);
    w.AddStringChunk();
    return w.Build();
}

// offset  bytes                      meaning
inline const std::vector<uint8_t> kSampleImage = {
    'F', 'O', 'R', 'M', 0x4D, 0, 0, 0,        //  0  container; 77 bytes follow (85 in all)
    'G', 'E', 'N', '8', 0x17, 0, 0, 0,        //  8  GEN8, 23-byte body at 16
    0x01,                                     // 16  u8
    0x02, 0x03,                               // 17  u16 0x0302
    0xFE, 0xFF, 0xFF, 0xFF,                   // 19  i32 -2
    0x52, 0, 0, 0,                            // 23  string ref: "hi" at 82
    0, 0, 0, 0,                               // 27  no string
    0x00, 0x00, 0xC0, 0x3F,                   // 31  f32 1.5 = 0x3FC00000
    0x34, 0, 0, 0,                            // 35  ref to the label at 52
    'D', 'A', 'T', 'A', 0x0F, 0, 0, 0,        // 39  DATA, 15-byte body at 47
    0x34, 0x12,                               // 47  u16 0x1234
    0, 0, 0,                                  // 49  padding up to 52
    0xAA, 0xBB,                               // 52  the label: raw bytes
    0, 0, 0, 0, 0, 0, 0, 0xC0,                // 54  f64 -2.0 = 0xC000000000000000
    'S', 'T', 'R', 'G', 0x0F, 0, 0, 0,        // 62  STRG, 15-byte body at 70
    0x01, 0, 0, 0,                            // 70  one string
    0x52, 0, 0, 0,                            // 74  its reference: 82
    0x02, 0, 0, 0,                            // 78  byte length 2
    'h', 'i', 0,                              // 82  the text and its NUL
};

}  // namespace qxtest
