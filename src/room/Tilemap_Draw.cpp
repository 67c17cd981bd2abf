// Tilemaps and single tile words: the tileset's texture coordinates, the fast path into the
// vertex batch and the general path through the background's general quad.
#include "room/Tilemap_Draw.h"

#include <algorithm>
#include <utility>

#include "assets/Background_Table.h"
#include "core/Value_Convert.h"
#include "render/GR_Batch.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"
#include "room/Layer_Types.h"
#include "room/Room_Draw.h"
#include "room/Tilemap_Data.h"

namespace {

constexpr uint32_t kQuadVertices = 6;
constexpr int64_t kQuadsPerChunk = GR_BATCH_MAX_VERTICES / kQuadVertices;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kAllWhite = -1;

enum Corner { kTL = 0, kTR = 1, kBL = 2, kBR = 3 };
// Two triangles (TL, TR, BL) and (BL, TR, BR).
constexpr int32_t kTriangleCorners[kQuadVertices] = {kTL, kTR, kBL, kBL, kTR, kBR};

// Sizes that address no tile would divide by zero or draw from nowhere.
bool Usable(const BackgroundTileset& t) {
    return t.tileWidth > 0 && t.tileHeight > 0 && t.columns > 0 && t.framesPerTile > 0;
}

// Everything a tile needs, found once per tilemap or tile.
struct TileSource {
    const CBackground* background = nullptr;
    const BackgroundTileset* tileset = nullptr;
    TilesetTexCoords coords;
};

bool FindSource(int32_t index, TileSource& source) {
    source.background = Background_Get(index);
    if (!source.background) return false;
    source.tileset = &source.background->GetTileset();
    return Usable(*source.tileset) && Tileset_GetTexCoords(*source.background, source.coords);
}

struct ImageCell {
    uint32_t column, row;
};
ImageCell CellOf(const BackgroundTileset& t, uint32_t imageTile) {
    return {imageTile % uint32_t(t.columns), imageTile / uint32_t(t.columns)};
}

// The six vertices of one tile with its top-left corner at (x, y); the word's mirror, flip and
// rotate bits move the texture coordinates round the corners, in that order.
void WriteQuad(GR_PrimVertex* out, const TileSource& source, uint32_t imageTile, uint32_t word, float x, float y,
               float z) {
    const TilesetTexCoords& c = source.coords;
    const ImageCell cell = CellOf(*source.tileset, imageTile);
    const float u = float(cell.column) * c.su + c.uo, v = float(cell.row) * c.sv + c.vo;
    float cu[4] = {u, u + c.du, u, u + c.du};
    float cv[4] = {v, v, v + c.dv, v + c.dv};
    if (word & TILE_MIRROR) {
        std::swap(cu[kTL], cu[kTR]);
        std::swap(cu[kBL], cu[kBR]);
    }
    if (word & TILE_FLIP) {
        std::swap(cv[kTL], cv[kBL]);
        std::swap(cv[kTR], cv[kBR]);
    }
    if (word & TILE_ROTATE) {
        // Each corner takes the coordinates of the corner before it, going round anticlockwise.
        constexpr int32_t kFrom[4] = {kBL, kTL, kBR, kTR};  // for TL, TR, BL, BR
        const float pu[4] = {cu[0], cu[1], cu[2], cu[3]}, pv[4] = {cv[0], cv[1], cv[2], cv[3]};
        for (int32_t k = 0; k < 4; ++k) {
            cu[k] = pu[kFrom[k]];
            cv[k] = pv[kFrom[k]];
        }
    }
    const float w = float(source.tileset->tileWidth), h = float(source.tileset->tileHeight);
    const float cx[4] = {x, x + w, x, x + w}, cy[4] = {y, y, y + h, y + h};
    for (uint32_t i = 0; i < kQuadVertices; ++i) {
        const int32_t k = kTriangleCorners[i];
        out[i] = {cx[k], cy[k], z, kWhite, cu[k], cv[k]};
    }
}

// One tile through the background's general quad (a trimmed page entry), its top-left corner at
// (x, y) whatever the turn: a mirrored, flipped or rotated tile is anchored where its corner lands.
void DrawGeneral(const TileSource& source, uint32_t imageTile, uint32_t word, float x, float y) {
    const BackgroundTileset& t = *source.tileset;
    const float s = source.coords.s, tt = source.coords.t;
    const ImageCell cell = CellOf(t, imageTile);
    const float left = (float(t.borderX) + float(cell.column) * float(t.tileWidth + 2 * t.borderX)) * s;
    const float top = (float(t.borderY) + float(cell.row) * float(t.tileHeight + 2 * t.borderY)) * tt;
    const float xsign = (word & TILE_MIRROR) ? -1.0f : 1.0f, ysign = (word & TILE_FLIP) ? -1.0f : 1.0f;
    const bool rotate = (word & TILE_ROTATE) != 0;
    const float hw = float(t.tileWidth) * 0.5f, hh = float(t.tileHeight) * 0.5f;
    const float m = hw - hw * xsign;
    const float px = rotate ? x + hh + hh * ysign : x + m;
    const float py = rotate ? y + m : y + hh - hh * ysign;
    source.background->DrawGeneral(left, top, float(t.tileWidth) * s, float(t.tileHeight) * tt, px, py, xsign / s,
                                   ysign / tt, rotate ? -90.0f : 0.0f, kAllWhite, kAllWhite, kAllWhite, kAllWhite,
                                   1.0f);
}

// The tilemap's cells to visit on the fast path: whole rows and columns outside the visible area
// are left out before any word is read.
struct CellRange {
    int64_t firstColumn, endColumn, firstRow, endRow;
    int64_t Count() const {
        return endColumn > firstColumn && endRow > firstRow ? (endColumn - firstColumn) * (endRow - firstRow) : 0;
    }
};
CellRange Cull(const GR_IntRect& rect, const CLayerTilemapElement& tilemap, const BackgroundTileset& t, float ox,
               float oy) {
    const int64_t tw = t.tileWidth, th = t.tileHeight;
    const int64_t x = Value_RealToInt32(ox), y = Value_RealToInt32(oy);
    return {std::max<int64_t>(0, (rect.left - x) / tw), std::min<int64_t>(tilemap.width, (rect.right + tw - x) / tw),
            std::max<int64_t>(0, (rect.top - y) / th), std::min<int64_t>(tilemap.height, (rect.bottom + th - y) / th)};
}

// Vertices come from the batch a chunk at a time, as many quads as cells remain (at most what
// one request may hold); what the last chunk did not use goes back.
class QuadWriter {
public:
    QuadWriter(DeviceTexture* texture, int64_t cells) : texture_(texture), cellsLeft_(cells) {}
    ~QuadWriter() {
        if (room_ > 0) GR_Batch_ReturnVerts(uint32_t(room_) * kQuadVertices);
    }
    QuadWriter(const QuadWriter&) = delete;
    QuadWriter& operator=(const QuadWriter&) = delete;

    // Called once per cell visited, before its quad (if any) is asked for.
    void Visit() { --cellsLeft_; }
    // Room for one quad; null when the batch gives none.
    GR_PrimVertex* Next() {
        if (room_ == 0) {
            const int64_t quads = std::min(cellsLeft_ + 1, kQuadsPerChunk);
            out_ = static_cast<GR_PrimVertex*>(
                GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, texture_, GR_VERTEX_PRIM, uint32_t(quads) * kQuadVertices));
            if (!out_) return nullptr;
            room_ = quads;
        }
        --room_;
        GR_PrimVertex* quad = out_;
        out_ += kQuadVertices;
        return quad;
    }

private:
    DeviceTexture* texture_;
    int64_t cellsLeft_;
    int64_t room_ = 0;
    GR_PrimVertex* out_ = nullptr;
};

void DrawFast(const GR_IntRect& rect, const TileSource& source, const CLayerTilemapElement& tilemap, float ox,
              float oy, float z) {
    const BackgroundTileset& t = *source.tileset;
    const CellRange range = Cull(rect, tilemap, t, ox, oy);
    const uint32_t mask = Tilemap_EffectiveMask(tilemap);
    QuadWriter writer(source.coords.texture, range.Count());
    for (int64_t row = range.firstRow; row < range.endRow; ++row) {
        const uint32_t* words = tilemap.tiles + row * tilemap.width;
        for (int64_t column = range.firstColumn; column < range.endColumn; ++column) {
            writer.Visit();
            const uint32_t word = words[column] & mask;
            const uint32_t imageTile = Tileset_ImageTile(t, word & TILE_INDEX_MASK, tilemap.frame);
            if (imageTile == 0) continue;
            GR_PrimVertex* quad = writer.Next();
            if (!quad) return;
            WriteQuad(quad, source, imageTile, word, float(column * t.tileWidth) + ox, float(row * t.tileHeight) + oy,
                      z);
        }
    }
}

void DrawEveryCell(const TileSource& source, const CLayerTilemapElement& tilemap, float ox, float oy) {
    const BackgroundTileset& t = *source.tileset;
    const uint32_t mask = Tilemap_EffectiveMask(tilemap);
    for (int64_t row = 0; row < tilemap.height; ++row)
        for (int64_t column = 0; column < tilemap.width; ++column) {
            const uint32_t word = tilemap.tiles[row * tilemap.width + column] & mask;
            const uint32_t imageTile = Tileset_ImageTile(t, word & TILE_INDEX_MASK, tilemap.frame);
            if (imageTile != 0)
                DrawGeneral(source, imageTile, word, float(column * t.tileWidth) + ox, float(row * t.tileHeight) + oy);
        }
}

// The drawing depth for the general path's quads, put back after.
class DepthScope {
public:
    explicit DepthScope(float depth) : saved_(g_GRTransform.depth) { g_GRTransform.depth = depth; }
    ~DepthScope() { g_GRTransform.depth = saved_; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    float saved_;
};

}  // namespace

uint32_t Tileset_ImageTile(const BackgroundTileset& tileset, uint32_t index, int32_t frame) {
    if (index == 0 || frame < 0 || frame >= tileset.framesPerTile) return 0;
    const uint64_t at = uint64_t(index) * uint32_t(tileset.framesPerTile) + uint32_t(frame);
    return at < tileset.tileIds.size() ? tileset.tileIds[at] : 0;
}

bool Tileset_GetTexCoords(const CBackground& tileset, TilesetTexCoords& out) {
    const BackgroundTileset& t = tileset.GetTileset();
    if (const TextureEntry* own = GR_Texture_Get(tileset.GetTextureSlot())) {
        out.texture = own->texture;
        out.du = float(t.tileWidth) * own->invWidth;
        out.dv = float(t.tileHeight) * own->invHeight;
        out.uo = float(t.borderX) * own->invWidth;
        out.vo = float(t.borderY) * own->invHeight;
        out.su = 2 * out.uo + out.du;
        out.sv = 2 * out.vo + out.dv;
        out.s = out.t = 1;
        out.fast = true;
        return out.texture != nullptr;
    }
    const TexturePageEntry* entry = tileset.GetPageEntry();
    if (!entry || entry->cropWidth <= 0 || entry->cropHeight <= 0) return false;
    const TextureEntry* page = GR_Texture_Get(GR_TPE_PageSlot(*entry));
    if (!page || !page->texture) return false;
    out.texture = page->texture;
    // Page texels per image pixel: the source rectangle over the size it shows at. (Over the
    // untrimmed size a trimmed image would shrink every source rectangle by what was trimmed.)
    out.s = float(entry->width) / float(entry->cropWidth);
    out.t = float(entry->height) / float(entry->cropHeight);
    out.fast = entry->xOffset == 0 && entry->yOffset == 0 && entry->cropWidth == entry->untrimmedWidth &&
               entry->cropHeight == entry->untrimmedHeight;
    if (!out.fast) return true;
    out.du = float(t.tileWidth) * out.s * page->invWidth;
    out.dv = float(t.tileHeight) * out.t * page->invHeight;
    const float bu = float(t.borderX) * out.s * page->invWidth, bv = float(t.borderY) * out.t * page->invHeight;
    out.uo = float(entry->x) * page->invWidth + bu;
    out.vo = float(entry->y) * page->invHeight + bv;
    out.su = 2 * bu + out.du;
    out.sv = 2 * bv + out.dv;
    return true;
}

void Draw_TilemapElement(const GR_IntRect& rect, CLayer* layer, CLayerTilemapElement* element, float x, float y,
                         float depth) {
    TileSource source;
    if (!element || !element->tiles || !FindSource(element->tileset, source)) return;
    const float ox = layer ? layer->x + element->x : x, oy = layer ? layer->y + element->y : y;
    const float z = layer ? g_GRTransform.depth : depth;
    if (source.coords.fast) return DrawFast(rect, source, *element, ox, oy, z);
    const DepthScope scope(z);
    DrawEveryCell(source, *element, ox, oy);
}

void Draw_TileData(int32_t tileset, uint32_t tileWord, int32_t frame, float x, float y) {
    TileSource source;
    if (!FindSource(tileset, source)) return;
    const BackgroundTileset& t = *source.tileset;
    const int32_t remainder = frame % t.framesPerTile;
    const int32_t f = remainder < 0 ? remainder + t.framesPerTile : remainder;
    // The fast path shows the word's own bits; the general path the word under the global mask.
    const uint32_t word = source.coords.fast ? tileWord : tileWord & Tilemap_GlobalMask;
    const uint32_t imageTile = Tileset_ImageTile(t, word & TILE_INDEX_MASK, f);
    if (imageTile == 0) return;
    if (!source.coords.fast) return DrawGeneral(source, imageTile, word, x, y);
    auto* quad =
        static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, source.coords.texture, GR_VERTEX_PRIM,
                                                        kQuadVertices));
    if (quad) WriteQuad(quad, source, imageTile, word, x, y, g_GRTransform.depth);
}
