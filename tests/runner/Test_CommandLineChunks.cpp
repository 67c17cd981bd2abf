// The options chunk "OPTN" and the language chunk "LANG", from bodies made word by word.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/Options_Runner.h"
#include "image/Image_LanguageChunk.h"
#include "image/Image_OptionsChunk.h"
#include "image/Image_Reader.h"
#include "runner/Runner_CommandLine.h"

namespace {

// What the defaults switch on.
constexpr uint32_t kDefaultBits = 0x10 | 0x200 | 0x7C00 | 0x10000 | 0x40000;

// An image made of string records followed by one chunk body.
class TestImage {
public:
    // Eight zero bytes keep the first text away from offset 0, so a reference from Text is never
    // 0, the value the tests use for an empty text. The first text lands at 12: 8 plus its length
    // word.
    TestImage() : bytes_(8, 0) {}

    // Adds a string record; returns its reference.
    uint32_t Text(const std::string& text) {
        // The length word goes in front of the characters and a NUL behind them, while the
        // returned reference is that of the first character. "GB" added at offset 40 has its
        // length at 40, its text at 44 and its NUL at 46.
        Word(uint32_t(text.size()));
        const uint32_t at = uint32_t(bytes_.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        return at;
    }
    // Call this after the last Text: the body runs from here to the end of the bytes, so a string
    // added later would become part of it.
    void StartBody() { bodyStart_ = bytes_.size(); }
    void Word(uint32_t value) {
        // Low byte first, so 0x123456 is stored as 56 34 12 00.
        for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(value >> (8 * i)));
    }
    void Words(std::initializer_list<uint32_t> values) {
        for (uint32_t v : values) Word(v);
    }
    void DropLast(size_t count) { bytes_.resize(bytes_.size() - count); }
    // `at` counts from the start of the image, not of the body, and is not checked. With a text's
    // reference minus 4 it overwrites that text's length word.
    void SetWord(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = uint8_t(value >> (8 * i));
    }

    // A reader over the body, as the chunk walk hands it to its reader.
    ImageReader Body(ImageFault& fault) {
        // The view is cut from a reader over the whole image because string references are image
        // offsets and point in front of the body. The reader works on `bytes_` itself, so nothing
        // may be added to the image while it is in use.
        const ImageReader image(bytes_.data(), uint32_t(bytes_.size()), fault);
        return image.View(uint32_t(bodyStart_), uint32_t(bytes_.size() - bodyStart_), "body");
    }

private:
    std::vector<uint8_t> bytes_;
    size_t bodyStart_ = 0;
};

// Reads the body as the second pass of a bytecode-15 image would; true when it was taken and the
// body was sound.
bool LoadOptions(TestImage& image, uint8_t bytecodeVersion = 15, bool inAWindow = false) {
    ImageFault fault;
    const bool taken = Option_Load(image.Body(fault), bytecodeVersion, inAWindow);
    // A loader that takes the chunk must not have left a fault behind. This is checked apart from
    // the result, which is false both for a declined chunk and for a damaged one.
    EXPECT_FALSE(taken && fault.failed);
    return taken && !fault.failed;
}

// Reads the body; true when it was sound.
bool LoadLanguages(TestImage& image) {
    ImageFault fault;
    // The call's own result is not looked at; whether the body was sound is read from the fault
    // alone.
    Language_Load(image.Body(fault));
    return !fault.failed;
}

// Options, languages and console are state of the whole process, so each test starts from a reset
// and leaves one behind; otherwise the asserts on defaults would depend on the order of the tests.
class Chunks : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        Runner_ResetOptions();
        Option_Reset();
        Language_Reset();
        Console_Reset();
        Console_SetEcho(false);
    }

    // A new-layout body with the given bits and constant pairs, everything else recognisable.
    static void NewLayout(TestImage& image, uint32_t bits, std::vector<uint32_t> pairs = {}) {
        image.StartBody();
        // The words 36, 40 and 52 stand at the byte offsets they name: 36 is the tenth word, and 9
        // * 4 = 36. The bits are at 8 and the scale at 16, so a field read from the wrong place
        // shows up as a wrong number.
        image.Words({0x80000000u, 2, bits, 0xDEAD, uint32_t(-1), 0x123456, 2, 3, 4, 36, 40, 0, 0, 52, 0});
        // `pairs` is a flat list of name, value, name, value, so the count written is half its
        // length and the list must have an even number of references.
        image.Word(uint32_t(pairs.size() / 2));
        for (uint32_t ref : pairs) image.Word(ref);
    }
};

TEST_F(Chunks, TheGamesOwnOptionsChunk) {
    TestImage image;
    image.StartBody();
    // Sixteen words, 64 bytes, the last being a constant count of 0. Of the bits only 0x80000 gets
    // lost: 0x00CC7816 becomes 0x00C47816.
    image.Words({0x80000000u, 2, 0x00CC7816, 0, uint32_t(-1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(LoadOptions(image));
    // 0x80000 is never read.
    EXPECT_EQ(Options().bits, 0x00C47816u);
    EXPECT_EQ(Options().scale, -1);
    EXPECT_EQ(Options().windowColour, 0u);
    EXPECT_EQ(Options().value56, 0u);
    EXPECT_TRUE(Options().constantNames.empty());
    EXPECT_FALSE(Option_CollisionTree());
}

TEST_F(Chunks, NewLayoutFieldsAndConstants) {
    TestImage image;
    const uint32_t major = image.Text("VersionMajor");
    const uint32_t majorValue = image.Text("3");
    const uint32_t minor = image.Text("VersionMinor");
    const uint32_t minorValue = image.Text("14");
    const uint32_t other = image.Text("Greeting");
    // The last pair has the value reference 0, which is expected to come back as an empty text
    // while the constant itself stays in the list.
    NewLayout(image, kOptionCollisionTree | kOptionFullScreen, {major, majorValue, minor, minorValue, other, 0});
    ASSERT_TRUE(LoadOptions(image));
    EXPECT_EQ(Options().bits, kOptionCollisionTree | kOptionFullScreen);
    EXPECT_TRUE(Option_CollisionTree());
    EXPECT_EQ(Options().windowColour, 0x123456u);
    EXPECT_EQ(Options().colourDepthCode, 2u);
    EXPECT_EQ(Options().resolutionCode, 3u);
    EXPECT_EQ(Options().frequencyCode, 4u);
    EXPECT_EQ(Options().stored36, 36u);
    EXPECT_EQ(Options().stored40, 40u);
    EXPECT_EQ(Options().imageOffset, 52u);
    EXPECT_EQ(Options().value56, 0u);
    EXPECT_EQ(Options().constantNames, (std::vector<std::string>{"VersionMajor", "VersionMinor", "Greeting"}));
    EXPECT_EQ(Options().constantValues, (std::vector<std::string>{"3", "14", ""}));
    // The two version constants are found by name and turned into numbers, and they also stay in
    // the lists of names and values.
    EXPECT_EQ(Options().versionMajor, 3);
    EXPECT_EQ(Options().versionMinor, 14);
}

TEST_F(Chunks, OtherLayoutVersionsReadNothing) {
    TestImage image;
    image.StartBody();
    // Only the second word, 3 instead of 2, differs from a readable body. The bits and the scale
    // of 7 are far from the defaults, so anything taken over before the version is checked would
    // be seen below.
    image.Words({0x80000000u, 3, 0xFFFFFFFF, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(LoadOptions(image));
    EXPECT_EQ(Options().bits, kDefaultBits);
    EXPECT_EQ(Options().scale, 100);
}

TEST_F(Chunks, InAWindowClearsFullScreen) {
    Runner_ParseCommandLine("run -inawindow");
    TestImage image;
    NewLayout(image, kOptionFullScreen | kOptionShowCursor);
    // The command line reaches the loader as an argument, so the parse has to come before this
    // call. Full screen is masked out of the chunk's bits and the cursor bit stays.
    ASSERT_TRUE(LoadOptions(image, 15, g_Options.inAWindow));
    EXPECT_EQ(Options().bits, kOptionShowCursor);
}

TEST_F(Chunks, BytecodeFourAndBelowSkipsItsOption) {
    TestImage image;
    NewLayout(image, kOptionAfterVersion4 | kOptionNewAudio);
    ASSERT_TRUE(LoadOptions(image, 4));
    EXPECT_EQ(Options().bits, kOptionNewAudio);
}

TEST_F(Chunks, OldLayoutIsARowOfWords) {
    // A new layout first sets the two options that the old layout has no words for.
    TestImage first;
    // Without this load the two bits would be 0 anyway, and the test could not tell an old layout
    // that clears them from one that leaves them alone.
    NewLayout(first, 0x1000000 | 0x2000000);
    ASSERT_TRUE(LoadOptions(first));

    TestImage image;
    const uint32_t name = image.Text("VersionMinor");
    const uint32_t value = image.Text("7");
    image.StartBody();
    // The first word has its top bit clear, which is what marks the row as an old layout. 35 words
    // come before the constant count, and most fields get a value of their own so that a shift by
    // one word is noticed.
    image.Words({1, 0, 1, 0, 0,     // full screen, 0x2, new audio, 0x8, show cursor
                 250, 0, 1,         // scale, 0x20, 0x40
                 0xABCDEF, 1, 2, 5, 3, 0, 99,  // colour, change mode, depth, resolution, frequency, 0x100, stored 36
                 0, 0, 0, 0, 0, 1,  // 0x200 .. 0x4000
                 98, 1, 0,          // stored 40, freeze, 0x10000
                 77, 77, 1234, 0, 0, 1, 77,  // unread, unread, image offset, 0x20000, option 56, 0x40000, unread
                 1, 1, 1, 1,        // 0x100000, 0x200000, 0x400000, 0x800000
                 1, name, value});
    ASSERT_TRUE(LoadOptions(image));
    EXPECT_EQ(Options().bits, 0x1u | 0x4 | 0x40 | 0x80 | 0x4000 | 0x8000 | 0x40000 | 0x100000 | 0x200000 | 0x400000 |
                                  0x800000);
    EXPECT_EQ(Options().scale, 250);
    EXPECT_EQ(Options().windowColour, 0xABCDEFu);
    EXPECT_EQ(Options().colourDepthCode, 2u);
    EXPECT_EQ(Options().resolutionCode, 5u);
    EXPECT_EQ(Options().frequencyCode, 3u);
    EXPECT_EQ(Options().stored36, 99u);
    EXPECT_EQ(Options().stored40, 98u);
    EXPECT_EQ(Options().imageOffset, 1234u);
    EXPECT_EQ(Options().value56, 0u);
    EXPECT_EQ(Options().versionMinor, 7);
}

TEST_F(Chunks, DefaultsKeepTheStickyOptionsAndSwitchErrorDialogsOn) {
    TestImage image;
    // Three of these bits outlive Option_SetDefaults; kOptionFreezeInactive is the counterexample
    // that has to disappear.
    NewLayout(image, kOptionNewAudio | kOptionCollisionTree | 0x1000000 | kOptionFreezeInactive);
    ASSERT_TRUE(LoadOptions(image));
    Runner_ParseCommandLine("run -noerrors");
    EXPECT_FALSE(g_Options.errorDialogs);

    // The state as the process starts leaves the command line's word standing.
    Option_Reset();
    EXPECT_FALSE(g_Options.errorDialogs);
    // The reset above has wiped the options, so the chunk is loaded again to give the defaults
    // something to keep.
    ASSERT_TRUE(LoadOptions(image));

    Option_SetDefaults();
    EXPECT_EQ(Options().bits, kDefaultBits | kOptionNewAudio | kOptionCollisionTree | 0x1000000);
    // The image offset stays at the chunk's 52, while the scale goes from -1 back to 100 and the
    // colour back to white.
    EXPECT_EQ(Options().imageOffset, 52u);
    EXPECT_EQ(Options().scale, 100);
    EXPECT_EQ(Options().windowColour, 0xFFFFFFu);
    EXPECT_EQ(Options().value56, 255u);
    EXPECT_TRUE(g_Options.errorDialogs);
}

TEST_F(Chunks, DamagedOptionsChunksChangeNothing) {
    TestImage countTooLarge;
    NewLayout(countTooLarge, kOptionCollisionTree);
    countTooLarge.DropLast(4);
    // Takes the place of the constant count of 0 that was just dropped. No body can hold that many
    // pairs, so the count has to be refused before anything is read or reserved for it.
    countTooLarge.Word(0xFFFFFFFF);
    TestImage truncated;
    NewLayout(truncated, kOptionCollisionTree);
    // Cuts off the constant count and the word at 56, leaving 14 words.
    truncated.DropLast(8);
    TestImage oldTruncated;
    oldTruncated.StartBody();
    oldTruncated.Words({1, 1, 1});
    TestImage newTooShort;
    newTooShort.StartBody();
    // The collision bit is complete here and the body ends right behind it. A loader that stored
    // fields as it read them would leave the bit set, so the asserts below demand that it stores
    // nothing until the whole body has been read.
    newTooShort.Words({0x80000000u, 2, kOptionCollisionTree});

    for (TestImage* image : {&countTooLarge, &truncated, &oldTruncated, &newTooShort}) {
        EXPECT_FALSE(LoadOptions(*image));
        EXPECT_EQ(Options().bits, kDefaultBits);
        EXPECT_EQ(Options().scale, 100);
        EXPECT_TRUE(Options().constantNames.empty());
    }
}

TEST_F(Chunks, ConstantsWhoseTextLiesOutsideTheImageReadAsNoText) {
    TestImage outside;
    NewLayout(outside, kOptionCollisionTree, {0x7FFFFFF0, 0});
    TestImage lengthPastEnd;
    const uint32_t text = lengthPastEnd.Text("abc");
    // The length becomes 255, past the end of the image, although the characters and their NUL are
    // intact. The same text then serves as name and as value.
    lengthPastEnd.SetWord(text - 4, 0xFF);
    NewLayout(lengthPastEnd, kOptionCollisionTree, {text, text});

    for (TestImage* image : {&outside, &lengthPastEnd}) {
        Option_Reset();
        ASSERT_TRUE(LoadOptions(*image));
        EXPECT_EQ(Options().bits, kOptionCollisionTree);
        // The constant is kept with an empty name rather than dropped, so names and values stay in
        // step.
        EXPECT_EQ(Options().constantNames, (std::vector<std::string>{""}));
        EXPECT_EQ(Options().constantValues, (std::vector<std::string>{""}));
    }
}

TEST_F(Chunks, LanguageTable) {
    TestImage image;
    const uint32_t hello = image.Text("hello");
    const uint32_t bye = image.Text("bye");
    const uint32_t en = image.Text("English");
    const uint32_t gb = image.Text("GB");
    const uint32_t de = image.Text("Deutsch");
    const uint32_t hallo = image.Text("hallo");
    image.StartBody();
    // After the first word come the number of languages and of entries, then one reference per
    // entry, then for each language its name, region and one text per entry: 3 + 2 + 2 * (2 + 2) =
    // 13 words.
    image.Words({0, 2, 2, hello, bye, en, gb, hello, bye, de, 0, hallo, 0});
    ASSERT_TRUE(LoadLanguages(image));
    const LanguageTable& table = Languages();
    EXPECT_EQ(table.current, 0);
    EXPECT_EQ(table.entries, (std::vector<std::string>{"hello", "bye"}));
    ASSERT_EQ(table.languages.size(), 2u);
    EXPECT_EQ(table.languages[0].name, "English");
    EXPECT_EQ(table.languages[0].region, "GB");
    EXPECT_EQ(table.languages[0].texts, (std::vector<std::string>{"hello", "bye"}));
    EXPECT_EQ(table.languages[1].name, "Deutsch");
    EXPECT_EQ(table.languages[1].region, "");
    EXPECT_EQ(table.languages[1].texts, (std::vector<std::string>{"hallo", ""}));
}

TEST_F(Chunks, EmptyAndDamagedLanguageTables) {
    struct Case {
        std::vector<uint32_t> words;
        bool sound;
    };
    // With no languages the entry count does not matter: 5 and -1 are both sound although no
    // references follow. The last case has counts whose product overflows 32 bits, so a size check
    // done in 32 bits could be fooled.
    const Case cases[] = {
        {{0, 0, 5}, true},
        {{0, 3, uint32_t(-1)}, true},
        {{0, 1}, false},
        {{0, 1, 1, 0, 0}, false},  // one language needs three more references
        {{0, 0x7FFFFFFF, 0x7FFFFFFF}, false},
    };
    for (const Case& c : cases) {
        // A table from an earlier image, which every one of these bodies replaces.
        TestImage earlier;
        earlier.StartBody();
        // One entry and one language, all four references 0. It makes `current` 0, so the -1
        // expected below shows that even a damaged body takes the earlier table away.
        earlier.Words({0, 1, 1, 0, 0, 0, 0});
        ASSERT_TRUE(LoadLanguages(earlier));
        ASSERT_EQ(Languages().current, 0);

        TestImage image;
        image.StartBody();
        for (uint32_t w : c.words) image.Word(w);
        EXPECT_EQ(LoadLanguages(image), c.sound) << c.words.size();
        EXPECT_TRUE(Languages().languages.empty());
        EXPECT_TRUE(Languages().entries.empty());
        EXPECT_EQ(Languages().current, -1);
    }

    // A text outside the image reads as no text; the table is sound.
    TestImage outside;
    outside.StartBody();
    // Only the language's single text has a bad reference; the table keeps its shape, with an
    // empty string in that place.
    outside.Words({0, 1, 1, 0, 0, 0, 0x7FFFFFF0});
    ASSERT_TRUE(LoadLanguages(outside));
    ASSERT_EQ(Languages().languages.size(), 1u);
    EXPECT_EQ(Languages().languages[0].texts, (std::vector<std::string>{""}));
    EXPECT_EQ(Languages().current, 0);
}

}  // namespace
