/*
 * Loads a skeleton plug-in from a shared library, checks its function table and keeps it in
 * g_backEnd, where Skeleton_Api hands it out. Control also runs the other way: the plug-in
 * receives kHost at init and calls back through it to make page textures and read files. For a
 * load from memory the caller holds the page image first, lets the plug-in load, then clears it,
 * since CreatePageTexture prefers a held image to the path.
 */
#include "assets/Skeleton_BackEnd.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/Asset_Files.h"
#include "core/Console.h"
#include "os/OS_DynLib.h"
#include "render/GR_Image.h"
#include "render/GR_Texture.h"

namespace {

// Borrowed, not copied: the PNG bytes must stay in memory until the held image is cleared or
// replaced.
struct HeldPageImage {
    const uint8_t* png = nullptr;
    uint32_t length = 0;
    int32_t width = 0, height = 0;
};

struct BackEndState {
    OS_DynLib* library = nullptr;
    std::string path;
    // Points into the library, so it is set only while `library` is open.
    const QxSkeletonPlugin* api = nullptr;
    bool drawNoted = false, fileNoted = false;
    HeldPageImage held;
};
BackEndState g_backEnd;

int32_t TextureFromDecoded(const GR_DecodedImage& image) {
    if (!image) return -1;
    return GR_Texture_Create(image.width, image.height, image.pixels.data(),
                             uint32_t(image.pixels.size() * sizeof(uint32_t)));
}

// The texture of an atlas page: from the held image of a data-image load (its size the one the
// sprite entry gives), else from the page's file (its size the decoded one).
int32_t CreatePageTexture(const char* path, int32_t* width, int32_t* height) {
    const HeldPageImage& held = g_backEnd.held;
    // The call does not use up a held image: each page asked for before the clear is made from it.
    if (held.png) {
        const int32_t texture = TextureFromDecoded(GR_PNG_Load(held.png, held.length));
        if (texture < 0) return -1;
        *width = held.width;
        *height = held.height;
        return texture;
    }
    std::vector<uint8_t> bytes;
    // The decoder takes a 32-bit length, so a larger file is refused rather than cut short. On
    // failure the width and height are left unwritten.
    if (!path || !Asset_ReadFile(path, bytes) || bytes.size() > UINT32_MAX) return -1;
    const GR_DecodedImage image = GR_PNG_Load(bytes.data(), uint32_t(bytes.size()));
    const int32_t texture = TextureFromDecoded(image);
    if (texture < 0) return -1;
    *width = image.width;
    *height = image.height;
    return texture;
}

void DisposePageTexture(int32_t texture) {
    if (texture >= 0) GR_Texture_Free(texture);
}

void* ReadFile(const char* path, int32_t* length) {
    std::vector<uint8_t> bytes;
    if (!path || !Asset_ReadFile(path, bytes) || bytes.size() > size_t(INT32_MAX)) return nullptr;
    // The extra byte holds a closing zero, so text can be read as a C string. A file of 10 bytes
    // takes a block of 11 and still reports a length of 10.
    void* block = std::malloc(bytes.size() + 1);
    if (!block) return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    static_cast<char*>(block)[bytes.size()] = 0;
    *length = int32_t(bytes.size());
    return block;
}

// Blocks from ReadFile come from this program's malloc and must return to its free, as a plug-in
// may be linked to another C runtime.
void FreeBlock(void* block) { std::free(block); }

constexpr QxSkeletonHost kHost = {CreatePageTexture, DisposePageTexture, ReadFile, FreeBlock};

// Every entry after the version word is a function pointer; a table with a gap is refused.
constexpr size_t kFirstFunction = offsetof(QxSkeletonPlugin, init);
// Keeps the walk in AllFunctionsSet, which steps one pointer at a time, from ending part-way
// through an entry.
static_assert((sizeof(QxSkeletonPlugin) - kFirstFunction) % sizeof(void*) == 0);

bool AllFunctionsSet(const QxSkeletonPlugin& table) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&table);
    for (size_t at = kFirstFunction; at < sizeof(QxSkeletonPlugin); at += sizeof(void*)) {
        void* entry;
        std::memcpy(&entry, bytes + at, sizeof entry);
        if (!entry) return false;
    }
    return true;
}

// Why the table cannot be used; empty when it can.
std::string Refusal(const QxSkeletonPlugin* table) {
    // The order matters: the version tells whether the rest of the layout can be relied on, the
    // gap check covers init itself, and init runs last because it starts the plug-in.
    if (!table) return "it has no skeleton table";
    if (table->version != QX_SKELETON_PLUGIN_VERSION) {
        char text[96];
        std::snprintf(text, sizeof text, "its version is 0x%08X, not 0x%08X", table->version,
                      QX_SKELETON_PLUGIN_VERSION);
        return text;
    }
    if (!AllFunctionsSet(*table)) return "its skeleton table is incomplete";
    if (!table->init(&kHost)) return "it did not start";
    return {};
}

// Said once per kind of need: the game may go on loading such files, or drawing such sprites.
void NoteOnce(bool& noted, const std::string& what) {
    if (noted) return;
    noted = true;
    dbg_printf("%s: no skeleton plug-in is in use (-skeletonplugin)\n", what.c_str());
}

}  // namespace

const QxSkeletonPlugin* Skeleton_Api() { return g_backEnd.api; }

bool Skeleton_UsePlugin(const std::string& path) {
    // The command line is read again when the game restarts: the plug-in in use stays, and with
    // it every skeleton made through it.
    if (g_backEnd.api && g_backEnd.path == path) return true;
    // The old plug-in is closed before the new one is opened, so a failed load ends with none in
    // use, not with the old one.
    Skeleton_UseAbsent();
    std::string error;
    OS_DynLib* library = OS_DynLibOpen(path, &error);
    if (!library) {
        dbg_printf("Skeleton plug-in %s cannot be loaded (%s); skeleton sprites will draw nothing\n", path.c_str(),
                   error.c_str());
        return false;
    }
    const auto* table = static_cast<const QxSkeletonPlugin*>(OS_DynLibSymbol(library, QX_SKELETON_PLUGIN_SYMBOL));
    const std::string refusal = Refusal(table);
    if (!refusal.empty()) {
        dbg_printf("Skeleton plug-in %s is not used: %s; skeleton sprites will draw nothing\n", path.c_str(),
                   refusal.c_str());
        OS_DynLibClose(library);
        return false;
    }
    g_backEnd.library = library;
    g_backEnd.api = table;
    g_backEnd.path = path;
    dbg_printf("Skeleton plug-in %s in use\n", path.c_str());
    return true;
}

void Skeleton_UseAbsent() {
    g_backEnd.api = nullptr;
    OS_DynLibClose(g_backEnd.library);
    g_backEnd.library = nullptr;
    g_backEnd.path.clear();
}

void Skeleton_NoteAbsent(const char* spriteName) {
    NoteOnce(g_backEnd.drawNoted, std::string("Skeleton sprite ") + (spriteName ? spriteName : "") + " draws nothing");
}

void Skeleton_NoteFileAbsent(const char* fileName) {
    NoteOnce(g_backEnd.fileNoted, std::string(fileName ? fileName : "") + " cannot load as a skeleton");
}

void Skeleton_HoldPageImage(const uint8_t* png, uint32_t length, int32_t width, int32_t height) {
    g_backEnd.held = {png, length, width, height};
}

void Skeleton_ClearPageImage() { g_backEnd.held = {}; }

void Skeleton_ResetBackEndState() {
    g_backEnd.drawNoted = g_backEnd.fileNoted = false;
    g_backEnd.held = {};
}
