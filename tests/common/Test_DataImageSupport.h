// Shared by the data-image tests: console capture, a clean image module per test, a resolver
// that knows a fixed set of names, and a small image shaped like the game's own.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Code_LinkInfo.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "image/Code_Chunks.h"
#include "image/Image_Data.h"
#include "image/Image_LanguageChunk.h"
#include "image/Image_OptionsChunk.h"
#include "image/Image_Reader.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
#include "writer/Writer_Image.h"

namespace qxtest {

// Both consoles print into one in-memory text while alive.
class ConsoleCapture {
public:
    ConsoleCapture() : debug_(g_pDebugConsole), output_(g_pOutputConsole) { g_pDebugConsole = g_pOutputConsole = &text_; }
    ~ConsoleCapture() {
        g_pDebugConsole = debug_;
        g_pOutputConsole = output_;
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    std::string Text() const { return text_.Text(); }

private:
    TErrStreamConsole text_;
    tagIConsole* debug_;
    tagIConsole* output_;
};

// Resolves the names it was given, and records what it was asked.
class TableResolver : public CodeNameResolver {
public:
    std::map<std::string, int32_t> variables;
    std::map<std::string, int32_t> functions;
    std::vector<std::string> defined;  // "name scope slot" of each DefineVariable
    int32_t allocGlobals = -1, allocInstances = -1;
    uint32_t scopesAt = 0, scopesLength = 0;

    void AllocVariableTables(int32_t globals, int32_t instances) override {
        allocGlobals = globals;
        allocInstances = instances;
    }
    int32_t DefineVariable(const char* name, int32_t scope, int32_t slot) override {
        defined.push_back(std::string(name) + " " + std::to_string(scope) + " " + std::to_string(slot));
        return Find(variables, name);
    }
    int32_t FindOrAddVariable(const char* name) override { return Find(variables, name); }
    int32_t FindFunction(const char* name) override { return Find(functions, name); }
    void LoadLocalScopes(ImageReader tables) override {
        scopesAt = tables.Begin();
        scopesLength = tables.Size();
    }

private:
    static int32_t Find(const std::map<std::string, int32_t>& names, const char* name) {
        auto it = names.find(name);
        return it == names.end() ? -1 : it->second;
    }
};

// Every image module as a fresh process has it, before and after each test.
inline void ResetImageModules() {
    Runner_FreeGameImage();
    Runner_ResetChunkHandlers();
    Runner_SetImageServices({});
    Code_SetNameResolver(nullptr);
    Code_Chunks_Reset();
    Option_Reset();
    Language_Reset();
    Script_Free();
    Runtime_Error_Reset();
}

class DataImageTest : public ::testing::Test {
protected:
    void SetUp() override { ResetImageModules(); }
    void TearDown() override { ResetImageModules(); }

    // Keeps the loader's trace out of the test log; tests that read it capture their own.
    ConsoleCapture quiet_;

    // Loads `bytes` as an embedded image, through a link record that lives as long as the test.
    // Each load is a new game: its first fatal load error is reported.
    bool LoadEmbedded(const std::vector<uint8_t>& bytes, GameLoadRequest request = {}) {
        Runtime_Error_Reset();
        link_ = GameCodeLinkInfo{};
        link_.image = bytes.data();
        link_.imageSize = uint32_t(bytes.size());
        request.link = &link_;
        return RunnerLoadGame(request);
    }
    // Loads and runs both passes; true when all three succeed.
    bool LoadAndRun(const std::vector<uint8_t>& bytes) {
        return LoadEmbedded(bytes) && Runner_ScanGameHeader() && Runner_ProcessChunks();
    }

    GameCodeLinkInfo link_{};
};

inline uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 | uint32_t(bytes.at(at + 2)) << 16 |
           uint32_t(bytes.at(at + 3)) << 24;
}
inline void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = uint8_t(value >> (8 * i));
}

// The image offset of the body of the first chunk tagged `tag`; 0 when there is none.
inline uint32_t ChunkBodyAt(const std::vector<uint8_t>& bytes, const char* tag) {
    for (size_t at = 8; at + 8 <= bytes.size(); at += 8 + U32At(bytes, at + 4))
        if (std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4) == tag) return uint32_t(at + 8);
    return 0;
}

// A header like the game's own: version 15, major version 1, 1280 x 768, flags 0x838, rooms 0-3.
inline qxwriter::HeaderInfo GameLikeHeader() {
    qxwriter::HeaderInfo h;
    h.version = 15;
    h.majorVersion = 1;
    h.width = 1280;
    h.height = 768;
    h.infoFlags = 0x838;
    h.gameId = 77;
    h.displayName = "Type Words";
    h.roomOrder = {0, 1, 2, 3};
    return h;
}

// A fake PNG: a recognisable run of bytes.
inline std::vector<uint8_t> FakePng(uint8_t seed) { return {0x89, 'P', 'N', 'G', seed, seed, seed}; }

// An image with the game's chunk order: header, options, languages, empty-ish tables, an empty
// chunk, texture pages, empty code chunks, strings and two texture pages.
inline std::vector<uint8_t> BuildGameLikeImage() {
    qxwriter::ImageWriter w;
    qxwriter::AddHeaderChunk(w, GameLikeHeader());
    qxwriter::OptionsInfo options;
    options.bits = 0x00CC7816;
    options.scale = -1;
    options.windowColour = 0;
    qxwriter::AddOptionsChunk(w, options);
    qxwriter::AddLanguageChunk(w, {}, {});
    for (const char* tag : {"EXTN", "AGRP", "PATH", "GLOB", "SHDR", "TMLN"}) w.AddChunk(tag).U32(0);
    w.AddChunk("DAFL");
    qxwriter::TexturePageInfo first, second;
    first.page = 0;
    second.page = 1;
    qxwriter::AddTexturePageChunk(w, {first, second});
    w.AddChunk("CODE");
    w.AddChunk("VARI");
    w.AddChunk("FUNC");
    w.AddStringChunk();
    qxwriter::AddTextureChunk(w, {{0, FakePng(1)}, {1, FakePng(2)}});
    return w.Build();
}

}  // namespace qxtest
