// The room record of a saved game: settings, the background and view slots, the legacy tiles
// and both instance lists, each instance in its own record. Flags are s32 0 or 1 and read back
// as true when not 0. A reader stops at the first value it cannot read, and refuses a count
// whose entries could not fit in the bytes left.
#include "core/Error_Runtime.h"
#include "core/Value_Convert.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Record.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"

namespace {

// The fewest bytes one entry can take, to bound counts by the bytes left.
constexpr uint64_t kTileBytes = 14 * 4;
// A loose lower bound: with 40 bytes left, a count of 10 passes and 11 is refused. Records that
// run short later are caught by the instance's own Deserialise.
constexpr uint64_t kInstanceBytes = 4;

int32_t Whole(float value) { return Value_RealToInt32(value); }

// Dividing the bytes left avoids a product that could overflow. With 120 bytes left and 56-byte
// tiles, 2 passes and 3 is refused. The sign is tested before the cast, which would turn -1 into a
// huge count.
bool ReadCount(BufferRecordReader& in, uint64_t entryBytes, int32_t& count) {
    return in.ReadS32(count) && count >= 0 && uint64_t(count) <= in.Remaining() / entryBytes;
}

}  // namespace

// ---- the slots ----

void RoomBackground::Write(IBuffer* buffer) const {
    // The order of the fields is the format: nothing in the record names them, so Read must take
    // them in exactly this order.
    BufferRecordWriter out(buffer);
    out.WriteBool(visible);
    out.WriteBool(foreground);
    out.WriteS32(index);
    out.WriteF32(x);
    out.WriteF32(y);
    out.WriteBool(htiled);
    out.WriteBool(vtiled);
    out.WriteF32(hspeed);
    out.WriteF32(vspeed);
    out.WriteF32(xscale);
    out.WriteF32(yscale);
    out.WriteS32(int32_t(blend));
    out.WriteF32(alpha);
}

bool RoomBackground::Read(IBuffer* buffer) {
    BufferRecordReader in(buffer);
    int32_t blendWord = 0;
    // The chain stops at the first failed read, so the fields after it keep the values they had.
    const bool ok = in.ReadBool(visible) && in.ReadBool(foreground) && in.ReadS32(index) && in.ReadF32(x) &&
                    in.ReadF32(y) && in.ReadBool(htiled) && in.ReadBool(vtiled) && in.ReadF32(hspeed) &&
                    in.ReadF32(vspeed) && in.ReadF32(xscale) && in.ReadF32(yscale) && in.ReadS32(blendWord) &&
                    in.ReadF32(alpha);
    // The cast restores the bits that Write stored as signed. It runs on failure too, so a record
    // that ends before the blend leaves it 0.
    blend = uint32_t(blendWord);
    return ok;
}

void RoomView::Write(IBuffer* buffer) const {
    BufferRecordWriter out(buffer);
    out.WriteBool(visible);
    for (float v : {xview, yview, wview, hview}) out.WriteS32(Whole(v));
    for (int32_t v : {xport, yport, wport, hport}) out.WriteS32(v);
    out.WriteF32(angle);
    for (int32_t v : {hborder, vborder, hspeed, vspeed, object, surfaceId}) out.WriteS32(v);
}

bool RoomView::Read(IBuffer* buffer) {
    BufferRecordReader in(buffer);
    // The rectangle is float in memory but whole in the record, so it passes through integers.
    // They start at 0, and a record cut short before the rectangle replaces the old one with
    // zeros.
    int32_t rect[4] = {};
    const bool ok = in.ReadBool(visible) && in.ReadS32(rect[0]) && in.ReadS32(rect[1]) && in.ReadS32(rect[2]) &&
                    in.ReadS32(rect[3]) && in.ReadS32(xport) && in.ReadS32(yport) && in.ReadS32(wport) &&
                    in.ReadS32(hport) && in.ReadF32(angle) && in.ReadS32(hborder) && in.ReadS32(vborder) &&
                    in.ReadS32(hspeed) && in.ReadS32(vspeed) && in.ReadS32(object) && in.ReadS32(surfaceId);
    xview = float(rect[0]);
    yview = float(rect[1]);
    wview = float(rect[2]);
    hview = float(rect[3]);
    return ok;
}

void RoomTile::Write(IBuffer* buffer) const {
    BufferRecordWriter out(buffer);
    // Fourteen values of four bytes make up the 56 of kTileBytes. If a value is dropped here,
    // lower that constant as well, or ReadCount may refuse a complete record.
    out.WriteF32(x);
    out.WriteF32(y);
    for (int32_t v : {background, left, top, width, height}) out.WriteS32(v);
    out.WriteF32(depth);
    out.WriteS32(id);
    out.WriteF32(xscale);
    out.WriteF32(yscale);
    out.WriteS32(int32_t(blend));
    out.WriteF32(alpha);
    out.WriteBool(visible);
}

bool RoomTile::Read(IBuffer* buffer) {
    BufferRecordReader in(buffer);
    int32_t blendWord = 0;
    const bool ok = in.ReadF32(x) && in.ReadF32(y) && in.ReadS32(background) && in.ReadS32(left) &&
                    in.ReadS32(top) && in.ReadS32(width) && in.ReadS32(height) && in.ReadF32(depth) &&
                    in.ReadS32(id) && in.ReadF32(xscale) && in.ReadF32(yscale) && in.ReadS32(blendWord) &&
                    in.ReadF32(alpha) && in.ReadBool(visible);
    blend = uint32_t(blendWord);
    return ok;
}

// ---- the room ----

void CRoom::Serialise(IBuffer* buffer) {
    // A world's bodies cannot be written; the game ends, and the record is written all the same.
    if (physics) Error_Show("ERROR: game_save unavailable for rooms using physics", true);
    // This writer takes turns on one buffer with those the slots and tiles create, so the write
    // position has to live in the buffer, not in a writer.
    BufferRecordWriter out(buffer);
    out.WriteString(caption.c_str());
    out.WriteS32(width);
    out.WriteS32(height);
    out.WriteS32(speed);
    out.WriteBool(persistent);
    out.WriteU32(colour);
    out.WriteBool(showColour);
    out.WriteString(creationCodeText.c_str());
    // No count is written for the backgrounds or the views, so changing ROOM_SLOT_COUNT changes
    // the layout of the record.
    for (const RoomBackground& background : backgrounds) background.Write(buffer);
    out.WriteBool(viewsEnabled);
    for (const RoomView& view : views) view.Write(buffer);
    out.WriteS32(int32_t(tiles.size()));
    for (const RoomTile& tile : tiles) tile.Write(buffer);
    for (InstanceList* list : {&active, &deactivated}) {
        // The count must equal the number of linked instances, because the reader builds exactly
        // that many before it looks for the next list.
        out.WriteS32(list->count);
        for (CInstance* instance = list->head; instance; instance = instance->m_pNext) instance->Serialise(out);
    }
}

bool CRoom::Deserialise(IBuffer* buffer, bool current) {
    BufferRecordReader in(buffer);
    if (!(in.ReadString(caption) && in.ReadS32(width) && in.ReadS32(height) && in.ReadS32(speed) &&
          in.ReadBool(persistent) && in.ReadU32(colour) && in.ReadBool(showColour) && in.ReadString(creationCodeText)))
        return false;
    for (RoomBackground& background : backgrounds)
        if (!background.Read(buffer)) return false;
    if (!in.ReadBool(viewsEnabled)) return false;
    for (RoomView& view : views)
        if (!view.Read(buffer)) return false;
    int32_t count = 0;
    if (!ReadCount(in, kTileBytes, count)) return false;
    tiles.clear();
    // ReadCount has already tied the count to the bytes left, so a damaged count cannot ask for an
    // unbounded allocation.
    tiles.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        // Read into a local first, so a tile cut short is not added to the room.
        RoomTile tile;
        if (!tile.Read(buffer)) return false;
        tiles.push_back(tile);
    }
    // Active first, then deactivated, the order in which Serialise writes them.
    for (bool deactivatedList : {false, true}) {
        if (!ReadCount(in, kInstanceBytes, count)) return false;
        for (int32_t i = 0; i < count; ++i) {
            // The zeros are placeholders until Deserialise fills the instance in. Until it is
            // linked into a list nothing else owns it, hence the delete on failure.
            auto* instance = new CInstance(0, 0, 0, 0, false);
            if (!instance->Deserialise(in, current)) {
                delete instance;
                return false;
            }
            // Deactivated instances keep their written order, while active ones are placed by
            // depth, which is why linking waits until the instance has been read.
            if (deactivatedList) deactivated.Append(instance);
            else active.InsertByDepth(instance);
            if (!current) continue;
            InstanceIdMap_Insert(instance);
            Layer_AddInstance(this, instance);
        }
    }
    return true;
}
