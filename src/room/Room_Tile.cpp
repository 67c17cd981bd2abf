// The legacy tiles of a run-time room: one array, kept deepest first for drawing, addressed by id
// and by index. Depths are 32-bit floats and compared exactly, as scripts' depths arrive.
#include <algorithm>

#include "room/Room_Run.h"
#include "room/Room_Table.h"

namespace {

// Half-open: a point on the right or bottom edge is outside.
bool Holds(const RoomTile& tile, float x, float y) {
    // The extent is the scaled size: a tile at x 100, 16 wide with xscale 2, holds 100 up to but
    // not including 132. With a scale of 0 it holds no point.
    return x >= tile.x && x < tile.x + float(tile.width) * tile.xscale && y >= tile.y &&
           y < tile.y + float(tile.height) * tile.yscale;
}

// An emptied array gives its storage back.
void ReleaseIfEmpty(std::vector<RoomTile>& tiles) {
    // clear() would keep the capacity; swapping with a temporary frees it.
    if (tiles.empty()) std::vector<RoomTile>().swap(tiles);
}

void RemoveTilesWhere(std::vector<RoomTile>& tiles, auto doomed) {
    std::erase_if(tiles, doomed);
    ReleaseIfEmpty(tiles);
}

template <typename Change>
void ForEachTileOfDepth(std::vector<RoomTile>& tiles, float depth, Change change) {
    for (RoomTile& tile : tiles)
        if (tile.depth == depth) change(tile);
}

}  // namespace

int32_t CRoom::FindTile(int32_t id) {
    // Deleting and sorting move tiles without updating lastTileIndex, so the remembered index
    // counts only if it is in range and still carries this id. Otherwise the whole array is
    // searched.
    if (lastTileIndex >= 0 && size_t(lastTileIndex) < tiles.size() && tiles[size_t(lastTileIndex)].id == id)
        return lastTileIndex;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].id == id) return lastTileIndex = int32_t(i);
    return -1;
}

int32_t CRoom::AddTile(const RoomTile& tile) {
    // Makes room for ten more at a time. Growth moves the array, so pointers and references to
    // tiles do not survive an add.
    if (tiles.size() >= tiles.capacity()) tiles.reserve(tiles.size() + 10);
    tiles.push_back(tile);
    // Replaces whatever id the passed tile carried, so a copied tile never shares its source's id
    // through the copy.
    tiles.back().id = Room_TakeNextTileId();
    return lastTileIndex = int32_t(tiles.size() - 1);
}

void CRoom::DeleteTile(int32_t index) {
    if (index < 0 || size_t(index) >= tiles.size()) return;
    // Later tiles move down by one, so an index kept from before may now name a different tile.
    tiles.erase(tiles.begin() + index);
    ReleaseIfEmpty(tiles);
}

// Usually already in order: the test spares the sort on most frames.
void CRoom::SortTiles() {
    const auto deeper = [](const RoomTile& a, const RoomTile& b) { return a.depth > b.depth; };
    // The stable sort keeps tiles of equal depth in their existing order, so overlapping ones do
    // not swap in front of each other.
    if (!std::is_sorted(tiles.begin(), tiles.end(), deeper)) std::stable_sort(tiles.begin(), tiles.end(), deeper);
}

void CRoom::HideTileLayer(float depth) {
    ForEachTileOfDepth(tiles, depth, [](RoomTile& tile) { tile.visible = false; });
}

void CRoom::ShowTileLayer(float depth) {
    ForEachTileOfDepth(tiles, depth, [](RoomTile& tile) { tile.visible = true; });
}

void CRoom::ShiftTileLayer(float depth, float dx, float dy) {
    ForEachTileOfDepth(tiles, depth, [&](RoomTile& tile) {
        tile.x += dx;
        tile.y += dy;
    });
}

void CRoom::SetTileLayerDepth(float depth, float newDepth) {
    // The tiles keep their places in the array, which may be out of depth order until SortTiles
    // runs. Tiles moved to a depth already in use can no longer be told apart from that layer by
    // depth.
    ForEachTileOfDepth(tiles, depth, [&](RoomTile& tile) { tile.depth = newDepth; });
}

void CRoom::DeleteTileLayer(float depth) {
    RemoveTilesWhere(tiles, [&](const RoomTile& tile) { return tile.depth == depth; });
}

void CRoom::DeleteTilesAt(float depth, float x, float y) {
    // Removes every tile of the depth that holds the point, where FindTileAt picks just one.
    RemoveTilesWhere(tiles, [&](const RoomTile& tile) { return tile.depth == depth && Holds(tile, x, y); });
}

int32_t CRoom::FindTileAt(float depth, float x, float y) const {
    int32_t found = -1;
    float nearest = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const RoomTile& tile = tiles[i];
        if (tile.depth != depth || !Holds(tile, x, y)) continue;
        // Distance runs from the point to the centre of the scaled tile, and is left squared
        // because it is only compared. For tiles 16 wide at x 0 and x 8 in the same row, a point
        // at x 9 is 1 and 7 from the centres across, so the first wins.
        const float dx = tile.x + float(tile.width) * tile.xscale * 0.5f - x;
        const float dy = tile.y + float(tile.height) * tile.yscale * 0.5f - y;
        const float distance = dx * dx + dy * dy;
        // The strict comparison leaves a tie with the lower index.
        if (found < 0 || distance < nearest) {
            found = int32_t(i);
            nearest = distance;
        }
    }
    return found;
}
