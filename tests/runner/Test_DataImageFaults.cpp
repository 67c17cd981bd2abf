// Damaged images through the whole loader, in process: each must end with a console error and a
// failed load, never with a signal (the test build runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/Test_DataImageSupport.h"

using qxtest::ChunkBodyAt;
using qxtest::ConsoleCapture;
using qxtest::DataImageTest;
using qxtest::PutU32;
using qxtest::U32At;

namespace {

// Ignores its arguments and hands back the same id for whatever bytes it is given, so the fake PNG
// data in the image never has to decode.
int32_t PageTexture(const uint8_t*, uint32_t, bool) { return 3; }

// Shifts the bytes out lowest first, so the result does not depend on the machine's own byte
// order: 0x01020304 becomes 04 03 02 01.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(w >> (8 * i)));
    return bytes;
}

// A sound image with every chunk this loader reads, the code chunks in the new format.
std::vector<uint8_t> BuildFullImage() {
    qxwriter::ImageWriter w;
    qxwriter::AddHeaderChunk(w, qxtest::GameLikeHeader());
    qxwriter::OptionsInfo options;
    options.constants = {{"VersionMajor", "1"}};
    qxwriter::AddOptionsChunk(w, options);
    qxwriter::AddLanguageChunk(w, {"hi"}, {{"English", "GB", {"Hello"}}});
    qxwriter::AddScriptChunk(w, {qxwriter::ScriptInfo{"scr_main", 0, {}}});
    qxwriter::AddGlobalInitChunk(w, {});
    qxwriter::TexturePageInfo page;
    qxwriter::AddTexturePageChunk(w, {page});
    qxwriter::CodeEntryInfo main;
    main.name = "main";
    main.instructions = Words({0, 0, 0, 0});
    // The labels tie three chunks together: the marks place them at bytes 0 and 8 of the four zero
    // words, and the variable and function entries below use the same labels for their references.
    // Both must exist before the code chunk is added.
    const qxwriter::Label variable = w.NewLabel(), function = w.NewLabel();
    main.marks = {{0, variable}, {8, function}};
    qxwriter::AddCodeChunk(w, {main}, true);
    qxwriter::AddVariableChunk(w, {{"score", 1, variable}}, true, {0, 1, 0});
    qxwriter::AddFunctionChunk(w, {{"draw_text", 1, function}}, true);
    w.AddStringChunk();
    // Added last, so TXTR is the final chunk; the case that cuts the image inside its last chunk
    // relies on this.
    qxwriter::AddTextureChunk(w, {{0, qxtest::FakePng(1)}});
    return w.Build();
}

// The length at offset 4 leaves out the 8 bytes of the FORM name and the length itself, so an
// image of 100 bytes stores 92. Without this step a shortened or lengthened image would be refused
// for its length alone and never reach the later checks. The vector must hold at least 8 bytes, or
// the subtraction wraps.
void FixFormLength(std::vector<uint8_t>& bytes) { PutU32(bytes, 4, uint32_t(bytes.size() - 8)); }

// Gives each load a resolver that knows the two names used by the sound image and a texture
// callback that accepts anything, so what makes a load fail is the damage to the bytes.
class DamagedImages : public DataImageTest {
protected:
    void SetUp() override {
        DataImageTest::SetUp();
        names_.variables = {{"score", 0}};  // id 0 leaves a chain's distance as it was
        names_.functions = {{"draw_text", 44}};
        // The resolver is registered by address, which is why names_ is a member of the fixture
        // and not a local of this method.
        Code_SetNameResolver(&names_);
        Runner_SetImageServices({nullptr, nullptr, PageTexture});
    }
    // The whole load: read, first pass, second pass.
    bool Load(const std::vector<uint8_t>& bytes) { return LoadAndRun(bytes); }

    qxtest::TableResolver names_;
};

}  // namespace

TEST_F(DamagedImages, EachDamageEndsWithAConsoleErrorAndAFailedLoad) {
    const std::vector<uint8_t> sound = BuildFullImage();
    // Proves the undamaged image loads; otherwise the failures below could come from the builder
    // or the fixture instead of the damage.
    ASSERT_TRUE(Load(sound));

    const uint32_t size = uint32_t(sound.size());
    // The CODE body starts with a count, followed by offsets measured from the start of the image.
    // The first of these leads to the entry, and TXTR and SCPT are read the same way.
    const uint32_t code = U32At(sound, ChunkBodyAt(sound, "CODE") + 4);            // the code entry
    // The field at entry + 12 holds a distance from the field itself, not an offset in the image:
    // an entry at 100 with 20 stored there has its instructions at 100 + 12 + 20 = 132.
    const uint32_t instructions = code + 12 + U32At(sound, code + 12);            // its instructions
    // The global, instance and local counts take the first 12 bytes of the body. In the record
    // itself, offset 12 holds the number of references and offset 16 the first of them.
    const uint32_t variable = ChunkBodyAt(sound, "VARI") + 12;                    // the first variable
    const uint32_t function = ChunkBodyAt(sound, "FUNC") + 4;                     // the first function
    const uint32_t texture = U32At(sound, ChunkBodyAt(sound, "TXTR") + 4);        // the texture entry
    const uint32_t script = U32At(sound, ChunkBodyAt(sound, "SCPT") + 4);         // the script record
    // The error text names the check that has to catch the damage, so a case cannot pass because
    // some other check refused the image first.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error;
    };
    const Case cases[] = {
        {"truncated, its FORM length kept", [](auto& b) { b.erase(b.end() - 10, b.end()); }, "but its FORM length says"},
        {"truncated inside the last chunk",
         [](auto& b) {
             // Leaves 3 bytes of the body, too few even for its 4-byte count. The FORM length is
             // then corrected so that the chunk's own length is what no longer fits.
             b.resize(ChunkBodyAt(b, "TXTR") + 3);
             FixFormLength(b);
         },
         "chunk TXTR at offset"},
        {"a chunk running over all the others", [size](auto& b) { PutU32(b, 12, size); }, "chunk GEN8 at offset 8 claims"},
        {"bytes after the last chunk",
         [](auto& b) {
             // A chunk header takes 8 bytes, a name and a length, so 5 bytes can never be read as
             // one.
             b.insert(b.end(), 5, 0);
             FixFormLength(b);
         },
         "ends with 5 bytes that hold no chunk"},
        {"a huge room count", [](auto& b) { PutU32(b, 16 + 128, 0xFFFFFFFF); }, "room order: 4294967295 records"},
        // Sizes no window can take: the height one damaged file held, and a width that is negative
        // as a signed number.
        {"a window taller than any screen", [](auto& b) { PutU32(b, 16 + 64, 5308656); },
         "chunk GEN8: the header asks for a window of 1280x5308656 pixels, more than any screen holds"},
        {"a window wider than any screen", [](auto& b) { PutU32(b, 16 + 60, 0x80000000); },
         "a window of 2147483648x768 pixels"},
        {"a huge texture page count", [](auto& b) { PutU32(b, ChunkBodyAt(b, "TPAG"), 0x40000000); }, "texture page entries"},
        {"a texture page entry past the end", [size](auto& b) { PutU32(b, ChunkBodyAt(b, "TPAG") + 4, size - 4); },
         "texture page entry"},
        {"a huge texture count", [](auto& b) { PutU32(b, ChunkBodyAt(b, "TXTR"), 0xFFFFFFFF); }, "textures"},
        {"a texture entry past the end", [](auto& b) { PutU32(b, ChunkBodyAt(b, "TXTR") + 4, 0xFFFFFFF0); }, "texture entry"},
        {"PNG data past the end", [texture, size](auto& b) { PutU32(b, texture + 4, size); }, "its PNG data at offset"},
        {"a huge string count", [](auto& b) { PutU32(b, ChunkBodyAt(b, "STRG"), 0x10000000); }, "strings"},
        {"a huge code count", [](auto& b) { PutU32(b, ChunkBodyAt(b, "CODE"), 0x20000000); }, "code entries"},
        {"a code entry past the end", [](auto& b) { PutU32(b, ChunkBodyAt(b, "CODE") + 4, 0xFFFFFFFF); }, "code entry:"},
        {"code longer than the image", [code](auto& b) { PutU32(b, code + 4, 0x7FFFFFFF); }, "code entry instructions"},
        {"code in front of the image", [code](auto& b) { PutU32(b, code + 12, 0x80000000); }, "its instructions lie outside"},
        {"a huge constant count", [](auto& b) { PutU32(b, ChunkBodyAt(b, "OPTN") + 60, 0x7FFFFFFF); }, "constants"},
        {"huge language counts",
         [](auto& b) {
             // Multiplied in 32 bits these two counts wrap round to 1, so the pair also catches a
             // size check done in too narrow a type.
             PutU32(b, ChunkBodyAt(b, "LANG") + 4, 0x7FFFFFFF);
             PutU32(b, ChunkBodyAt(b, "LANG") + 8, 0x7FFFFFFF);
         },
         "language table"},
        {"a huge script count", [](auto& b) { PutU32(b, ChunkBodyAt(b, "SCPT"), 0x10000000); }, "script records"},
        {"a script record past the end", [size](auto& b) { PutU32(b, ChunkBodyAt(b, "SCPT") + 4, size - 4); },
         "script record: 8 bytes at offset"},
        {"a script name outside the image", [script, size](auto& b) { PutU32(b, script, size + 100); }, "its name at"},
        {"a huge global-initialisation count", [](auto& b) { PutU32(b, ChunkBodyAt(b, "GLOB"), 0x01000000); },
         "global initialisation list"},
        // Each variable count sizes tables and every object made later (globals, instances, locals).
        {"a huge global count", [](auto& b) { PutU32(b, ChunkBodyAt(b, "VARI"), 0x40000000); }, "global variables"},
        {"a negative global count", [](auto& b) { PutU32(b, ChunkBodyAt(b, "VARI"), 0xFFFFFFFF); }, "global variables"},
        {"fifty million instance variables", [](auto& b) { PutU32(b, ChunkBodyAt(b, "VARI") + 4, 50000000); },
         "instance variables"},
        {"more instance variables than the image can name",
         [size](auto& b) { PutU32(b, ChunkBodyAt(b, "VARI") + 4, size / 20 + 1); }, "instance variables: "},
        {"a huge local count", [](auto& b) { PutU32(b, ChunkBodyAt(b, "VARI") + 8, 0x7FFFFFFF); }, "local variables"},
        {"a variable reference past the end", [variable, size](auto& b) { PutU32(b, variable + 16, size - 6); },
         "variable score: reference at offset"},
        {"a variable chain that leads out of the image",
         [variable, instructions](auto& b) {
             // The sound image has one reference and its link is not followed. Raising the count
             // to 2 makes the loader take the link in the word after the first reference, and that
             // link now leads far past the end.
             PutU32(b, variable + 12, 2);
             PutU32(b, instructions + 4, 0x07FFFFFF);
         },
         "variable score: reference at offset"},
        {"a variable chain that loops", [variable](auto& b) { PutU32(b, variable + 12, 0xFFFFFFFF); },
         "variable score: more references than the image has words"},
        {"a function reference past the end", [function](auto& b) { PutU32(b, function + 8, 0xFFFFFFFC); },
         "function draw_text: reference at offset"},
        {"a huge function count", [](auto& b) { PutU32(b, ChunkBodyAt(b, "FUNC"), 0x40000000); }, "functions"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = sound;
        c.damage(bytes);
        // Made anew for each case, so the text searched below comes from this load alone.
        ConsoleCapture console;
        EXPECT_FALSE(Load(bytes)) << c.name;
        EXPECT_NE(console.Text().find("The data image is damaged: "), std::string::npos) << c.name << ":\n" << console.Text();
        EXPECT_NE(console.Text().find(c.error), std::string::npos) << c.name << ":\n" << console.Text();
    }
    // The largest window the window system makes is still a game's to ask for.
    std::vector<uint8_t> largest = sound;
    // Width and height lie 60 and 64 bytes into the GEN8 body, which starts at 16: 8 bytes of FORM
    // header and 8 of chunk header.
    PutU32(largest, 16 + 60, 16384);
    PutU32(largest, 16 + 64, 16384);
    EXPECT_TRUE(Load(largest));
}

// Goes through cuts and byte values mechanically, to reach damage the named cases do not think of.
// No particular message is expected, only that a refused image is explained on the console.
TEST_F(DamagedImages, EveryCutAndEveryByteChangeIsSurvived) {
    const std::vector<uint8_t> sound = BuildFullImage();
    ASSERT_TRUE(Load(sound));
    const auto check = [this](const std::vector<uint8_t>& bytes, const std::string& what) {
        ConsoleCapture console;
        // A successful load is accepted, because some changes do no harm, such as another letter
        // inside a string.
        if (Load(bytes)) return;
        const std::string text = console.Text();
        const bool explained = text.find("The data image is damaged: ") != std::string::npos ||
                               text.find("unknown Chunk") != std::string::npos || text.find("Error on load") != std::string::npos;
        EXPECT_TRUE(explained) << what << ":\n" << text;
    };
    // Starts at 8, where only the FORM header is left and its corrected length is 0.
    for (size_t cut = 8; cut < sound.size(); ++cut) {
        std::vector<uint8_t> bytes(sound.begin(), sound.begin() + long(cut));
        FixFormLength(bytes);
        check(bytes, "cut at " + std::to_string(cut));
    }
    for (size_t at = 8; at < sound.size(); ++at) {
        // These values sit at the edges of a signed and an unsigned byte. In the top byte of a
        // little-endian count of 1, 0x7F gives 0x7F000001, a huge number, and 0x80 gives one that
        // is negative when read as signed.
        for (uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            if (sound[at] == value) continue;
            std::vector<uint8_t> bytes = sound;
            bytes[at] = value;
            check(bytes, "byte " + std::to_string(at) + " := " + std::to_string(value));
        }
    }
}
