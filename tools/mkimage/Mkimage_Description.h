// The JSON description that mkimage turns into an image:
//   {"chunks": [{"tag": "GEN8", "fields": [{"u32": 5}, {"str": "hello"}, ...]},
//               {"tag": "STRG", "pool": true}]}
// Fields: u8 u16 i16 u32 i32 u64 (integers in range; u64 also as decimal or "0x" text, the only
// way to write 2^64-1), f32 f64 (numbers), str (text, or null for
// "no text"), align (a power of two), label and ref (names; a ref becomes the label's image
// offset), file (a path, relative to the description's folder, embedded whole; with an optional
// "align" in the same object).
#pragma once
#include <filesystem>
#include <string>

#include "Mkimage_Json.h"
#include "writer/Writer_Image.h"

// Adds the chunks that `json` describes to `image`.
void Description_Build(const std::string& json, const std::filesystem::path& baseDir, qxwriter::ImageWriter& image);
