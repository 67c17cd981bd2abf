// The data image: a "FORM" container of tagged chunks holding all of the game's content.
// RunnerLoadGame copies it once into memory the runner owns (the embedded image stays read-only;
// page indices and reference chains are patched in the copy). The first pass
// (Runner_ScanGameHeader) reads the header, code, strings and variables before the window exists;
// the second (Runner_ProcessChunks) hands every chunk to its owner through the chunk table.
// Every read goes through ImageReader: a chunk, offset or count that points outside the image
// fails the load with a console line, never a crash.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image/Image_Header.h"

class ImageReader;
struct GameCodeLinkInfo;

// What the game's start-up knows when it loads the image, and what it does at the steps that are
// its own.
struct GameLoadRequest {
    const GameCodeLinkInfo* link = nullptr;  // the compiled game's record, or null
    std::string path;     // the game file named so far ("-game", "data.win"); empty when none
    std::string exePath;   // the program's own path: an embedded image's name, for its neighbours
    bool inAWindow = false;   // "-inawindow": the full-screen flags are cleared
    bool returnGame = false;  // launched by another game: no external calls
    bool headless = false;    // "-headless": nobody is asked for a game file
    // Asks the user for a game file when none is named; the path chosen, or empty.
    std::string (*askForGameFile)() = nullptr;
    // The game's path is settled: the working folder and "options.ini" follow from it.
    void (*located)(const std::string& path) = nullptr;
};

// A chunk owner's reader and the reset of its tables. `read` gets the chunk's body; a damaged body
// is reported by recording a fault on the reader (ImageReader::Fail or a read past its end),
// which ends the pass. Nothing else of a reader's result is looked at.
struct ChunkHandler {
    void (*read)(ImageReader& body) = nullptr;
    void (*clear)() = nullptr;  // run by "initialise everything!" at the start of the second pass
};

// Fills the table's slot for one of the known tags ("SPRT", "ROOM", ...). False for a tag the
// table does not know: such a chunk is an unknown chunk and fails the pass.
bool Runner_SetChunkHandler(const char* tag, ChunkHandler handler);
// The table as built: the readers of the chunks that start-up needs, the other known tags
// without one.
void Runner_ResetChunkHandlers();

// Services of subsystems that register themselves when they land; unset ones are skipped.
struct RunnerImageServices {
    // Registers every builtin family; called when the first pass meets the header.
    void (*initVslFunctions)() = nullptr;
    // Creates the globals object when none exists yet, with max(global, instance) slots.
    void (*createGlobals)(int32_t globalCount, int32_t instanceCount) = nullptr;
    // Creates a texture from a page's data (PNG or a raw block) of at most `bound` bytes, which
    // it only reads; its id, negative on failure.
    int32_t (*createTexture)(const uint8_t* png, uint32_t bound, bool flag) = nullptr;
};
void Runner_SetImageServices(const RunnerImageServices& services);
const RunnerImageServices& Runner_ImageServices();

// Image state kept while the game runs. Offsets are image offsets; 0 means none.
struct DataImage {
    std::vector<uint8_t> bytes;  // the runner's own copy; the link record is the code support's
    std::string path;  // the game file, or the program's own path for an embedded image
    // Why the image could not be loaded or a pass found it damaged, as the console said; empty
    // while nothing failed.
    std::string failure;
    bool inAWindow = false;
    bool returnGame = false;

    GameHeader header;
    bool noExternalCalls = false;
    bool objectModel = false;
    bool newCodeFormat = false;  // bytecode version 15 and later
    bool version2 = false;       // header major version 2 and later

    bool codePresent = false;
    uint32_t codeCount = 0;  // "CODE": entry count and the table of entry offsets
    uint32_t codeTable = 0;
    uint32_t stringCount = 0;  // "STRG": count and the table of string references
    uint32_t stringTable = 0;
    uint32_t variables = 0;  // "VARI" body and its length in words
    uint32_t variableWords = 0;
    uint32_t texturePages = 0;  // "TPAG" body, for "TXTR"
    uint32_t texturePagesLength = 0;
    std::vector<int32_t> textureIds;

    int32_t globalCount = 0;  // the globals object's counts, as the second pass chose them
    int32_t instanceCount = 0;

    // The debug-information file, with its remembered chunks (offsets into `debugBytes`).
    std::vector<uint8_t> debugBytes;
    uint32_t debugInfo = 0;
    uint32_t debugScripts = 0;
    uint32_t debugInstances = 0;
    uint32_t debugInstanceCount = 0;
};
const DataImage& Runner_Image();

// Locates and reads the image, in this order: the path (the link record's embedded image under the
// program's path, else the game file, else the one the user is asked for), the request's own
// steps for the located game, the debug-information file beside it, then the image itself (a
// regular file of at most 4 GiB). False when there is no image or it is not a "FORM" container
// whose size is its length plus 8, with a console line that DataImage::failure keeps: how to name
// a game, why the file could not be read, or how it is damaged.
bool RunnerLoadGame(const GameLoadRequest& request);
// The debug-information file's name for a game file: the extension of the path's last component
// replaced by ".qxdebug", or ".qxdebug" appended when it has none.
std::string Runner_DebugInfoPath(const std::string& gamePath);
// Indexes a debug-information file; a damaged one is reported and dropped.
void Runner_LoadDebugInfo(std::vector<uint8_t> file);

// First pass: header, code, strings, variables. False when the image is damaged or a variable
// did not resolve.
bool Runner_ScanGameHeader();
// Prints "LoadGameData()\n" and runs the second pass.
bool LoadGameData();
// Second pass: every chunk to its owner. False when a chunk is unknown or damaged, or a name
// did not resolve.
bool Runner_ProcessChunks();
// The header in the second pass.
bool Runner_LoadGEN8(ImageReader& body);
// Creates the "TXTR" pages and points the "TPAG" entries at their textures.
bool Runner_LoadTextures(ImageReader& body);

// Forgets the image, its link record and the debug file, and everything read from them.
void Runner_FreeGameImage();
