// A 512 x 512 tilemap of 16-pixel tiles scrolling under a 1280 x 768 view, drawn each frame by the
// layer drawing's tilemap routine: the view moves 3 pixels right and 2 down a frame (wrapping
// inside the map), so each frame culls to about 81 x 49 cells of random tiles, a quarter of them
// empty and the rest mirrored, flipped and rotated at random.
//
// The figures to read:
//   tiles/s        tiles drawn per second in whole frames (begin, the tilemap, present) on OpenGL
//                  (offscreen on Mesa's software renderer unless a display is there);
//   above device   CPU nanoseconds per frame, and per tile, spent above the device: the same frames
//                  on the recording device, which draws nothing (it logs every call, so the figure
//                  is an upper bound).
// Medians of five runs each.
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "Bench_Device.h"
#include "assets/Background_Table.h"
#include "core/Code_LinkInfo.h"
#include "image/Image_Data.h"
#include "os/OS_GfxRecord.h"
#include "render/GR_Batch.h"
#include "render/GR_State.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"
#include "room/Layer_Pool.h"
#include "room/Room_Draw.h"
#include "room/Tilemap_Data.h"
#include "writer/Writer_Assets.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Pages.h"

namespace {

constexpr int32_t kViewWidth = 1280, kViewHeight = 768;
constexpr int32_t kMapCells = 512, kTileSize = 16, kTilesetColumns = 16, kTilesetRows = 4;
constexpr int32_t kMapPixels = kMapCells * kTileSize;
constexpr int32_t kStepX = 3, kStepY = 2;

// 64 tiles of 16 x 16 in a 256 x 64 image, each its own colour; one frame each.
std::vector<uint8_t> TilesetImage() {
    qxwriter::ImageWriter w;
    qxwriter::HeaderInfo header;
    header.majorVersion = 2;
    qxwriter::AddHeaderChunk(w, header);
    qxwriter::Picture picture;
    picture.width = kTilesetColumns * kTileSize;
    picture.height = kTilesetRows * kTileSize;
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint32_t tile = y / kTileSize * kTilesetColumns + x / kTileSize;
            for (uint32_t byte : {tile * 37u, tile * 91u, (x + y) * 4u, 255u}) picture.rgba.push_back(uint8_t(byte));
        }
    qxwriter::TexturePacker packer(w, 512);
    qxwriter::BackgroundInfo tileset;
    tileset.name = "ts_bench";
    tileset.page = packer.Add(std::move(picture));
    qxwriter::BackgroundTilesetInfo& t = tileset.tileset.emplace();
    t.tileWidth = t.tileHeight = kTileSize;
    t.columns = kTilesetColumns;
    t.framesPerTile = 1;
    t.tileCount = kTilesetColumns * kTilesetRows;
    for (int32_t i = 0; i < t.tileCount; ++i) t.tileIds.push_back(uint32_t(i));
    qxwriter::AddBackgroundChunk(w, {tileset});
    packer.AddPageEntryChunk();
    w.AddStringChunk();
    packer.AddTextureChunk();
    return w.Build();
}

// The device, the tileset loaded from its image, and the tilemap.
class ScrollingMap {
public:
    explicit ScrollingMap(OS_GfxBackend backend) {
        if (!Bench_StartDevice(backend, kViewWidth, kViewHeight)) return;
        GR_State_SetInterpolation(false);
        image_ = TilesetImage();
        Layers_InUse = true;  // as the header says: backgrounds read their tileset words in it
        Runner_ResetChunkHandlers();
        Background_RegisterChunkReader();
        RunnerImageServices services;
        services.createTexture = GR_Texture_CreateFromPNG;
        Runner_SetImageServices(services);
        link_.image = image_.data();
        link_.imageSize = uint32_t(image_.size());
        GameLoadRequest request;
        request.link = &link_;
        if (!RunnerLoadGame(request) || !Runner_ScanGameHeader() || !Runner_ProcessChunks()) return;
        if (Background_Get(0)->GetTileset().tileWidth != kTileSize) return;
        tilemap_ = Layer_TilemapPool().Take();
        tilemap_->tileset = 0;
        Tilemap_MakeWords(tilemap_, kMapCells, kMapCells);
        std::mt19937 random(20260);
        const uint32_t flags[] = {0, TILE_MIRROR, TILE_FLIP, TILE_ROTATE, TILE_MIRROR | TILE_FLIP | TILE_ROTATE};
        for (int32_t i = 0; i < kMapCells * kMapCells; ++i) {
            const uint32_t index = random() % 4 == 0 ? 0 : 1 + random() % 63;
            tilemap_->tiles[i] = index | flags[random() % 5];
        }
        for (int32_t frame = 0; frame < 3; ++frame) Frame();  // the software renderer compiles on first use
        ready_ = true;
    }
    ~ScrollingMap() {
        if (tilemap_) {
            delete[] tilemap_->tiles;
            tilemap_->tiles = nullptr;
            tilemap_->ownsTiles = false;
            Layer_TilemapPool().Return(tilemap_);
        }
        Background_ResetState();
        Runner_FreeGameImage();
        Runner_ResetChunkHandlers();
        Runner_SetImageServices({});
        Bench_StopDevice();
    }
    ScrollingMap(const ScrollingMap&) = delete;
    ScrollingMap& operator=(const ScrollingMap&) = delete;

    bool Ready() const { return ready_; }
    // One frame; the tiles drawn.
    int64_t Frame() {
        GR_D3D_BeginFrame();
        const int32_t x = x_, y = y_;
        GR_View_Set(float(x), float(y), kViewWidth, kViewHeight, 0);
        const int64_t before = g_GRBatchStats.trianglesThisFrame;
        Draw_TilemapElement({x, y, x + kViewWidth, y + kViewHeight}, nullptr, tilemap_, 0, 0, 0);
        GR_Batch_Flush();
        const int64_t tiles = (g_GRBatchStats.trianglesThisFrame - before) / 2;
        GR_D3D_EndFrame(true);
        x_ = (x_ + kStepX) % (kMapPixels - kViewWidth);
        y_ = (y_ + kStepY) % (kMapPixels - kViewHeight);
        return tiles;
    }

private:
    std::vector<uint8_t> image_;
    GameCodeLinkInfo link_{};
    CLayerTilemapElement* tilemap_ = nullptr;
    int32_t x_ = 0, y_ = 0;
    bool ready_ = false;
};

void Scroll(benchmark::State& state, OS_GfxBackend backend) {
    ScrollingMap map(backend);
    if (!map.Ready()) {
        state.SkipWithError("no device or no tileset");
        return;
    }
    int64_t tiles = 0;
    for (auto _ : state) {
        tiles += map.Frame();
        if (backend == OS_GfxBackend::Record) {
            OS_GfxRecord_TakeLog();
            OS_GfxRecord_TakeDraws();
        }
    }
    state.SetItemsProcessed(tiles);
    state.counters["tiles/frame"] = double(tiles) / double(state.iterations());
}

void BM_TilemapScroll_OpenGL(benchmark::State& state) { Scroll(state, OS_GfxBackend::OpenGL); }
void BM_TilemapScroll_AboveDevice(benchmark::State& state) { Scroll(state, OS_GfxBackend::Record); }
BENCHMARK(BM_TilemapScroll_OpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TilemapScroll_AboveDevice)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_RunWithDevices(argc, argv, reporter);
    const double glNs = reporter.nanoseconds["BM_TilemapScroll_OpenGL/real_time"];
    const double aboveNs = reporter.nanoseconds["BM_TilemapScroll_AboveDevice/real_time"];
    const double tilesPerFrame = reporter.counters["BM_TilemapScroll_OpenGL/real_time"]["tiles/frame"];
    if (glNs > 0 && tilesPerFrame > 0)
        std::printf("tilemap scroll: %.0f tiles per frame, %.3g tiles per second on OpenGL; %.0f ns per frame "
                    "(%.1f ns per tile) above the device\n",
                    tilesPerFrame, tilesPerFrame * 1e9 / glNs, aboveNs, aboveNs / tilesPerFrame);
    return 0;
}
