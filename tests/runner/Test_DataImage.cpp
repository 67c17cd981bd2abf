/*
 * Checks how a data image is loaded, from raw bytes to the state the runner keeps. Images are
 * built in memory and enter through RunnerLoadGame, embedded or as a file; Runner_ScanGameHeader
 * and then Runner_ProcessChunks run over them, and the tests compare Runner_Image, Options,
 * Languages and the console text. Calls to the image services and to chunk owners are caught by
 * recording functions that write to globals, which the ImageLoad fixture clears before each test.
 * The last tests use the debug path function and ImageReader on their own, without loading a game.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "common/Test_Support.h"
#include "core/Code_Builtins.h"
#include "core/Image_Counts.h"
#include "core/Options_Runner.h"
#include "image/Image_Header.h"

using qxtest::BuildGameLikeImage;
using qxtest::ChunkBodyAt;
using qxtest::ConsoleCapture;
using qxtest::DataImageTest;
using qxtest::PutU32;
using qxtest::U32At;

namespace {

// Each chunk's tag and body length, in image order.
std::vector<std::pair<std::string, uint32_t>> ChunkList(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<std::string, uint32_t>> chunks;
    // Starts behind the container's tag and length and steps over tag, length and body. A first
    // chunk of 148 bytes at 8 puts the next one at 8 + 8 + 148 = 164. Body lengths are taken as
    // they are, so the image has to be well formed.
    for (size_t at = 8; at + 8 <= bytes.size(); at += 8 + U32At(bytes, at + 4))
        chunks.emplace_back(std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4), U32At(bytes, at + 4));
    return chunks;
}

// Texture creation as the graphics layer would be asked for it.
struct TextureCall {
    // Points into the runner's own copy of the image, so it may be followed only while that image
    // is still loaded.
    const uint8_t* png;
    // The bytes from `png` to the end of the image: a limit for reading, not the size of the
    // picture.
    uint32_t bound;
    bool flag;
};
std::vector<TextureCall> g_textureCalls;
int32_t g_textureIdBase = 0;
int32_t RecordTexture(const uint8_t* png, uint32_t bound, bool flag) {
    g_textureCalls.push_back({png, bound, flag});
    // The call is already in the list when the id is worked out, hence the -1: the first texture
    // gets the base itself. Clearing the list starts the ids over.
    return g_textureIdBase + int32_t(g_textureCalls.size()) - 1;
}

int g_builtinRegistrations = 0;
void CountBuiltinRegistration() { ++g_builtinRegistrations; }

// One pair for each load that gets as far as making the globals, so a test with several loads can
// compare them in order.
std::vector<std::pair<int32_t, int32_t>> g_globalsMade;
void RecordGlobals(int32_t globals, int32_t instances) { g_globalsMade.emplace_back(globals, instances); }

// What a chunk owner registered in the table saw, in order.
std::vector<std::string> g_ownerLog;
void LogSpriteRead(ImageReader& body) {
    // Logs the body's offset in the image and its length, which shows that the owner got exactly
    // its chunk.
    g_ownerLog.push_back("read " + std::to_string(body.Begin()) + " " + std::to_string(body.Size()));
}
void LogSpriteClear() { g_ownerLog.push_back("clear"); }
// Reports through the reader, as a real owner would on finding bad data; it logs nothing.
void FailSpriteRead(ImageReader& body) { body.Fail("sprite 3 names a missing page"); }

// The recorders are plain functions and can keep their notes only in globals, so SetUp empties
// those after the base class has done its own part.
class ImageLoad : public DataImageTest {
protected:
    void SetUp() override {
        DataImageTest::SetUp();
        g_textureCalls.clear();
        g_textureIdBase = 0;
        g_builtinRegistrations = 0;
        g_globalsMade.clear();
        g_ownerLog.clear();
    }

    // Loads `bytes` as an embedded image whose link record names the compiled game's variables and builtins.
    bool LoadWithNames(const std::vector<uint8_t>& bytes, SymbolRef* const* variables, SymbolRef* const* builtins) {
        // The record is a member because it must outlast this call: the names are resolved only in
        // the second pass. The two arrays and the symbols they point to must live as long.
        // Starting from an empty record drops any counts an earlier load put there.
        link_ = GameCodeLinkInfo{};
        link_.image = bytes.data();
        link_.imageSize = uint32_t(bytes.size());
        link_.variableRefs = variables;
        link_.builtinRefs = builtins;
        GameLoadRequest request;
        request.link = &link_;
        return RunnerLoadGame(request);
    }
};

}  // namespace

TEST_F(ImageLoad, GameShapedImageRunsBothPassesWithTheirConsoleLines) {
    const std::vector<uint8_t> bytes = BuildGameLikeImage();
    // Given before the load, so that each service is in place when the second pass calls for it.
    Runner_SetImageServices({CountBuiltinRegistration, RecordGlobals, RecordTexture});
    ConsoleCapture console;
    ASSERT_TRUE(LoadEmbedded(bytes));
    ASSERT_TRUE(Runner_ScanGameHeader());
    ASSERT_TRUE(LoadGameData());

    const auto chunks = ChunkList(bytes);
    ASSERT_EQ(chunks.size(), 16u);
    EXPECT_EQ(chunks[0], (std::pair<std::string, uint32_t>("GEN8", 148)));
    EXPECT_EQ(chunks[1], (std::pair<std::string, uint32_t>("OPTN", 64)));
    EXPECT_EQ(chunks[2], (std::pair<std::string, uint32_t>("LANG", 12)));
    // The whole console text is compared, so a line too many, a missing one or one out of order
    // fails the test. The chunk lines are made from the image itself.
    std::string expected =
        "RunnerLoadGame: \nReading File \nIFF wad found\n"
        "Get Header Information\nInitVSLFunctions\nID_STRG\n"
        "LoadGameData()\ninitialise everything!\n";
    for (const auto& [tag, length] : chunks) expected += "Process Chunk: " + tag + "   " + std::to_string(length) + "\n";
    EXPECT_EQ(console.Text(), expected);

    const GameHeader& h = Runner_Image().header;
    EXPECT_EQ(h.version, 15);
    EXPECT_EQ(h.majorVersion, 1u);
    EXPECT_EQ(h.width, 1280u);
    EXPECT_EQ(h.height, 768u);
    EXPECT_EQ(h.infoFlags, 0x838u);
    EXPECT_EQ(h.gameId, 77u);
    EXPECT_EQ(h.displayName, "Type Words");
    EXPECT_EQ(h.roomOrder, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_FALSE(h.hasGameSpeed);
    EXPECT_TRUE(Runner_Image().newCodeFormat);
    EXPECT_FALSE(Runner_Image().version2);
    EXPECT_FALSE(Runner_Image().codePresent);  // the empty "CODE" chunk is skipped

    // 0x00CC7816 with 0x80000, which the options chunk does not carry.
    EXPECT_EQ(Options().bits, 0x00C47816u);
    EXPECT_EQ(Options().scale, -1);
    EXPECT_EQ(Options().windowColour, 0u);
    EXPECT_EQ(Languages().current, -1);
    // Once for the whole load, although two passes go over the chunks.
    EXPECT_EQ(g_builtinRegistrations, 1);
    // The defaults of 0 globals and 1 instance variable, as nothing here gives other counts.
    EXPECT_EQ(g_globalsMade, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
    EXPECT_EQ(g_textureCalls.size(), 2u);
}

TEST_F(ImageLoad, FileAndEmbeddedImagesLoadAlikeAndTheEmbeddedBytesStayUntouched) {
    const std::vector<uint8_t> bytes = BuildGameLikeImage();
    // Compared after the load to show that the caller's bytes are not written to.
    const std::vector<uint8_t> original = bytes;
    g_textureIdBase = 0x7005;
    Runner_SetImageServices({nullptr, nullptr, RecordTexture});
    ASSERT_TRUE(LoadAndRun(bytes));
    EXPECT_EQ(bytes, original);  // the patches went into the runner's copy
    // Differs because the ids of the new textures were written into the page entries.
    EXPECT_NE(Runner_Image().bytes, original);
    // Copied now, since the next load replaces the runner's image.
    const std::vector<uint8_t> patched = Runner_Image().bytes;
    // Restarts the ids at 0x7005. Otherwise the file's load would write other ids than the
    // embedded one, and the two images could not be equal.
    g_textureCalls.clear();

    qxtest::TempDir dir;
    const std::string path = dir.File("game.win");
    qxtest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    ConsoleCapture console;
    GameLoadRequest request;
    request.path = path;
    ASSERT_TRUE(RunnerLoadGame(request));
    // Unlike an embedded image, a file has its path in these lines, and the number of bytes read.
    EXPECT_EQ(console.Text(), "RunnerLoadGame: " + path + "\nRunnerLoadGame() - " + path + "\nReading File " + path +
                                  "\nLoaded File " + path + "(" + std::to_string(bytes.size()) + ")\nIFF wad found\n");
    ASSERT_TRUE(Runner_ScanGameHeader());
    ASSERT_TRUE(Runner_ProcessChunks());
    EXPECT_EQ(Runner_Image().bytes, patched);
}

namespace {
// A FIFO nobody writes to. Should a reader block in opening it, a writer comes after a few
// seconds to let it go, and the test fails instead of hanging.
class IdleFifo {
public:
    explicit IdleFifo(std::string path) : path_(std::move(path)) {
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
        // Started in the constructor's body, when the lock, the condition and both flags already
        // exist for the thread to use.
        rescuer_ = std::thread([this] {
            std::unique_lock<std::mutex> hold(lock_);
            // True as soon as the destructor sets `finished_`; false only when five seconds have
            // gone by without it.
            if (done_.wait_for(hold, std::chrono::seconds(5), [this] { return finished_; })) return;
            rescued_ = true;
            // Without a reader this open fails at once instead of blocking the thread. With one it
            // ends the reader's wait, and the close then gives it an end of file.
            const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        });
    }
    ~IdleFifo() {
        {
            // The lock is let go before the join: the thread needs it to wake from its wait, so
            // joining while holding it would hang.
            std::lock_guard<std::mutex> hold(lock_);
            finished_ = true;
        }
        done_.notify_one();
        rescuer_.join();
        // Read after the join, when the thread can no longer write to it.
        EXPECT_FALSE(rescued_) << path_ << ": the open waited for a writer";
    }

private:
    std::string path_;
    std::mutex lock_;
    std::condition_variable done_;
    bool finished_ = false;
    bool rescued_ = false;
    std::thread rescuer_;
};
}  // namespace

// Each failure is said once, with why the file could not be read; no game at all says how to name
// one.
TEST_F(ImageLoad, MissingOrUnreadableGameFilesFailTheLoadSayingWhy) {
    qxtest::TempDir dir;
    mkdir(dir.File("folder.win").c_str(), 0700);
    // Declared after `dir`, so it is destroyed first, while the folder is still there.
    IdleFifo fifo(dir.File("fifo.win"));
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir.File("none.win"), "No such file or directory"},
        {dir.File("folder.win"), "it is a folder"},
        {dir.File("fifo.win"), "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        GameLoadRequest request;
        request.path = c.path;
        EXPECT_FALSE(RunnerLoadGame(request)) << c.path;
        const std::string line = "Unable to find game!!: " + c.path + " (" + c.reason + ")";
        EXPECT_NE(console.Text().find("FAILED to load File " + c.path + "\n"), std::string::npos) << console.Text();
        EXPECT_NE(console.Text().find(line + "\n"), std::string::npos) << console.Text();
        // The first and the last place where the text occurs are the same, so it was said exactly
        // once.
        EXPECT_EQ(console.Text().find("Unable to find game"), console.Text().rfind("Unable to find game"));
        // The reason is also kept with the image, word for word as on the console.
        EXPECT_EQ(Runner_Image().failure, line);
    }
    int asked = 0;
    // The callback below captures nothing, so it reaches the counter through a static pointer.
    static int* s_asked = &asked;
    for (bool headless : {false, true}) {
        ConsoleCapture console;
        GameLoadRequest request;
        request.headless = headless;
        request.askForGameFile = [] {
            ++*s_asked;
            // An empty path means that the user chose no file, and the load then ends as if nobody
            // had been asked.
            return std::string();
        };
        EXPECT_FALSE(RunnerLoadGame(request));
        EXPECT_NE(console.Text().find("Unable to find game!! Put data.win beside the program, or name a game file with "
                                      "-game <file>.\n"),
                  std::string::npos)
            << console.Text();
        // Without a path no file is tried, so the message about a failed file must not appear.
        EXPECT_EQ(console.Text().find("FAILED to load File"), std::string::npos) << console.Text();
    }
    EXPECT_EQ(asked, 1);  // nobody is asked under "-headless"
}

// The game file the user picks is the one read; the request's own steps run for it before the
// debug file and the image, in that order.
TEST_F(ImageLoad, TheChosenGameFileIsReadAfterTheStepsOfTheLocatedGame) {
    qxtest::TempDir dir;
    static std::string s_chosen;
    // Assigned apart from the declaration: a static is initialised once, but the folder is a new
    // one each time the test runs.
    s_chosen = dir.File("picked.win");
    const std::vector<uint8_t> bytes = BuildGameLikeImage();
    qxtest::WriteFile(s_chosen, std::string(bytes.begin(), bytes.end()));
    ConsoleCapture console;
    GameLoadRequest request;
    request.askForGameFile = [] { return s_chosen; };
    // Prints into the captured console, which puts the step in order with the loader's own lines.
    request.located = [](const std::string& path) { dbg_printf("located %s\n", path.c_str()); };
    ASSERT_TRUE(RunnerLoadGame(request));
    EXPECT_EQ(Runner_Image().path, s_chosen);
    EXPECT_EQ(console.Text(), "RunnerLoadGame: \nRunnerLoadGame() - " + s_chosen + "\nlocated " + s_chosen +
                                  "\nReading File " + s_chosen + "\nLoaded File " + s_chosen + "(" +
                                  std::to_string(bytes.size()) + ")\nIFF wad found\n");
}

TEST_F(ImageLoad, AnImageWhoseSizeIsNotItsLengthPlus8FailsInsteadOfStartingEmpty) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // These two stay valid except for their size: the length word still says what it did before
    // the byte was added or taken away.
    std::vector<uint8_t> longer = BuildGameLikeImage();
    longer.push_back(0);
    std::vector<uint8_t> shorter = BuildGameLikeImage();
    shorter.pop_back();
    std::vector<uint8_t> notForm = BuildGameLikeImage();
    notForm[0] = 'X';
    const Case cases[] = {
        {"a byte more", longer, "but its FORM length says"},
        {"a byte less", shorter, "but its FORM length says"},
        {"another tag", notForm, "it is not a FORM container"},
        {"too short", {'F', 'O', 'R', 'M', 0}, "too few for a FORM container"},
        {"empty", {}, "too few for a FORM container"},
    };
    for (const Case& c : cases) {
        ConsoleCapture console;
        EXPECT_FALSE(LoadEmbedded(c.bytes)) << c.name;
        // Once the load has failed, both passes refuse to run as well, so a failure cannot be
        // skipped by going on to the next step.
        EXPECT_FALSE(Runner_ScanGameHeader()) << c.name;
        EXPECT_FALSE(Runner_ProcessChunks()) << c.name;
        EXPECT_NE(console.Text().find(std::string("The data image is damaged: ")), std::string::npos) << c.name;
        EXPECT_NE(console.Text().find(c.error), std::string::npos) << c.name << ": " << console.Text();
    }
    // An empty container is sound: there is nothing in it to play.
    EXPECT_TRUE(LoadAndRun({'F', 'O', 'R', 'M', 0, 0, 0, 0}));
}

TEST_F(ImageLoad, StringReferencesOutsideTheImageReadAsNoTextWithoutFailingTheLoad) {
    std::vector<uint8_t> bytes = BuildGameLikeImage();
    const uint32_t header = ChunkBodyAt(bytes, "GEN8");
    PutU32(bytes, header + 4, uint32_t(bytes.size()) + 100);  // file name past the end
    // A length word takes the four bytes in front of a text, and offset 2 has no room for them.
    PutU32(bytes, header + 40, 2);                              // display name with no length word
    PutU32(bytes, header + 100, uint32_t(bytes.size()));       // product name at the very end
    ASSERT_TRUE(LoadAndRun(bytes));
    EXPECT_EQ(Runner_Image().header.fileName, "");
    EXPECT_EQ(Runner_Image().header.displayName, "");
    EXPECT_EQ(Runner_Image().header.productName, "");
    // A reference left as it was still reads correctly, so the bad ones do not disturb their
    // neighbours.
    EXPECT_EQ(Runner_Image().header.configName, "Default");
}

TEST_F(ImageLoad, UnknownChunkFailsThePassWhileTheWalkGoesOn) {
    ASSERT_TRUE(Runner_SetChunkHandler("SPRT", {LogSpriteRead, nullptr}));
    qxwriter::ImageWriter w;
    qxwriter::AddHeaderChunk(w, qxtest::GameLikeHeader());
    w.AddChunk("ABCD").U32(7);
    // Placed behind the unknown chunk on purpose: its owner is called only if the walk gets past
    // "ABCD".
    w.AddChunk("SPRT").U32(1);
    w.AddStringChunk();
    const std::vector<uint8_t> bytes = w.Build();
    ConsoleCapture console;
    ASSERT_TRUE(LoadEmbedded(bytes));
    ASSERT_TRUE(Runner_ScanGameHeader());  // the first pass ignores tags it does not read
    EXPECT_FALSE(Runner_ProcessChunks());
    // The tag read as a little-endian number, with 'A' in the low byte: 0x44434241, printed as
    // 1145258561.
    const int32_t tagNumber = int32_t('A' | 'B' << 8 | 'C' << 16 | 'D' << 24);
    EXPECT_NE(console.Text().find("Process Chunk: ABCD   4\nunknown Chunk ABCD:" + std::to_string(tagNumber) + "\nProcess Chunk: SPRT   4\n"),
              std::string::npos)
        << console.Text();
    EXPECT_EQ(g_ownerLog, (std::vector<std::string>{"read " + std::to_string(ChunkBodyAt(bytes, "SPRT")) + " 4"}));
}

TEST_F(ImageLoad, EmptyChunksAreAnnouncedAndSkipped) {
    ASSERT_TRUE(Runner_SetChunkHandler("SPRT", {LogSpriteRead, nullptr}));
    qxwriter::ImageWriter w;
    w.AddChunk("SPRT");
    w.AddChunk("ZZZZ");  // unknown, but empty: skipped before anything looks at its tag
    ConsoleCapture console;
    EXPECT_TRUE(LoadAndRun(w.Build()));
    EXPECT_NE(console.Text().find("Process Chunk: SPRT   0\nProcess Chunk: ZZZZ   0\n"), std::string::npos) << console.Text();
    EXPECT_EQ(console.Text().find("unknown"), std::string::npos);
    // Although "SPRT" has an owner, the owner is not called for an empty body.
    EXPECT_TRUE(g_ownerLog.empty());
}

TEST_F(ImageLoad, ChunkTableTakesOwnersOfKnownTagsOnly) {
    // A tag the table does not know, one that is too short and a null one are all turned down, and
    // the result tells the caller.
    EXPECT_FALSE(Runner_SetChunkHandler("ABCD", {LogSpriteRead, nullptr}));
    EXPECT_FALSE(Runner_SetChunkHandler("SPR", {LogSpriteRead, nullptr}));
    EXPECT_FALSE(Runner_SetChunkHandler(nullptr, {LogSpriteRead, nullptr}));
    ASSERT_TRUE(Runner_SetChunkHandler("SPRT", {LogSpriteRead, LogSpriteClear}));

    qxwriter::ImageWriter w;
    // This chunk starts at 8, so its body is at 16 and ends at 20. The next chunk's eight bytes of
    // tag and length put its body at 28.
    w.AddChunk("SPRT").U32(5);
    w.AddChunk("SPRT").U64(6);
    const std::vector<uint8_t> bytes = w.Build();
    ASSERT_TRUE(LoadAndRun(bytes));
    // Cleared once, before any chunk is read; each body seen at its own offset and length.
    EXPECT_EQ(g_ownerLog, (std::vector<std::string>{"clear", "read 16 4", "read 28 8"}));

    // A reader that finds its chunk damaged ends the pass with its reason.
    ASSERT_TRUE(Runner_SetChunkHandler("SPRT", {FailSpriteRead, nullptr}));
    ConsoleCapture console;
    EXPECT_FALSE(LoadAndRun(bytes));
    EXPECT_NE(console.Text().find("The data image is damaged: chunk SPRT: sprite 3 names a missing page\n"), std::string::npos)
        << console.Text();
    EXPECT_EQ(console.Text().find("Process Chunk: SPRT   8"), std::string::npos);  // the walk stopped

    Runner_ResetChunkHandlers();
    g_ownerLog.clear();
    // Without an owner "SPRT" is still a known tag: it is passed over and the load succeeds, where
    // an unknown tag would fail it.
    EXPECT_TRUE(LoadAndRun(bytes));
    EXPECT_TRUE(g_ownerLog.empty());
}

TEST_F(ImageLoad, RoomOrderAndGameSpeedSitWhereEachVersionPutsThem) {
    // Room count position by bytecode version, as the header's layout gives it.
    const std::pair<uint8_t, uint32_t> places[] = {{1, 36},   {7, 36},   {8, 100},  {9, 100},  {10, 104},
                                                   {11, 112}, {12, 120}, {13, 124}, {14, 128}, {15, 128}};
    for (const auto& [version, countAt] : places) {
        // The loader and the image writer are each held to the table. Comparing them only with
        // each other would miss a mistake they share.
        EXPECT_EQ(Header_RoomCountAt(version), countAt) << int(version);
        EXPECT_EQ(qxwriter::HeaderRoomCountAt(version), countAt) << int(version);
        for (uint32_t major : {1u, 2u}) {
            qxwriter::HeaderInfo h = qxtest::GameLikeHeader();
            h.version = version;
            h.majorVersion = major;
            h.roomOrder = {5, 3, 9};
            // 30.5 has an exact binary form, so the value can be compared with == after it has
            // been stored as a float.
            h.gameSpeed = 30.5f;
            h.productName = "Product";
            h.steamAppId = 480;
            h.featureBits = 4;
            qxwriter::ImageWriter w;
            qxwriter::AddHeaderChunk(w, h);
            w.AddStringChunk();
            const std::vector<uint8_t> bytes = w.Build();
            // The header is the first chunk, so its body starts at 16 and the count is found at 16
            // + countAt.
            ASSERT_EQ(U32At(bytes, 16 + countAt), 3u) << int(version);
            ASSERT_TRUE(LoadAndRun(bytes)) << int(version);

            const GameHeader& got = Runner_Image().header;
            const std::string where = "version " + std::to_string(version) + " major " + std::to_string(major);
            EXPECT_EQ(got.roomOrder, (std::vector<uint32_t>{5, 3, 9})) << where;
            // Both conditions are needed: version 14 with major 1 has no game speed, and neither
            // has version 13 with major 2.
            EXPECT_EQ(got.hasGameSpeed, version >= 14 && major >= 2) << where;
            EXPECT_EQ(got.gameSpeed, got.hasGameSpeed ? 30.5 : 0.0) << where;
            // Fields that sit behind the room count do not exist in that version.
            EXPECT_EQ(got.majorVersion, version >= 8 ? major : 0u) << where;
            EXPECT_EQ(got.width, version >= 8 ? 1280u : 0u) << where;
            EXPECT_EQ(got.displayName, version >= 8 ? "Type Words" : "") << where;
            EXPECT_EQ(got.productName, version >= 10 ? "Product" : "") << where;
            // A header without this word reads as all bits set, not as 0.
            EXPECT_EQ(got.featureBits, version >= 12 ? 4u : ~0ull) << where;
            EXPECT_EQ(got.steamAppId, version >= 13 ? 480u : 0u) << where;
            EXPECT_EQ(got.gameId, 77u) << where;
        }
    }
}

TEST_F(ImageLoad, HeaderFlagsMeetTheCommandLine) {
    struct Case {
        uint32_t infoFlags;
        bool inAWindow;
        bool returnGame;
        uint32_t expectFlags;
        bool noExternalCalls;
        bool objectModel;
    };
    // "In a window" clears the lowest flag. External calls are off either through flag 0x1000 or
    // through a returned game, where the flags stay 0. Flag 0x8000 selects the object model.
    const Case cases[] = {
        {0x1, false, false, 0x1, false, false},
        {0x1, true, false, 0x0, false, false},
        {0x1000, false, false, 0x1000, true, false},
        {0x0, false, true, 0x0, true, false},
        {0x8000, false, false, 0x8000, false, true},
    };
    for (const Case& c : cases) {
        qxwriter::HeaderInfo h = qxtest::GameLikeHeader();
        h.infoFlags = c.infoFlags;
        qxwriter::ImageWriter w;
        qxwriter::AddHeaderChunk(w, h);
        qxwriter::OptionsInfo o;
        // The options ask for full screen as well, so the window switch has to win in two places:
        // the header's flags and the option bits.
        o.bits = kOptionFullScreen;
        qxwriter::AddOptionsChunk(w, o);
        w.AddStringChunk();
        const std::vector<uint8_t> bytes = w.Build();
        GameLoadRequest request;
        request.inAWindow = c.inAWindow;
        request.returnGame = c.returnGame;
        ASSERT_TRUE(LoadEmbedded(bytes, request));
        ASSERT_TRUE(Runner_ScanGameHeader());
        EXPECT_EQ(Runner_Image().header.infoFlags, c.expectFlags) << c.infoFlags;
        EXPECT_EQ(Runner_Image().noExternalCalls, c.noExternalCalls) << c.infoFlags;
        EXPECT_EQ(Runner_Image().objectModel, c.objectModel) << c.infoFlags;
        ASSERT_TRUE(Runner_ProcessChunks());
        // Asked again after the second pass, which must not bring back a flag that the first one
        // cleared.
        EXPECT_EQ(Runner_Image().header.infoFlags, c.expectFlags) << c.infoFlags;
        EXPECT_EQ(Options().bits & kOptionFullScreen, c.inAWindow ? 0u : kOptionFullScreen) << c.infoFlags;
    }
}

TEST_F(ImageLoad, GlobalsTakeTheLinkRecordsCountsElseTheVariableChunksElseDefaults) {
    Runner_SetImageServices({nullptr, RecordGlobals, nullptr});
    qxwriter::ImageWriter w;
    qxwriter::AddHeaderChunk(w, qxtest::GameLikeHeader());
    qxwriter::AddVariableChunk(w, {}, true, {4, 9, 0});
    w.AddStringChunk();
    const std::vector<uint8_t> withVariables = w.Build();
    const std::vector<uint8_t> without = BuildGameLikeImage();

    ASSERT_TRUE(LoadAndRun(without));
    ASSERT_TRUE(LoadAndRun(withVariables));
    link_ = GameCodeLinkInfo{};
    link_.image = withVariables.data();
    link_.imageSize = uint32_t(withVariables.size());
    // Only this count is set in the record. Each count falls back on its own, so the globals still
    // come from the variable chunk and the pair is 4 and 130.
    link_.instanceVariableCount = 130;
    GameLoadRequest request;
    request.link = &link_;
    ASSERT_TRUE(RunnerLoadGame(request) && Runner_ScanGameHeader() && Runner_ProcessChunks());
    // One pair per load in order: the defaults, the chunk's counts, then the chunk's globals with
    // the record's instance count.
    EXPECT_EQ(g_globalsMade, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {4, 9}, {4, 130}}));
    EXPECT_EQ(Runner_Image().instanceCount, 130);
}

// A saved game holds as many globals as the loader settled; a count left at 0 saved none of them.
TEST_F(ImageLoad, TheSettledGlobalCountIsWhatSavedGamesHold) {
    qxwriter::ImageWriter w;
    qxwriter::AddHeaderChunk(w, qxtest::GameLikeHeader());
    qxwriter::AddVariableChunk(w, {}, true, {4, 9, 0});
    w.AddStringChunk();
    ASSERT_TRUE(LoadAndRun(w.Build()));
    EXPECT_EQ(Image_GlobalVariableCount(), 4);
    // Loading a game without counts has to bring the 4 back to 0, so nothing is carried over from
    // the game before.
    ASSERT_TRUE(LoadAndRun(BuildGameLikeImage()));
    EXPECT_EQ(Image_GlobalVariableCount(), 0);
}

TEST_F(ImageLoad, CompiledGamesNamesGetTheirIdsAfterTheSecondPass) {
    qxtest::TableResolver names;
    names.variables = {{"volume", 100006}, {"room", 12}};
    names.functions = {{"draw_text", 44}};
    // The resolver is handed over by address and is asked during the second pass, so `names` has
    // to live until then.
    Code_SetNameResolver(&names);
    SymbolRef volume{"volume", 0}, room{"room", 0}, drawText{"draw_text", 0};
    // Each list ends with a null pointer; no length is passed along.
    SymbolRef* variables[] = {&volume, &room, nullptr};
    SymbolRef* builtins[] = {&drawText, nullptr};
    const std::vector<uint8_t> bytes = BuildGameLikeImage();
    ASSERT_TRUE(LoadWithNames(bytes, variables, builtins) && Runner_ScanGameHeader());
    EXPECT_EQ(volume.id, 0);  // not before the second pass
    ASSERT_TRUE(Runner_ProcessChunks());
    EXPECT_EQ(volume.id, 100006);
    EXPECT_EQ(room.id, 12);
    EXPECT_EQ(drawText.id, 44);
}

// A compiled game cannot run with a name that means nothing: the load fails and says which.
TEST_F(ImageLoad, ACompiledGamesNameThatDoesNotResolveFailsTheLoad) {
    qxtest::TableResolver names;
    names.variables = {{"volume", 100006}};
    names.functions = {{"draw_text", 44}};
    Code_SetNameResolver(&names);
    SymbolRef volume{"volume", 0}, missing{"nosuch", 0}, drawText{"draw_text", 0}, noBuiltin{"draw_nothing", 0};
    SymbolRef* variables[] = {&volume, &missing, nullptr};
    SymbolRef* builtins[] = {&drawText, &noBuiltin, nullptr};
    const std::vector<uint8_t> bytes = BuildGameLikeImage();
    ConsoleCapture console;
    ASSERT_TRUE(LoadWithNames(bytes, variables, builtins) && Runner_ScanGameHeader());
    EXPECT_FALSE(Runner_ProcessChunks());
    // A name that is not found gets -1, which tells it apart from the 0 it had before it was
    // looked up.
    EXPECT_EQ(missing.id, -1);
    EXPECT_EQ(noBuiltin.id, -1);
    // The miss does not stop the lookup: the good name gets its id, and the missing variable and
    // the missing function are both reported in one load.
    EXPECT_EQ(volume.id, 100006);
    EXPECT_NE(console.Text().find("Error on load\nUnable to find variable nosuch\n"), std::string::npos) << console.Text();
    EXPECT_NE(console.Text().find("Error on load\nUnable to find function draw_nothing\n"), std::string::npos);
}

// The compiled code calls its builtins by index into the builtin table; a name that a script or an
// extension function shadows would send the call far past the table's end.
TEST_F(ImageLoad, ABuiltinOfACompiledGameThatAScriptOrExtensionShadowsFailsTheLoad) {
    qxtest::TableResolver names;
    // All three names do resolve. What rules out the last two is the range of their ids, which
    // belongs to scripts and extensions and not to the builtin table.
    names.functions = {{"draw_text", 44}, {"scr_shadow", FUNCTION_ID_SCRIPT + 2}, {"ext_shadow", FUNCTION_ID_EXTENSION}};
    Code_SetNameResolver(&names);
    SymbolRef drawText{"draw_text", 0}, script{"scr_shadow", 0}, extension{"ext_shadow", 0};
    SymbolRef* builtins[] = {&drawText, &script, &extension, nullptr};
    const std::vector<uint8_t> bytes = BuildGameLikeImage();
    ConsoleCapture console;
    // A null list of variables is accepted and means that there are none to look up.
    ASSERT_TRUE(LoadWithNames(bytes, nullptr, builtins) && Runner_ScanGameHeader());
    EXPECT_FALSE(Runner_ProcessChunks());
    EXPECT_EQ(drawText.id, 44);
    // The id that was found is thrown away, so no index outside the table remains in the compiled
    // game's symbol.
    EXPECT_EQ(script.id, FUNCTION_ID_NONE);
    EXPECT_EQ(extension.id, FUNCTION_ID_NONE);
    EXPECT_NE(console.Text().find("The compiled code calls scr_shadow as a builtin"), std::string::npos) << console.Text();
    EXPECT_NE(console.Text().find("The compiled code calls ext_shadow as a builtin"), std::string::npos);
}

// ---- options ------------------------------------------------------------------------------

namespace {

std::vector<uint8_t> OptionsImage(uint8_t version, const std::function<void(qxwriter::ImageWriter&)>& addOptions) {
    qxwriter::ImageWriter w;
    // The header goes in ahead of the options because its bytecode version decides how the options
    // chunk is read.
    qxwriter::HeaderInfo h = qxtest::GameLikeHeader();
    h.version = version;
    qxwriter::AddHeaderChunk(w, h);
    addOptions(w);
    w.AddStringChunk();
    return w.Build();
}

}  // namespace

TEST_F(ImageLoad, OptionsNewLayoutDecodesFieldByField) {
    qxwriter::OptionsInfo o;
    // With all 32 bits set, the result shows exactly which ones the loader takes over.
    o.bits = 0xFFFFFFFF;
    o.scale = -7;
    o.windowColour = 0x123456;
    o.colourDepthCode = 2;
    o.resolutionCode = 5;
    o.frequencyCode = 3;
    o.stored36 = 36;
    o.stored40 = 40;
    o.imageOffset = 0xABCDEF;
    o.value56 = 9;
    o.constants = {{"VersionMajor", "12"}, {"Name", "x"}, {"VersionMinor", " 3rd"}};
    ASSERT_TRUE(LoadAndRun(OptionsImage(15, [&](qxwriter::ImageWriter& w) { qxwriter::AddOptionsChunk(w, o); })));
    const GameOptions& got = Options();
    EXPECT_EQ(got.bits, 0x07F7FFFFu);  // bits 0-26 but 0x80000
    EXPECT_EQ(got.scale, -7);
    EXPECT_EQ(got.windowColour, 0x123456u);
    EXPECT_EQ(got.colourDepthCode, 2u);
    EXPECT_EQ(got.resolutionCode, 5u);
    EXPECT_EQ(got.frequencyCode, 3u);
    EXPECT_EQ(got.stored36, 36u);
    EXPECT_EQ(got.stored40, 40u);
    EXPECT_EQ(got.imageOffset, 0xABCDEFu);
    // The chunk holds 9; any value but 0 is kept as 1.
    EXPECT_EQ(got.value56, 1u);
    EXPECT_EQ(got.constantNames, (std::vector<std::string>{"VersionMajor", "Name", "VersionMinor"}));
    EXPECT_EQ(got.constantValues, (std::vector<std::string>{"12", "x", " 3rd"}));
    EXPECT_EQ(got.versionMajor, 12);
    // The text " 3rd" gives 3: the blank in front is skipped and the number ends at the first
    // letter.
    EXPECT_EQ(got.versionMinor, 3);

    // Up to bytecode version 4 the bit 0x800000 is not read; it keeps what it had (0 here).
    Option_Reset();
    ASSERT_TRUE(LoadAndRun(OptionsImage(4, [&](qxwriter::ImageWriter& w) { qxwriter::AddOptionsChunk(w, o); })));
    // The same chunk in an image of version 4, so the one bit that is missing here comes from the
    // header's version alone.
    EXPECT_EQ(Options().bits, 0x07F7FFFFu & ~kOptionAfterVersion4);
}

TEST_F(ImageLoad, OptionsOfAnotherLayoutVersionLeaveTheDefaults) {
    qxwriter::OptionsInfo o;
    o.layoutVersion = 3;
    o.bits = 0xFFFFFFFF;
    o.scale = 5;
    const std::vector<uint8_t> bytes = OptionsImage(15, [&](qxwriter::ImageWriter& w) { qxwriter::AddOptionsChunk(w, o); });
    g_Options.errorDialogs = false;  // "-noerrors"
    ASSERT_TRUE(LoadAndRun(bytes));  // a declined chunk does not fail the pass
    EXPECT_TRUE(g_Options.errorDialogs);  // the pass's option defaults switch error dialogs on again
    EXPECT_EQ(Options().bits, 0x10u | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x10000 | 0x40000);
    EXPECT_EQ(Options().scale, 100);
    EXPECT_EQ(Options().windowColour, 0xFFFFFFu);
    EXPECT_EQ(Options().value56, 255u);

    ImageFault fault;
    std::vector<uint8_t> copy = bytes;
    ImageReader image(copy.data(), uint32_t(copy.size()), fault);
    const uint32_t body = ChunkBodyAt(copy, "OPTN");
    // The pass hides the refusal, since it succeeds either way, so the loader is called directly
    // to see its answer. The body's length is the word four bytes in front of it.
    EXPECT_FALSE(Option_Load(image.View(body, U32At(copy, body - 4), "OPTN"), 15, false));
}

TEST_F(ImageLoad, OptionDefaultsKeepTheBitsTheLastChunkSet) {
    qxwriter::OptionsInfo o;
    o.bits = kOptionNewAudio | kOptionCollisionTree | 0x1000000 | 0x2000000 | kOptionAfterVersion4 | kOptionFreezeInactive;
    o.imageOffset = 1234;
    o.constants = {{"VersionMajor", "2"}};
    ASSERT_TRUE(LoadAndRun(OptionsImage(15, [&](qxwriter::ImageWriter& w) { qxwriter::AddOptionsChunk(w, o); })));
    EXPECT_TRUE(Option_CollisionTree());
    Option_SetDefaults();
    // The default bits are masked out to leave what outlived the defaults. Of the bits loaded
    // above only kOptionFreezeInactive is gone.
    EXPECT_EQ(Options().bits & ~(0x10u | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x10000 | 0x40000),
              kOptionNewAudio | kOptionCollisionTree | 0x1000000 | 0x2000000 | kOptionAfterVersion4);
    EXPECT_EQ(Options().imageOffset, 1234u);
    // The number survives although the list of constants it was read from is emptied.
    EXPECT_EQ(Options().versionMajor, 2);
    EXPECT_TRUE(Options().constantNames.empty());
    Option_Reset();
    EXPECT_FALSE(Option_CollisionTree());
    // Option_Reset also clears what Option_SetDefaults keeps, which is why tests use it between
    // loads.
    EXPECT_EQ(Options().imageOffset, 0u);
}

TEST_F(ImageLoad, OptionsOldLayoutDecodesWordByWord) {
    // The row with every word at its default decodes to the defaults.
    std::vector<uint32_t> defaults(35, 0);
    // The words for options that are on by default. The scale, the colour and the word for
    // `value56` follow, and the other words stay 0.
    for (uint32_t i : {4u, 15u, 16u, 17u, 18u, 19u, 20u, 23u, 29u}) defaults[i] = 1;
    defaults[5] = 100;
    defaults[8] = 0xFFFFFF;
    defaults[28] = 255;
    // Builds a version 15 image from the 35 words and ends the row with a constant count of 0.
    const auto rowImage = [](const std::vector<uint32_t>& row) {
        return OptionsImage(15, [&row](qxwriter::ImageWriter& w) {
            qxwriter::ChunkBody& body = w.AddChunk("OPTN");
            for (uint32_t v : row) body.U32(v);
            body.U32(0);
        });
    };
    ASSERT_TRUE(LoadAndRun(rowImage(defaults)));
    const uint32_t defaultBits = Options().bits;
    EXPECT_EQ(defaultBits, 0x10u | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x10000 | 0x40000);

    // Word i set on its own to a value off its default: the bit it flips, or the field it sets.
    struct Case {
        uint32_t word;
        uint32_t value;
        uint32_t flips;
        std::function<bool(const GameOptions&)> field;
    };
    const auto none = [](const GameOptions&) { return true; };
    const std::vector<Case> cases = {
        {0, 1, 0x1, none},      {1, 1, 0x2, none},       {2, 1, 0x4, none},       {3, 1, 0x8, none},
        {4, 0, 0x10, none},     {6, 1, 0x20, none},      {7, 1, 0x40, none},      {9, 1, 0x80, none},
        {13, 1, 0x100, none},   {15, 0, 0x200, none},    {16, 0, 0x400, none},    {17, 0, 0x800, none},
        {18, 0, 0x1000, none},  {19, 0, 0x2000, none},   {20, 0, 0x4000, none},   {22, 1, 0x8000, none},
        {23, 0, 0x10000, none}, {27, 1, 0x20000, none},  {29, 0, 0x40000, none},  {31, 1, 0x100000, none},
        {32, 1, 0x200000, none}, {33, 1, 0x400000, none}, {34, 1, 0x800000, none},
        {5, 250, 0, [](const GameOptions& o) { return o.scale == 250; }},
        {8, 0xFF, 0, [](const GameOptions& o) { return o.windowColour == 0xFF; }},
        {10, 2, 0, [](const GameOptions& o) { return o.colourDepthCode == 2; }},
        {11, 4, 0, [](const GameOptions& o) { return o.resolutionCode == 4; }},
        {12, 5, 0, [](const GameOptions& o) { return o.frequencyCode == 5; }},
        {14, 77, 0, [](const GameOptions& o) { return o.stored36 == 77; }},
        {21, 88, 0, [](const GameOptions& o) { return o.stored40 == 88; }},
        {26, 4321, 0, [](const GameOptions& o) { return o.imageOffset == 4321; }},
        {28, 3, 0, [](const GameOptions& o) { return o.value56 == 1; }},
        {24, 5, 0, none},       {25, 5, 0, none},        {30, 5, 0, none},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> row = defaults;
        row[c.word] = c.value;
        // Some options outlive the defaults, so without this a bit from one case would show up in
        // the next.
        Option_Reset();
        ASSERT_TRUE(LoadAndRun(rowImage(row)));
        // The exclusive or leaves only the bits that changed. Word 4 set to 0 must give 0x10 and
        // nothing else, and a word that feeds a field, or is not read at all, must give 0.
        EXPECT_EQ(Options().bits ^ defaultBits, c.flips) << "word " << c.word;
        EXPECT_TRUE(c.field(Options())) << "word " << c.word;
    }

    // The words 24, 25 and 30 are not read; 0x4000000 keeps its value in this layout; 0x800000
    // waits for bytecode version 5; this layout clears 0x1000000 and 0x2000000. (A first word
    // with its top bit set would make the row a new layout.)
    std::vector<uint32_t> row(35, 1);
    const auto oldRow = [&row](qxwriter::ImageWriter& w) {
        qxwriter::ChunkBody& body = w.AddChunk("OPTN");
        for (uint32_t v : row) body.U32(v);
        body.U32(1);
        body.StringRef("VersionMinor");
        body.StringRef("7");
    };
    Option_Reset();
    ASSERT_TRUE(LoadAndRun(OptionsImage(15, [&](qxwriter::ImageWriter& w) {
        qxwriter::OptionsInfo o;
        // Switches on three high bits that the old row has no words for, to see which of them the
        // next load keeps.
        o.bits = kOptionCollisionTree | 0x1000000 | 0x2000000;
        qxwriter::AddOptionsChunk(w, o);
    })));
    ASSERT_TRUE(LoadAndRun(OptionsImage(4, oldRow)));
    // The row of ones sets the low 24 bits but for 0x80000, which has no word, and 0x800000, which
    // version 4 does not read. Of the three bits set before, only the collision tree is left,
    // which gives 0x0477FFFF.
    EXPECT_EQ(Options().bits, (0x00FFFFFFu & ~0x80000u & ~kOptionAfterVersion4) | kOptionCollisionTree);
    EXPECT_EQ(Options().versionMinor, 7);
    EXPECT_EQ(Options().imageOffset, 1u);
}

// ---- languages ----------------------------------------------------------------------------

TEST_F(ImageLoad, LanguageTableHoldsEveryLanguagesTexts) {
    qxwriter::ImageWriter w;
    // The second language has texts of its own for each entry, in the order of the entries, so
    // mixing up the languages would be noticed.
    qxwriter::AddLanguageChunk(w, {"hello", "bye"}, {{"English", "GB", {"Hello", "Bye"}}, {"Deutsch", "DE", {"Hallo", "Tschüss"}}});
    w.AddStringChunk();
    ASSERT_TRUE(LoadAndRun(w.Build()));
    const LanguageTable& t = Languages();
    EXPECT_EQ(t.entries, (std::vector<std::string>{"hello", "bye"}));
    ASSERT_EQ(t.languages.size(), 2u);
    EXPECT_EQ(t.languages[1].name, "Deutsch");
    EXPECT_EQ(t.languages[1].region, "DE");
    EXPECT_EQ(t.languages[1].texts, (std::vector<std::string>{"Hallo", "Tschüss"}));
    EXPECT_EQ(t.current, 0);

    for (int32_t languages : {0, -1}) {
        qxwriter::ImageWriter e;
        qxwriter::ChunkBody& body = e.AddChunk("LANG");
        body.U32(1);
        body.I32(languages);
        // Two entries are announced but no references follow. That does no harm, because with no
        // languages, or a negative number of them, the entries are not read.
        body.I32(2);
        ASSERT_TRUE(LoadAndRun(e.Build()));
        EXPECT_EQ(Languages().current, -1) << languages;
        EXPECT_TRUE(Languages().entries.empty()) << languages;
    }
}

// ---- textures -----------------------------------------------------------------------------

TEST_F(ImageLoad, TexturePagesPointAtTheTexturesMadeForThem) {
    Runner_SetImageServices({nullptr, nullptr, RecordTexture});
    g_textureIdBase = 0x12340;  // the page index keeps the id's low 16 bits
    qxwriter::ImageWriter w;
    std::vector<qxwriter::TexturePageInfo> pages(5);
    // Two textures follow, so only the indices 0 and 1 can be matched. The 2 is one too far and -1
    // is below the range.
    const int16_t indices[] = {1, 0, 2, -1, 1};
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i].page = indices[i];
        pages[i].sourceWidth = int16_t(10 + i);
    }
    qxwriter::AddTexturePageChunk(w, pages);
    // The first words differ in their lowest bit, and the recorded flag is expected to follow it:
    // true for 3, false for 2. The numbers 7 and 8 mark the pictures.
    qxwriter::AddTextureChunk(w, {{0x3, qxtest::FakePng(7)}, {0x2, qxtest::FakePng(8)}});
    const std::vector<uint8_t> bytes = w.Build();
    ConsoleCapture console;
    ASSERT_TRUE(LoadAndRun(bytes));

    const std::vector<uint8_t>& image = Runner_Image().bytes;
    ASSERT_EQ(g_textureCalls.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The distance from the start of the runner's copy turns the pointer back into an image
        // offset.
        const uint32_t at = uint32_t(g_textureCalls[i].png - image.data());
        EXPECT_EQ(image[at + 4], 7 + i);
        EXPECT_EQ(g_textureCalls[i].bound, image.size() - at);  // up to the image's end
        EXPECT_EQ(g_textureCalls[i].flag, i == 0);
    }
    EXPECT_EQ(Runner_Image().textureIds, (std::vector<int32_t>{0x12340, 0x12341}));
    const uint32_t table = ChunkBodyAt(bytes, "TPAG");
    // 0x12340 and 0x12341 shortened to 16 bits are 0x2340 and 0x2341. The entries with 2 and -1
    // keep what they had.
    const int16_t expected[] = {0x2341, 0x2340, 2, -1, 0x2341};
    for (uint32_t i = 0; i < 5; ++i) {
        // The chunk holds a count and then one offset per entry, each counted from the start of
        // the image. The page index is the 16-bit number 20 bytes into the entry.
        const uint32_t entry = U32At(image, table + 4 + 4 * i);
        EXPECT_EQ(int16_t(image[entry + 20] | image[entry + 21] << 8), expected[i]) << i;
        EXPECT_EQ(image[entry + 4], 10 + i);  // the rest of the entry is left alone
    }
    // One line for each of the two entries whose index matches no texture.
    EXPECT_EQ(console.Text().find("what!!!!\nwhat!!!!\n") != std::string::npos, true) << console.Text();
}

TEST_F(ImageLoad, WithoutATextureServiceThePageEntriesKeepTheirPages) {
    qxwriter::ImageWriter w;
    std::vector<qxwriter::TexturePageInfo> pages(3);
    const int16_t indices[] = {1, 0, 5};
    for (size_t i = 0; i < pages.size(); ++i) pages[i].page = indices[i];
    qxwriter::AddTexturePageChunk(w, pages);
    qxwriter::AddTextureChunk(w, {{0, qxtest::FakePng(7)}, {0, qxtest::FakePng(8)}});
    const std::vector<uint8_t> bytes = w.Build();
    ConsoleCapture console;
    ASSERT_TRUE(LoadAndRun(bytes));
    // Comparing the whole image shows that nothing was patched, and the index 5, which has no
    // texture, is not complained about either.
    EXPECT_EQ(Runner_Image().bytes, bytes);
    EXPECT_EQ(console.Text().find("what!!!!"), std::string::npos) << console.Text();
}

// ---- debug information --------------------------------------------------------------------

TEST(DebugInfoPath, ReplacesTheExtensionOfTheLastComponentOnly) {
    // A dot in a folder's name is no extension, nor is the one a hidden file starts with; of two
    // dots in a file name the last counts. A path that ends in a slash gets the bare extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/games/tw/game.win", "/games/tw/game.qxdebug"},
        {"/games/v1.2/game", "/games/v1.2/game.qxdebug"},
        {"game", "game.qxdebug"},
        {"/games/a.b.win", "/games/a.b.qxdebug"},
        {"/games/.hidden", "/games/.hidden.qxdebug"},
        {"./typewords", "./typewords.qxdebug"},
        {"/games/dir.d/", "/games/dir.d/.qxdebug"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(Runner_DebugInfoPath(path), expected) << path;
}

TEST_F(ImageLoad, DebugFileBesideTheGameIsIndexed) {
    qxtest::TempDir dir;
    const std::vector<uint8_t> game = BuildGameLikeImage();
    qxtest::WriteFile(dir.File("game.win"), std::string(game.begin(), game.end()));
    qxwriter::ImageWriter w;
    w.AddChunk("DBGI").U64(0x0000000200000001ull);
    // This tag is announced but leaves no trace in the index. It also moves the chunks behind it,
    // so their offsets have to come from walking the file.
    w.AddChunk("OTHR").U32(3);
    w.AddChunk("SCPT").U32(9);
    qxwriter::ChunkBody& inst = w.AddChunk("INST");
    inst.U32(6);
    inst.U32(0);
    std::vector<uint8_t> debug = w.Build();
    qxtest::WriteFile(dir.File("game.qxdebug"), std::string(debug.begin(), debug.end()));

    GameLoadRequest request;
    request.path = dir.File("game.win");
    ConsoleCapture console;
    ASSERT_TRUE(RunnerLoadGame(request));
    EXPECT_NE(console.Text().find("Process Chunk: DBGI   8\nProcess Chunk: OTHR   4\nProcess Chunk: SCPT   4\nProcess Chunk: INST   8\n"),
              std::string::npos)
        << console.Text();
    const DataImage& image = Runner_Image();
    EXPECT_EQ(image.debugBytes, debug);
    EXPECT_EQ(image.debugInfo, 20u);  // the body at 16, after its first word
    // The first chunk's body ends at 16 + 8 = 24, "OTHR" takes 12 bytes up to 36, and 12 more skip
    // the tag, length and first word of "SCPT", which gives 48.
    EXPECT_EQ(image.debugScripts, 16u + 8 + 12 + 12);
    EXPECT_EQ(image.debugInstances, image.debugScripts + 12);
    // The first word of "INST" is the count, and the offset expected above points just behind it.
    EXPECT_EQ(image.debugInstanceCount, 6u);

    // A damaged debug file is dropped; the game still loads.
    PutU32(debug, 12, 400);
    // The word changed above is the length of the first chunk; 400 bytes run far past the end of
    // the file.
    qxtest::WriteFile(dir.File("game.qxdebug"), std::string(debug.begin(), debug.end()));
    ASSERT_TRUE(RunnerLoadGame(request));
    EXPECT_TRUE(Runner_Image().debugBytes.empty());
    EXPECT_EQ(Runner_Image().debugInfo, 0u);

    // So is one that is a FIFO, without waiting for a writer.
    std::remove(dir.File("game.qxdebug").c_str());
    // Takes the name of the debug file just removed. If the loader blocked in opening it, the
    // destructor's check would fail the test.
    IdleFifo fifo(dir.File("game.qxdebug"));
    ASSERT_TRUE(RunnerLoadGame(request));
    EXPECT_TRUE(Runner_Image().debugBytes.empty());
}

// ---- the reader ---------------------------------------------------------------------------

TEST(ImageReaderTest, ReadsLittleEndianAndStopsAtItsWindow) {
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 0xFE, 0xFF, 0, 0, 0xC0, 0x3F};
    ImageFault fault;
    ImageReader image(bytes.data(), uint32_t(bytes.size()), fault);
    EXPECT_EQ(image.U32(), 0x04030201u);
    EXPECT_EQ(image.U16(), 0x0605u);
    EXPECT_EQ(image.U8(), 7);
    image.Skip(1);
    // The bytes FE FF are 0xFFFE, which is -2 as a signed 16-bit number.
    EXPECT_EQ(image.I16(), -2);
    EXPECT_EQ(image.U16(), 0u);
    EXPECT_EQ(image.Remaining(), 2u);
    EXPECT_TRUE(image.Ok());

    // Takes bytes 2 to 5. The offset counts from the start of the image, not from where `image`
    // stands, which is 12 by now.
    ImageReader window = image.View(2, 4, "window");
    EXPECT_EQ(window.U16(), 0x0403u);
    EXPECT_EQ(window.U32(), 0u);  // only two bytes are left in the window
    EXPECT_FALSE(window.Ok());
    EXPECT_FALSE(image.Ok());  // one fault for every reader made from the image
    // Offsets in the message are those of the image, not of the window, so it can be matched with
    // the file.
    EXPECT_EQ(fault.text, "read: 4 bytes at offset 4 lie outside 2..6");
    EXPECT_EQ(image.U8(), 0);  // after a fault everything reads 0 and nothing moves
    EXPECT_EQ(image.Position(), 12u);
}

TEST(ImageReaderTest, FaultsNameWhatLeftTheWindow) {
    std::vector<uint8_t> bytes(16, 0);
    struct Case {
        const char* name;
        std::function<void(ImageReader&)> act;
        const char* text;
    };
    // Two cases go wrong if the sum is done in 32 bits: 0xFFFFFFF0 + 0x20 wraps to 16, and
    // 0x40000001 * 4 wraps to 4, which would both seem to fit in 16 bytes.
    const Case cases[] = {
        {"view past the end", [](ImageReader& r) { r.View(10, 7, "entry"); }, "entry: 7 bytes at offset 10 lie outside 0..16"},
        {"view from past the end", [](ImageReader& r) { r.View(0xFFFFFFF0, 0x20, "entry"); }, "entry: 32 bytes at offset 4294967280 lie outside 0..16"},
        {"count that cannot fit", [](ImageReader& r) { r.Fits(0x40000001, 4, "pages"); }, "pages: 1073741825 records of 4 bytes do not fit in the 16 bytes left at offset 0"},
        {"seek inside past the end", [](ImageReader& r) { r.SeekInside(17); }, "seek: offset 17 lies past the 16 bytes at 0"},
        {"patch past the end", [](ImageReader& r) { r.PutU32At(13, 1); }, "patch: 4 bytes at offset 13 lie outside 0..16"},
        {"skip past the end", [](ImageReader& r) { r.Skip(17); }, "skip: 17 bytes at offset 0 lie outside 0..16"},
    };
    for (const Case& c : cases) {
        // A fault stays once it is set, so each case needs a new one to show its own text.
        ImageFault fault;
        ImageReader r(bytes.data(), uint32_t(bytes.size()), fault);
        c.act(r);
        EXPECT_FALSE(r.Ok()) << c.name;
        EXPECT_EQ(fault.text, c.text) << c.name;
    }
    EXPECT_EQ(bytes, std::vector<uint8_t>(16, 0));  // no patch landed
    ImageFault fault;
    ImageReader r(bytes.data(), uint32_t(bytes.size()), fault);
    // The limit itself is allowed: 4 records of 4 bytes fill the 16 bytes exactly.
    EXPECT_TRUE(r.Fits(4, 4, "exact"));
    EXPECT_TRUE(r.Fits(0, 4, "none"));
}

TEST(ImageReaderTest, StringReferencesOutsideTheImageReadAsNoText) {
    // "hi" at 4 (length 2 before it, NUL after it), then a text whose length runs past the end.
    std::vector<uint8_t> bytes = {2, 0, 0, 0, 'h', 'i', 0, 9, 0, 0, 0, 'x', 'y'};
    ImageFault fault;
    ImageReader r(bytes.data(), uint32_t(bytes.size()), fault);
    EXPECT_STREQ(r.StringAt(4), "hi");
    // The first three have no room for a length word in front of them. At 11 the length is 9 with
    // two bytes left. 13 is the end of the image, and the last two lie behind it.
    for (uint32_t ref : {0u, 1u, 3u, 11u, 13u, 14u, 0xFFFFFFFFu}) EXPECT_EQ(r.StringAt(ref), nullptr) << ref;
    // The reader looks at these bytes directly, so the change is seen without making a new one.
    bytes[6] = '!';  // no NUL where the length says the text ends
    EXPECT_EQ(r.StringAt(4), nullptr);
    EXPECT_TRUE(r.Ok());  // a bad reference is no text, not a damaged image
}
