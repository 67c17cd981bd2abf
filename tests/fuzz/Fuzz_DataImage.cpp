// Arbitrary bytes through the whole data-image loader: read, first pass, second pass. Input that
// does not start with "FORM" is wrapped in a container of the right length, so that most runs
// reach the chunk readers instead of stopping at the container check.
//
// The variable tables and the globals object are made as the runner makes them, so a count the
// loader lets through costs what it would cost the runner. No single allocation may exceed
// kAllocationCap: an image of the fuzzer's few kilobytes has no business asking for more, and a
// request beyond it (a count taken from the image unchecked) stops the run.
#include <sanitizer/allocator_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Fuzz_Support.h"
#include "assets/Skeleton_Sprite.h"
#include "assets/Sprite_Table.h"
#include "core/Code_LinkInfo.h"
#include "core/Console.h"
#include "core/Object_Base.h"
#include "core/Variable_Names.h"
#include "image/Code_Chunks.h"
#include "image/Image_Data.h"
#include "image/Image_LanguageChunk.h"
#include "image/Image_OptionsChunk.h"
#include "image/Image_Reader.h"
#include "instance/Object_Resource.h"
#include "render/GR_Shader.h"
#include "render/GR_TPage.h"
#include "room/Layer_Room.h"
#include "room/Room_Path.h"
#include "room/Room_Table.h"
#include "room/Room_TimeLine.h"
#include "runner/Runner_StartupChunks.h"
#include "writer/Writer_Assets.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Shaders.h"
#include "writer/Writer_Paths.h"
#include "writer/Writer_Room.h"
#include "writer/Writer_Timelines.h"
#include "writer/Writer_Vector.h"

namespace {

constexpr size_t kAllocationCap = size_t(64) << 20;

void CheckAllocation(const volatile void*, size_t size) {
    if (size <= kAllocationCap) return;
    std::fprintf(stderr, "allocation of %zu bytes, beyond the cap of %zu\n", size, kAllocationCap);
    std::abort();
}
void IgnoreFree(const volatile void*) {}

class SilentConsole : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

// Every name resolves, to an id made from its text, so that chains are patched with many values
// (0 among them, which leaves a chain's distances as they were). The names go into the variable
// tables as the runner's resolver puts them.
class AnyName : public CodeNameResolver {
public:
    void AllocVariableTables(int32_t globalCount, int32_t instanceCount) override {
        Code_Variable_AllocTables(globalCount, instanceCount);
    }
    int32_t DefineVariable(const char* name, int32_t scope, int32_t slot) override {
        Code_Variable_Define(name, scope, slot);
        return Id(name);
    }
    int32_t FindOrAddVariable(const char* name) override { return Id(name); }
    int32_t FindFunction(const char* name) override { return Id(name); }
    void LoadLocalScopes(ImageReader tables) override {
        while (tables.Ok() && tables.Remaining() >= 4) tables.String();
    }

private:
    static int32_t Id(const char* name) {
        const size_t length = std::strlen(name);
        return length == 1 ? -1 : int32_t(length * 977);
    }
};

// Touches the first and the last byte the loader allows, so that a wrong bound shows.
int32_t TouchTexture(const uint8_t* png, uint32_t bound, bool flag) {
    return bound == 0 ? -1 : int32_t(png[0] + png[bound - 1] + (flag ? 1 : 0));
}

// A newer-format image whose sprites take every path of the sprite reader: frames on page
// entries, packed masks, and the vector and skeleton kinds.
std::string SpriteSeed() {
    qxwriter::ImageWriter w;
    qxwriter::HeaderInfo header;
    header.majorVersion = 2;
    qxwriter::AddHeaderChunk(w, header);
    const qxwriter::Label page = w.NewLabel();
    qxwriter::SpriteInfo bitmap;
    bitmap.name = "spr_bitmap";
    bitmap.width = bitmap.height = 9;
    bitmap.frames = {page, std::nullopt};
    bitmap.masks = {std::vector<uint8_t>(81, 1), std::vector<uint8_t>(81, 0)};
    qxwriter::SpriteInfo extended = bitmap;
    extended.name = "spr_extended";
    extended.extended = true;
    qxwriter::SpriteInfo vector = extended;
    vector.name = "spr_vector";
    vector.kind = 1;
    qxwriter::VectorDataInfo shape;
    shape.bounds = {0, 8, 0, 8};
    shape.frames.push_back({});
    vector.vectorData = qxwriter::BuildVectorData(shape);
    qxwriter::SpriteInfo skeleton = extended;
    skeleton.name = "spr_skeleton";
    skeleton.kind = 2;
    skeleton.skeleton = "{}";
    skeleton.atlas = "atlas";
    skeleton.atlasImage = {0x89, 'P', 'N', 'G'};
    qxwriter::AddSpriteChunk(w, {bitmap, std::nullopt, extended, vector, skeleton}, true);
    qxwriter::TexturePageInfo entry;
    entry.sourceWidth = entry.sourceHeight = 9;
    entry.label = page;
    qxwriter::AddTexturePageChunk(w, {entry});
    w.AddStringChunk();
    const std::vector<uint8_t> bytes = w.Build();
    return std::string(bytes.begin(), bytes.end());
}

// Shaders in both entry layouts, with an empty slot between them, and every text present.
std::string ShaderSeed() {
    qxwriter::ImageWriter w;
    qxwriter::AddHeaderChunk(w, qxwriter::HeaderInfo{});
    qxwriter::ShaderInfo older;
    older.name = "sh_older";
    for (size_t i = 0; i < older.texts.size(); ++i) older.texts[i] = "text " + std::to_string(i);
    older.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    qxwriter::ShaderInfo newer = older;
    newer.name = "sh_newer";
    newer.type = 0x80000001u;
    newer.blocks[0] = {8, 16};
    newer.extraOffsets = {4, 8};
    qxwriter::AddShaderChunk(w, {older, std::nullopt, newer});
    w.AddStringChunk();
    const std::vector<uint8_t> bytes = w.Build();
    return std::string(bytes.begin(), bytes.end());
}

// Paths of both kinds (one with a precision out of range) and timelines whose moments carry
// event records with and without actions, and none.
std::string PathAndTimelineSeed() {
    qxwriter::ImageWriter w;
    qxwriter::AddHeaderChunk(w, qxwriter::HeaderInfo{});
    qxwriter::PathInfo straight;
    straight.name = "path_straight";
    straight.points = {{0, 0, 100}, {64, 0, 50}, {64, 64, 100}};
    qxwriter::PathInfo smooth = straight;
    smooth.name = "path_smooth";
    smooth.kind = 1;
    smooth.precision = 12;
    qxwriter::AddPathChunk(w, {straight, std::nullopt, smooth});
    qxwriter::TimelineInfo timeline;
    timeline.name = "tl_moments";
    timeline.moments = {{1, qxwriter::ObjectEventInfo{0, {3}}}, {4, qxwriter::ObjectEventInfo{}}, {9, std::nullopt}};
    qxwriter::AddTimelineChunk(w, {std::nullopt, timeline});
    w.AddStringChunk();
    const std::vector<uint8_t> bytes = w.Build();
    return std::string(bytes.begin(), bytes.end());
}

// A layer-format room whose layer list holds a layer of every kind (and one of no kind), with the
// asset layer's tile and sprite lists and the tilemap's words.
std::string RoomLayerSeed() {
    qxwriter::ImageWriter w;
    qxwriter::HeaderInfo header;
    header.majorVersion = 2;
    qxwriter::AddHeaderChunk(w, header);
    qxwriter::RoomInfo room;
    room.name = "room_layers";
    room.layerFormat = true;
    room.instances = {{0, 0, 0, 100001}};
    qxwriter::RoomLayerInfo background;
    background.name = "Background";
    background.kind = 1;
    background.stretch = true;
    qxwriter::RoomLayerInfo instances;
    instances.id = 1;
    instances.instances = {100001, 100002};
    qxwriter::RoomLayerInfo assets;
    assets.id = 2;
    assets.kind = 3;
    assets.tiles = std::vector<qxwriter::RoomTileInfo>(2);
    assets.sprites = std::vector<qxwriter::RoomLayerSpriteInfo>(1);
    assets.sprites->front().name = "graphic";
    qxwriter::RoomLayerInfo tilemap;
    tilemap.name = "Tiles";
    tilemap.id = 3;
    tilemap.kind = 4;
    tilemap.width = 3;
    tilemap.height = 2;
    tilemap.words = {1, 2, 0x10000003};
    qxwriter::RoomLayerInfo none;
    none.id = 4;
    none.kind = 0;
    room.layers = {background, instances, assets, tilemap, none};
    qxwriter::AddRoomChunk(w, {room, std::nullopt}, header.version);
    w.AddStringChunk();
    const std::vector<uint8_t> bytes = w.Build();
    return std::string(bytes.begin(), bytes.end());
}

// Where the page images' touched bytes go: a result nobody reads would let the reads, and with
// them the check of the page image's bounds, be optimised away.
volatile int32_t g_touchedPageBytes = 0;

// What a skeleton back end would be handed for each skeleton sprite: the entry's bounds are
// checked against the image, its texts unscrambled and its page image touched at both ends.
void ReadSkeletonEntries() {
    for (int32_t i = 0; i < Sprite_Count(); ++i) {
        SkeletonEntry entry;
        if (const CSprite* sprite = Sprite_Get(i); sprite && Skeleton_ReadEntry(*sprite, Runner_Image().bytes, entry))
            g_touchedPageBytes = TouchTexture(entry.png, entry.pngLength, false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::Plant(argc, argv,
                       {{"sprites", SpriteSeed()}, {"shaders", ShaderSeed()}, {"paths_timelines", PathAndTimelineSeed()},
                        {"room_layers", RoomLayerSeed()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentConsole silent;
    static AnyName names;
    static const int hooked = __sanitizer_install_malloc_and_free_hooks(CheckAllocation, IgnoreFree);
    if (!hooked) std::abort();
    g_pDebugConsole = g_pOutputConsole = &silent;
    // The object, room, sprite, path and timeline readers take part too, and the runner's globals object; the fuzzer's
    // own resolver and texture service replace the runner's, and no builtins are registered.
    static const RunnerImageServices services = [] {
        Runner_RegisterChunkOwners();
        RunnerImageServices own = Runner_ImageServices();
        own.initVslFunctions = nullptr;
        own.createTexture = TouchTexture;
        return own;
    }();
    Code_SetNameResolver(&names);
    Runner_SetImageServices(services);
    if (size > UINT32_MAX - 8) return 0;

    std::vector<uint8_t> image;
    if (size >= 4 && std::memcmp(data, "FORM", 4) == 0) {
        image.assign(data, data + size);
    } else {
        image = {'F', 'O', 'R', 'M', uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
        image.insert(image.end(), data, data + size);
    }
    GameCodeLinkInfo link{};
    link.image = image.data();
    link.imageSize = uint32_t(image.size());
    GameLoadRequest request;
    request.link = &link;
    if (RunnerLoadGame(request) && Runner_ScanGameHeader() && Runner_ProcessChunks()) ReadSkeletonEntries();

    Room_FreeAll();
    Layer_ResetState();
    Path_FreeAll();
    TimeLine_FreeAll();
    Object_FreeAll();
    Sprite_UnloadAll();
    Shader_FreeAll();
    GR_TPE_ResetState();
    Runner_FreeGameImage();
    Code_Chunks_Reset();
    Code_Variable_FreeTables();
    if (GlobalVariableObject) QxObjectBase_Release(GlobalVariableObject);
    GlobalVariableObject = nullptr;
    Option_Reset();
    Language_Reset();
    return 0;
}
