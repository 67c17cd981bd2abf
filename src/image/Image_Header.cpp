/*
 * Turns a header chunk body into a GameHeader whose set of fields depends on the version byte near
 * its start. Header_RoomCountAt gives the offset of the room count, and Header_Decode uses that
 * one number both to decide which optional fields exist and to find the rooms. The reader comes by
 * value, so the caller's cursor stays put while a fault still reaches the caller.
 */
#include "image/Image_Header.h"

#include "core/Format_Number.h"
#include "image/Image_Reader.h"

namespace {
std::string Text(const char* text) { return text ? text : ""; }
}  // namespace

uint32_t Header_RoomCountAt(uint8_t version) {
    if (version < 8) return 36;
    if (version < 10) return 100;
    switch (version) {
    case 10: return 104;
    case 11: return 112;
    case 12: return 120;
    case 13: return 124;
    default: return 128;
    }
}

GameHeader Header_Decode(ImageReader body) {
    GameHeader h;
    h.offset = body.Begin();
    h.debugByte = body.U8();
    h.version = body.U8();
    const uint32_t countAt = Header_RoomCountAt(h.version);
    // A field exists only if it ends at or before the room count: the 4 bytes at 100 end at 104,
    // which passes for version 10 (count at 104) but not for version 9 (count at 100).
    const auto has = [countAt](uint32_t at, uint32_t size) { return at + size <= countAt; };

    body.SeekInside(4);
    h.fileName = Text(body.String());
    h.configName = Text(body.String());
    h.lastInstanceId = body.U32();
    h.lastTileId = body.U32();
    h.gameId = body.U32();
    // Before version 8 the rooms start at 40, where later versions keep the display name.
    if (has(40, 8)) {
        body.SeekInside(40);
        h.displayName = Text(body.String());
        h.majorVersion = body.U32();
    }
    if (has(60, 12)) {
        body.SeekInside(60);
        h.width = body.U32();
        h.height = body.U32();
        h.infoFlags = body.U32();
        // Only damage asks for more: the window could not be made, and the player would be told
        // to look at the graphics drivers instead of at the file.
        if (h.width > kHeaderLargestWindowSide || h.height > kHeaderLargestWindowSide)
            body.Fail(Format_Printf("the header asks for a window of %ux%u pixels, more than any screen holds", h.width,
                                    h.height));
    }
    if (has(100, 4)) {
        body.SeekInside(100);
        h.productName = Text(body.String());
    }
    if (has(112, 8)) {
        body.SeekInside(112);
        h.featureBits = body.U64();
    }
    if (has(120, 4)) {
        body.SeekInside(120);
        h.steamAppId = body.U32();
    }

    body.SeekInside(countAt);
    const uint32_t rooms = body.U32();
    // A damaged count is stopped here, before reserve could ask for memory the body cannot back.
    if (body.Fits(rooms, 4, "room order")) {
        h.roomOrder.reserve(rooms);
        for (uint32_t i = 0; i < rooms; ++i) h.roomOrder.push_back(body.U32());
    }
    if (h.version >= 14 && h.majorVersion >= 2) {
        body.Skip(40);
        h.gameSpeed = body.F32();
        // A failed read also gives 0, so Ok() is what tells a missing speed from a stored one.
        h.hasGameSpeed = body.Ok();
    }
    return h;
}
