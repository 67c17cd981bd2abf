/*
 * Writes the header, options, language and texture chunks field by field, so the order of the
 * calls is the binary layout. Tables of offsets are written first as references to labels, and
 * each label is marked when its record follows. The header's length in front of the rooms depends
 * on the version, and the options have two layouts that end in the same list of constants. Labels
 * of texture page entries can come from the caller or be handed back, which lets other chunks
 * refer to them.
 */
#include "writer/Writer_Chunks.h"

namespace qxwriter {

namespace {

// Empty text becomes the word 0 and not a reference to an empty string in the pool.
void StringOrNone(ChunkBody& body, const std::string& text) {
    if (text.empty()) body.NoString();
    else body.StringRef(text);
}

void Zeros(ChunkBody& body, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) body.U8(0);
}

// Where a record of an offset table is marked: a new label, or the one a page entry was given.
template <typename Item>
Label RecordLabel(ImageWriter& image, const Item&) {
    return image.NewLabel();
}
// Overload resolution prefers this plain function to the template for texture page entries, so
// OffsetTable needs no special case.
Label RecordLabel(ImageWriter& image, const TexturePageInfo& entry) { return entry.label ? *entry.label : image.NewLabel(); }

// A u32 count, then the offset of each record, then the records, each written by `write`.
template <typename Item, typename Write>
void OffsetTable(ImageWriter& image, ChunkBody& body, const std::vector<Item>& items, std::vector<Label>* labels, Write write) {
    // All references are written before any record, so the labels must be kept for the second
    // loop, which marks them in the same order. An empty list leaves just the count 0.
    std::vector<Label> marks;
    body.U32(uint32_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        marks.push_back(RecordLabel(image, items[i]));
        body.Ref(marks.back());
    }
    for (size_t i = 0; i < items.size(); ++i) {
        body.Mark(marks[i]);
        write(items[i]);
    }
    if (labels) *labels = marks;
}

}  // namespace

uint32_t HeaderRoomCountAt(uint8_t version) {
    // Each version added fields in front of the rooms.
    struct Place {
        uint8_t fromVersion;
        uint32_t countAt;
    };
    // Must stay in descending order, since the first row not above the version wins: 15 gives 128,
    // 9 gives 100 and 7 gives 36. The last row matches whatever is left.
    constexpr Place kPlaces[] = {{14, 128}, {13, 124}, {12, 120}, {11, 112}, {10, 104}, {8, 100}, {0, 36}};
    for (const Place& p : kPlaces)
        if (version >= p.fromVersion) return p.countAt;
    return 36;
}

ChunkBody& AddHeaderChunk(ImageWriter& image, const HeaderInfo& h) {
    ChunkBody& body = image.AddChunk("GEN8");
    const uint32_t countAt = HeaderRoomCountAt(h.version);
    body.U8(h.debugByte);
    body.U8(h.version);
    body.U16(0);
    StringOrNone(body, h.fileName);
    StringOrNone(body, h.configName);
    body.U32(h.lastInstanceId);
    body.U32(h.lastTileId);
    body.U32(h.gameId);
    // From offset 24 on, the fields are written up to the first one that the room count cuts.
    uint32_t at = 24;
    bool open = true;
    // Once one field does not fit, `open` stays false, so a smaller field further on cannot slip
    // into the gap. For version 7 the count is at 36: the first field would end at 40, so nothing
    // more is written and `at` stays 24.
    const auto field = [&](uint32_t size) {
        open = open && at + size <= countAt;
        if (open) at += size;
        return open;
    };
    if (field(16)) Zeros(body, 16);
    if (field(4)) StringOrNone(body, h.displayName);
    if (field(4)) body.U32(h.majorVersion);
    if (field(12)) Zeros(body, 12);
    if (field(12)) {
        body.U32(h.width);
        body.U32(h.height);
        body.U32(h.infoFlags);
    }
    if (field(28)) Zeros(body, 28);
    if (field(4)) StringOrNone(body, h.productName);
    if (field(8)) body.U64(0);
    if (field(8)) body.U64(h.featureBits);
    if (field(4)) body.U32(h.steamAppId);
    if (field(4)) body.U32(0);
    // Version 7 gets 36 - 24 = 12 zero bytes here. From version 8 on the fields end exactly at the
    // count, so a changed field size must be matched in HeaderRoomCountAt.
    Zeros(body, countAt - at);  // the unused words in front of an early room count
    body.U32(uint32_t(h.roomOrder.size()));
    for (uint32_t room : h.roomOrder) body.U32(room);
    // This tail lies behind the room list, so its place moves with the number of rooms: for
    // version 15 and three rooms it starts at 128 + 4 + 12 = 144, and the speed is at 184.
    if (h.version >= 14 && h.majorVersion >= 2) {
        Zeros(body, 40);
        body.F32(h.gameSpeed);
    }
    return body;
}

namespace {

// Names and values are always string references, so an empty value does not become the word 0 as
// it would through StringOrNone.
void Constants(ChunkBody& body, const OptionsInfo& o) {
    body.U32(uint32_t(o.constants.size()));
    for (const auto& [name, value] : o.constants) {
        body.StringRef(name);
        body.StringRef(value);
    }
}

void OldLayoutOptions(ChunkBody& body, const OptionsInfo& o) {
    // Each flag takes a whole word holding 1 or 0, whatever its place in `bits`.
    const auto bit = [&](uint32_t b) { body.U32((o.bits & b) ? 1 : 0); };
    for (uint32_t b : {0x1u, 0x2u, 0x4u, 0x8u, 0x10u}) bit(b);
    body.I32(o.scale);
    bit(0x20);
    bit(0x40);
    body.U32(o.windowColour);
    bit(0x80);
    body.U32(o.colourDepthCode);
    body.U32(o.resolutionCode);
    body.U32(o.frequencyCode);
    bit(0x100);
    body.U32(o.stored36);
    for (uint32_t b : {0x200u, 0x400u, 0x800u, 0x1000u, 0x2000u, 0x4000u}) bit(b);
    body.U32(o.stored40);
    bit(0x8000);
    bit(0x10000);
    Zeros(body, 8);
    body.U32(o.imageOffset);
    bit(0x20000);
    body.U32(o.value56);
    bit(0x40000);
    // No word is taken from bit 0x80000; this zero word stands between those of 0x40000 and
    // 0x100000. The layout comes to 35 words, so the constants start at byte 140.
    Zeros(body, 4);
    for (uint32_t b : {0x100000u, 0x200000u, 0x400000u, 0x800000u}) bit(b);
}

void NewLayoutOptions(ChunkBody& body, const OptionsInfo& o) {
    // The old layout begins with a flag word of 0 or 1, so this first word tells the two layouts
    // apart.
    body.I32(INT32_MIN);
    body.I32(o.layoutVersion);
    body.U32(o.bits);
    Zeros(body, 4);
    body.I32(o.scale);
    body.U32(o.windowColour);
    body.U32(o.colourDepthCode);
    body.U32(o.resolutionCode);
    body.U32(o.frequencyCode);
    body.U32(o.stored36);
    body.U32(o.stored40);
    Zeros(body, 8);
    body.U32(o.imageOffset);
    // This word is at byte 56, and the constants start at byte 60. Adding or dropping a word above
    // moves both.
    body.U32(o.value56);
}

}  // namespace

ChunkBody& AddOptionsChunk(ImageWriter& image, const OptionsInfo& options) {
    ChunkBody& body = image.AddChunk("OPTN");
    if (options.oldLayout) OldLayoutOptions(body, options);
    else NewLayoutOptions(body, options);
    Constants(body, options);
    return body;
}

ChunkBody& AddLanguageChunk(ImageWriter& image, const std::vector<std::string>& entries,
                            const std::vector<LanguageInfo>& languages) {
    ChunkBody& body = image.AddChunk("LANG");
    body.U32(1);
    body.U32(uint32_t(languages.size()));
    body.U32(uint32_t(entries.size()));
    for (const std::string& entry : entries) body.StringRef(entry);
    for (const LanguageInfo& language : languages) {
        body.StringRef(language.name);
        body.StringRef(language.region);
        // The texts have no count of their own; the chunk holds only the number of entries. A
        // language with more or fewer texts than that would shift the languages behind it.
        for (const std::string& text : language.texts) body.StringRef(text);
    }
    return body;
}

ChunkBody& AddTexturePageChunk(ImageWriter& image, const std::vector<TexturePageInfo>& entries, std::vector<Label>* entryLabels) {
    ChunkBody& body = image.AddChunk("TPAG");
    OffsetTable(image, body, entries, entryLabels, [&body](const TexturePageInfo& e) {
        // Eleven 16-bit values make a record of 22 bytes, and no padding is put between records.
        for (int16_t v : {e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.targetX, e.targetY, e.targetWidth,
                          e.targetHeight, e.untrimmedWidth, e.untrimmedHeight, e.page})
            body.I16(v);
    });
    return body;
}

ChunkBody& AddTextureChunk(ImageWriter& image, const std::vector<TextureInfo>& textures) {
    ChunkBody& body = image.AddChunk("TXTR");
    std::vector<Label> data;
    OffsetTable(image, body, textures, nullptr, [&](const TextureInfo& t) {
        body.U32(t.flags);
        // The label is made while the record is written, so data[i] belongs to textures[i] in the
        // loop below.
        data.push_back(image.NewLabel());
        body.Ref(data.back());
    });
    for (size_t i = 0; i < textures.size(); ++i) {
        // The alignment must come before the mark, or the reference would point at the padding
        // instead of the first data byte.
        body.Align(8);
        body.Mark(data[i]);
        body.Bytes(textures[i].png);
    }
    return body;
}

std::vector<uint8_t> RawTexturePage(uint32_t width, uint32_t height, uint32_t pixelKind,
                                    const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> page;
    // Lowest byte first, the first word comes out as 52 41 57 20, which is "RAW ". The pixels
    // start at byte 16.
    for (uint32_t word : {0x20574152u, width, height, pixelKind})
        for (int shift = 0; shift < 32; shift += 8) page.push_back(uint8_t(word >> shift));
    page.insert(page.end(), pixels.begin(), pixels.end());
    return page;
}

}  // namespace qxwriter
