#include "image/Image_Data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Format_Number.h"
#include "core/Image_Counts.h"
#include "core/MemoryManager.h"
#include "core/Script_Table.h"
#include "image/Code_Chunks.h"
#include "image/Image_LanguageChunk.h"
#include "image/Image_OptionsChunk.h"
#include "image/Image_Reader.h"
#include "image/Script_Chunks.h"

namespace {

DataImage g_image;
RunnerImageServices g_services;

// A tag compared as one little-endian u32, from its four bytes.
constexpr uint32_t Tag(const char* text) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

// A tag as printable text: its four bytes, up to the first NUL.
struct TagText {
    explicit TagText(uint32_t tag) {
        for (int i = 0; i < 4; ++i) text[i] = char(tag >> (8 * i));
    }
    char text[5] = {};
};

constexpr uint32_t kTagForm = Tag("FORM");
constexpr uint32_t kTagFormReversed = Tag("MROF");
constexpr uint32_t kContainerHeader = 8;
constexpr uint32_t kChunkHeader = 8;
constexpr uint32_t kTexturePageEntry = 22;
constexpr uint32_t kTexturePageIndexAt = 20;

// ---- the chunk table ------------------------------------------------------------------------

void ReadHeaderChunk(ImageReader& body) { Runner_LoadGEN8(body); }
void ReadOptionsChunk(ImageReader& body) { Option_Load(body, g_image.header.version, g_image.inAWindow); }
void ReadLanguageChunk(ImageReader& body) { Language_Load(body); }
void ReadCodeChunk(ImageReader& body) { Code_FixupChunk(body, g_image.newCodeFormat); }
void ReadFunctionChunk(ImageReader& body) { Code_LinkFunctions(body, g_image.newCodeFormat); }
void ReadTextureChunk(ImageReader& body) { Runner_LoadTextures(body); }

// A u32 count and that many u32s: the offset of the list is kept.
uint32_t ReadCountedList(ImageReader& body, uint32_t& count, const char* what) {
    count = body.U32();
    return body.Fits(count, 4, what) ? body.Position() : 0;
}

// The page entries are checked here and patched when "TXTR" has made the textures.
void KeepTexturePages(ImageReader& body) {
    uint32_t count = 0;
    if (!ReadCountedList(body, count, "texture page entries")) return;
    for (uint32_t i = 0; i < count && body.Ok(); ++i) body.View(body.U32(), kTexturePageEntry, "texture page entry");
    g_image.texturePages = body.Begin();
    g_image.texturePagesLength = body.Size();
}

struct ChunkSlot {
    uint32_t tag;
    ChunkHandler handler;
};

// Every tag a data image may hold, with the readers of the chunks that start-up needs (header,
// options, languages, scripts, code, textures); the other owners register theirs. "STRG" and
// "VARI" were read by the first pass; the rest of the readerless ones are never read.
constexpr std::array<ChunkSlot, 30> kBuiltTable{{
    {Tag("GEN7"), {ReadHeaderChunk}},
    {Tag("GENL"), {ReadHeaderChunk}},
    {Tag("GEN8"), {ReadHeaderChunk}},
    {Tag("OPTN"), {ReadOptionsChunk, Option_SetDefaults}},
    {Tag("LANG"), {ReadLanguageChunk}},
    {Tag("EXTN"), {}},
    {Tag("SOND"), {}},
    {Tag("AGRP"), {}},
    {Tag("SPRT"), {}},
    {Tag("BGND"), {}},
    {Tag("PATH"), {}},
    {Tag("SCPT"), {Script_Load, Script_Free}},
    {Tag("GLOB"), {Script_LoadGlobalInit}},
    {Tag("SHDR"), {}},
    {Tag("FONT"), {}},
    {Tag("TMLN"), {}},
    {Tag("OBJT"), {}},
    {Tag("ROOM"), {}},
    {Tag("TPAG"), {KeepTexturePages}},
    {Tag("CODE"), {ReadCodeChunk}},
    {Tag("FUNC"), {ReadFunctionChunk}},
    {Tag("TXTR"), {ReadTextureChunk}},
    {Tag("AUDO"), {}},
    {Tag("STRG"), {}},
    {Tag("VARI"), {}},
    {Tag("DAFL"), {}},
    {Tag("HELP"), {}},
    {Tag("RASP"), {}},
    {Tag("PSPS"), {}},
    {Tag("STAT"), {}},
}};

std::array<ChunkSlot, kBuiltTable.size()> g_chunkTable = kBuiltTable;

ChunkSlot* FindChunkSlot(uint32_t tag) {
    for (ChunkSlot& slot : g_chunkTable)
        if (slot.tag == tag) return &slot;
    return nullptr;
}

// ---- the container --------------------------------------------------------------------------

// Empty when the bytes are a "FORM" container (or its byte-reversed tag) of size L + 8; else why not.
std::string ContainerFault(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kContainerHeader) return Format_Printf("it holds %u bytes, too few for a FORM container", uint32_t(bytes.size()));
    uint32_t tag = 0, length = 0;
    for (int i = 0; i < 4; ++i) {
        tag |= uint32_t(bytes[i]) << (8 * i);
        length |= uint32_t(bytes[4 + i]) << (8 * i);
    }
    if (tag != kTagForm && tag != kTagFormReversed) return "it is not a FORM container";
    if (uint64_t(length) + kContainerHeader != bytes.size())
        return Format_Printf("it holds %u bytes but its FORM length says %u + 8", uint32_t(bytes.size()), length);
    return "";
}

// Prints why the image cannot be played and keeps it as the image's failure; always false.
bool LoadFailed(const std::string& text) {
    out_printf("%s\n", text.c_str());
    g_image.failure = text;
    return false;
}

bool ContainerIsSound(const std::vector<uint8_t>& bytes) {
    const std::string fault = ContainerFault(bytes);
    return fault.empty() || LoadFailed("The data image is damaged: " + fault);
}

// Visits every chunk of a sound container, empty ones included, with a reader on its body.
// Stops at a chunk that overruns the file or that its visitor found damaged, and says how in
// `fault`.
template <typename Visit>
bool WalkChunks(ImageReader& file, std::string& fault, Visit visit) {
    const uint32_t size = file.ImageSize();
    for (uint32_t at = kContainerHeader; at < size;) {
        if (size - at < kChunkHeader) {
            fault = Format_Printf("it ends with %u bytes that hold no chunk", size - at);
            return false;
        }
        const uint32_t tag = file.U32At(at);
        const uint32_t length = file.U32At(at + 4);
        const uint32_t bodyAt = at + kChunkHeader;
        if (length > size - bodyAt) {
            fault = Format_Printf("chunk %s at offset %u claims %u bytes, only %u remain", TagText(tag).text, at, length,
                                  size - bodyAt);
            return false;
        }
        ImageReader body = file.View(bodyAt, length, "chunk");
        visit(tag, body);
        if (!file.Ok()) {
            fault = Format_Printf("chunk %s: %s", TagText(tag).text, file.FaultText().c_str());
            return false;
        }
        at = bodyAt + length;
    }
    return true;
}

// Walks the data image's chunks; a damaged image fails the load with its console line.
template <typename Visit>
bool WalkImageChunks(ImageReader& image, Visit visit) {
    std::string fault;
    return WalkChunks(image, fault, visit) || LoadFailed("The data image is damaged: " + fault);
}

ImageReader ImageOf(std::vector<uint8_t>& bytes, ImageFault& fault) {
    return ImageReader(bytes.data(), uint32_t(bytes.size()), fault);
}

// ---- loading --------------------------------------------------------------------------------

// The whole of a regular file of at most 4 GiB: the game file and the debug file are outside
// input, so a device, a pipe or a folder named there is refused rather than read. The open does
// not block: a FIFO with no writer would hold it for good before it could be looked at.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) <= UINT32_MAX;
    if (ok) {
        bytes.resize(size_t(info.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
            if (got > 0) done += size_t(got);
            else if (got == 0) bytes.resize(done);  // the file shrank while it was read
            else ok = errno == EINTR;
        }
    }
    close(fd);
    if (!ok) bytes.clear();
    return ok;
}

void LoadDebugFile(const std::string& gamePath) {
    if (gamePath.empty()) return;
    std::vector<uint8_t> file;
    if (ReadWholeFile(Runner_DebugInfoPath(gamePath), file)) Runner_LoadDebugInfo(std::move(file));
}

// Why the game file could not be read, for the person who named it; `readError` is the errno the
// read left.
std::string ReadFailureReason(const std::string& path, int readError) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    if (uint64_t(info.st_size) > UINT32_MAX) return "it is larger than 4 GiB";
    return std::strerror(readError != 0 ? readError : EIO);
}

// The whole game file, its reads named "WAD file" in the memory trace.
bool ReadGameFile(const std::string& path) {
    CallStack_Push("WAD file");
    errno = 0;
    const bool read = ReadWholeFile(path, g_image.bytes);
    const int readError = errno;
    CallStack_Pop();
    if (!read) {
        dbg_printf("FAILED to load File %s\n", path.c_str());
        return LoadFailed(Format_Printf("Unable to find game!!: %s (%s)", path.c_str(),
                                        ReadFailureReason(path, readError).c_str()));
    }
    dbg_printf("Loaded File %s(%d)\n", path.c_str(), int32_t(g_image.bytes.size()));
    return true;
}

// The image's path: the program's own for an embedded image, else the game file named, else the
// one the user picks (nobody is asked under "-headless"). Empty when there is none.
std::string GamePath(const GameLoadRequest& request, bool embedded) {
    if (embedded) return request.exePath;
    if (!request.path.empty()) return request.path;
    if (!request.headless && request.askForGameFile) return request.askForGameFile();
    return "";
}

// ---- the passes -----------------------------------------------------------------------------

void ScanHeader(ImageReader& body) {
    dbg_printf("Get Header Information\n");
    GameHeader header = Header_Decode(body);
    if (!body.Ok()) return;
    if (g_image.inAWindow) header.infoFlags &= ~kInfoFullScreen;
    g_image.objectModel = (header.infoFlags & kInfoObjectModel) != 0;
    g_image.noExternalCalls = g_image.noExternalCalls || g_image.returnGame || (header.infoFlags & kInfoNoExternalCalls) != 0;
    g_image.newCodeFormat = header.version >= 15;
    g_image.version2 = header.majorVersion >= 2;
    g_image.header = std::move(header);
    dbg_printf("InitVSLFunctions\n");
    if (g_services.initVslFunctions) g_services.initVslFunctions();
}

void ScanChunk(uint32_t tag, ImageReader& body) {
    if (body.Size() == 0) return;
    switch (tag) {
    case Tag("GEN7"):
    case Tag("GEN8"):
    case Tag("GENL"): ScanHeader(body); break;
    case Tag("CODE"):
        dbg_printf("Code_Load()\n");
        g_image.codePresent = true;
        g_image.codeTable = ReadCountedList(body, g_image.codeCount, "code entries");
        if (body.Ok()) Code_SetImageCode(true, int32_t(g_image.codeCount));
        break;
    case Tag("STRG"):
        dbg_printf("ID_STRG\n");
        g_image.stringTable = ReadCountedList(body, g_image.stringCount, "strings");
        break;
    case Tag("VARI"):
        dbg_printf("VARI_Load()\n");
        VARI_Load(body, g_image.newCodeFormat);
        g_image.variables = body.Begin();
        g_image.variableWords = body.Size() / 4;
        break;
    default: break;
    }
}

// The globals object's counts: the link record's when it gives them, else what "VARI" declared,
// else 0 global variables and 1 instance variable.
void PrepareGlobals() {
    const CodeChunkState& code = CodeChunks();
    int32_t globals = code.variablesRead ? code.globalCount : 0;
    int32_t instances = code.variablesRead ? code.instanceCount : 1;
    if (const GameCodeLinkInfo* link = Code_LinkInfo()) {
        if (link->globalVariableCount > 0) globals = link->globalVariableCount;
        if (link->instanceVariableCount > 0) instances = link->instanceVariableCount;
    }
    g_image.globalCount = globals;
    g_image.instanceCount = instances;
    ImageCounts_SetGlobalVariableCount(globals);
    if (g_services.createGlobals) g_services.createGlobals(globals, instances);
}

void PatchTexturePages(const ImageReader& image) {
    if (g_image.texturePagesLength == 0) return;
    ImageReader pages = image.View(g_image.texturePages, g_image.texturePagesLength, "texture pages");
    const uint32_t count = pages.U32();
    const auto textures = int32_t(g_image.textureIds.size());
    for (uint32_t i = 0; i < count && pages.Ok(); ++i) {
        const uint32_t entry = pages.View(pages.U32(), kTexturePageEntry, "texture page entry").Begin();
        const int16_t page = pages.I16At(entry + kTexturePageIndexAt);
        if (!pages.Ok()) return;
        if (page < 0 || page >= textures) {
            dbg_printf("what!!!!\n");
            continue;
        }
        pages.PutU16At(entry + kTexturePageIndexAt, uint16_t(uint32_t(g_image.textureIds[size_t(page)]) & 0xFFFF));
    }
}

}  // namespace

bool Runner_SetChunkHandler(const char* tag, ChunkHandler handler) {
    if (!tag || std::strlen(tag) != 4) return false;
    ChunkSlot* slot = FindChunkSlot(Tag(tag));
    if (!slot) return false;
    slot->handler = handler;
    return true;
}

void Runner_ResetChunkHandlers() { g_chunkTable = kBuiltTable; }

void Runner_SetImageServices(const RunnerImageServices& services) { g_services = services; }
const RunnerImageServices& Runner_ImageServices() { return g_services; }

const DataImage& Runner_Image() { return g_image; }

std::string Runner_DebugInfoPath(const std::string& gamePath) {
    const size_t slash = gamePath.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = gamePath.rfind('.');
    // A dot that starts the name (".game") marks a hidden file, not an extension.
    if (dot == std::string::npos || dot <= nameAt) return gamePath + ".qxdebug";
    return gamePath.substr(0, dot) + ".qxdebug";
}

void Runner_LoadDebugInfo(std::vector<uint8_t> file) {
    g_image.debugBytes = std::move(file);
    g_image.debugInfo = g_image.debugScripts = g_image.debugInstances = g_image.debugInstanceCount = 0;
    if (!ContainerFault(g_image.debugBytes).empty()) {
        g_image.debugBytes.clear();
        return;
    }
    ImageFault readerFault;
    ImageReader reader = ImageOf(g_image.debugBytes, readerFault);
    std::string fault;
    const bool sound = WalkChunks(reader, fault, [](uint32_t tag, ImageReader& body) {
        dbg_printf("Process Chunk: %s   %d\n", TagText(tag).text, int32_t(body.Size()));
        if (body.Size() == 0) return;
        uint32_t* remembered = nullptr;
        switch (tag) {
        case Tag("DBGI"): remembered = &g_image.debugInfo; break;
        case Tag("SCPT"): remembered = &g_image.debugScripts; break;
        case Tag("INST"): remembered = &g_image.debugInstances; break;
        default: return;
        }
        const uint32_t first = body.U32();
        if (!body.Ok()) return;
        *remembered = body.Position();
        if (tag == Tag("INST")) g_image.debugInstanceCount = first;
    });
    if (!sound) {
        out_printf("The debug information file is damaged: %s\n", fault.c_str());
        g_image.debugBytes.clear();
        g_image.debugInfo = g_image.debugScripts = g_image.debugInstances = g_image.debugInstanceCount = 0;
    }
}

bool RunnerLoadGame(const GameLoadRequest& request) {
    Runner_FreeGameImage();
    Code_Chunks_Reset();
    Code_SetLinkInfo(request.link);
    g_image.inAWindow = request.inAWindow;
    g_image.returnGame = request.returnGame;

    const bool embedded = request.link && request.link->image;
    dbg_printf("RunnerLoadGame: %s\n", request.path.c_str());
    g_image.path = GamePath(request, embedded);
    if (!embedded && g_image.path.empty())
        return LoadFailed("Unable to find game!! Put data.win beside the program, or name a game file with -game <file>.");
    if (!embedded) dbg_printf("RunnerLoadGame() - %s\n", g_image.path.c_str());
    if (request.located) request.located(g_image.path);
    LoadDebugFile(g_image.path);

    dbg_printf("Reading File %s\n", g_image.path.c_str());
    if (embedded) {
        g_image.bytes.assign(request.link->image, request.link->image + request.link->imageSize);
    } else if (!ReadGameFile(g_image.path)) {
        return false;
    }
    if (g_image.bytes.size() >= 4) {
        const uint32_t tag = uint32_t(g_image.bytes[0]) | uint32_t(g_image.bytes[1]) << 8 | uint32_t(g_image.bytes[2]) << 16 |
                             uint32_t(g_image.bytes[3]) << 24;
        if (tag == kTagForm || tag == kTagFormReversed) dbg_printf("IFF wad found\n");
    }
    return ContainerIsSound(g_image.bytes);
}

bool Runner_ScanGameHeader() {
    if (!ContainerIsSound(g_image.bytes)) return false;
    ImageFault fault;
    ImageReader image = ImageOf(g_image.bytes, fault);
    const bool sound = WalkImageChunks(image, ScanChunk);
    return sound && !CodeChunks().unresolvedName;
}

bool LoadGameData() {
    dbg_printf("LoadGameData()\n");
    return Runner_ProcessChunks();
}

bool Runner_ProcessChunks() {
    dbg_printf("initialise everything!\n");
    for (const ChunkSlot& slot : g_chunkTable)
        if (slot.handler.clear) slot.handler.clear();
    PrepareGlobals();

    if (!ContainerIsSound(g_image.bytes)) return false;
    ImageFault fault;
    ImageReader image = ImageOf(g_image.bytes, fault);
    bool everyTagKnown = true;
    const bool sound = WalkImageChunks(image, [&everyTagKnown](uint32_t tag, ImageReader& body) {
        dbg_printf("Process Chunk: %s   %d\n", TagText(tag).text, int32_t(body.Size()));
        if (body.Size() == 0) return;
        const ChunkSlot* slot = FindChunkSlot(tag);
        if (!slot) {
            dbg_printf("unknown Chunk %s:%d\n", TagText(tag).text, int32_t(tag));
            everyTagKnown = false;
            return;
        }
        if (!slot->handler.read) return;
        // The chunk's allocations carry its tag in the memory trace.
        const TagText name(tag);
        CallStack_Push(name.text);
        slot->handler.read(body);
        CallStack_Pop();
    });
    if (const GameCodeLinkInfo* link = Code_LinkInfo()) Code_ResolveLinkNames(*link);
    return sound && everyTagKnown && !CodeChunks().unresolvedName;
}

bool Runner_LoadGEN8(ImageReader& body) {
    GameHeader header = Header_Decode(body);
    if (!body.Ok()) return true;
    if (g_image.inAWindow) header.infoFlags &= ~kInfoFullScreen;
    g_image.header = std::move(header);
    return true;
}

bool Runner_LoadTextures(ImageReader& body) {
    uint32_t count = 0;
    if (!ReadCountedList(body, count, "textures")) return true;
    const ImageReader image = body.Whole();
    g_image.textureIds.assign(count, -1);
    for (uint32_t i = 0; i < count; ++i) {
        ImageReader entry = body.View(body.U32(), 8, "texture entry");
        const uint32_t flags = entry.U32();
        const uint32_t png = entry.U32();
        if (!body.Ok()) return true;
        if (png >= image.ImageSize()) {
            body.Fail(Format_Printf("texture %u: its PNG data at offset %u lies past the image's end", i, png));
            return true;
        }
        // The PNG reader may read up to the image's end and no further.
        const ImageReader data = image.View(png, image.ImageSize() - png, "texture data");
        if (g_services.createTexture) g_image.textureIds[i] = g_services.createTexture(data.Bytes(), data.Size(), (flags & 1) != 0);
    }
    // Without a texture service no page was made: the entries keep their page numbers until one is.
    if (g_services.createTexture) PatchTexturePages(image);
    return true;
}

void Runner_FreeGameImage() {
    g_image = DataImage{};
    Code_SetLinkInfo(nullptr);
    Code_SetImageCode(false, 0);
}
