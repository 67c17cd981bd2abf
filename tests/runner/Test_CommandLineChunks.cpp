// The options chunk "OPTN" and the language chunk "LANG".
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/Console.h"
#include "runner/Option_Chunks.h"
#include "runner/Runner_CommandLine.h"
#include "runner/Runner_ImageHeader.h"
#include "runner/Runner_Options.h"

namespace {

// An image made of string records followed by one chunk body.
class TestImage {
public:
    TestImage() : bytes_(8, 0) {}

    // Adds a string record; returns its reference.
    uint32_t Text(const std::string& text) {
        Word(uint32_t(text.size()));
        const uint32_t at = uint32_t(bytes_.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        return at;
    }
    void StartBody() { bodyStart_ = bytes_.size(); }
    void Word(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(value >> (8 * i)));
    }
    void Words(std::initializer_list<uint32_t> values) {
        for (uint32_t v : values) Word(v);
    }
    void DropLast(size_t count) { bytes_.resize(bytes_.size() - count); }
    void SetWord(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = uint8_t(value >> (8 * i));
    }

    std::span<const uint8_t> Image() const { return bytes_; }
    std::span<const uint8_t> Body() const { return Image().subspan(bodyStart_); }

private:
    std::vector<uint8_t> bytes_;
    size_t bodyStart_ = 0;
};

class Chunks : public ::testing::Test {
protected:
    void SetUp() override {
        Runner_ResetOptions();
        Runner_ResetImageHeader();
        Console_Reset();
        Console_SetEcho(false);
        g_ImageHeader.bytecodeVersion = 15;
    }
    void TearDown() override {
        Runner_ResetOptions();
        Runner_ResetImageHeader();
        Console_Reset();
    }

    // A new-layout body with the given bits and constant pairs, everything else recognisable.
    static void NewLayout(TestImage& image, uint32_t bits, std::vector<uint32_t> pairs = {}) {
        image.StartBody();
        image.Words({0x80000000u, 2, bits, 0xDEAD, uint32_t(-1), 0x123456, 2, 3, 4, 36, 40, 0, 0, 52, 0});
        image.Word(uint32_t(pairs.size() / 2));
        for (uint32_t ref : pairs) image.Word(ref);
    }

    const OptionRecord& Record() const { return g_Options.optionRecord; }
};

TEST_F(Chunks, TheGamesOwnOptionsChunk) {
    TestImage image;
    image.StartBody();
    image.Words({0x80000000u, 2, 0x00CC7816, 0, uint32_t(-1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(Option_Load(image.Image(), image.Body()));
    // 0x80000 is never read.
    EXPECT_EQ(Record().bits, 0x00C47816u);
    EXPECT_EQ(Record().scale, -1);
    EXPECT_EQ(Record().windowColour, 0u);
    EXPECT_EQ(Record().option56, 0);
    EXPECT_TRUE(Record().constantNames.empty());
    EXPECT_FALSE(Option_CollisionTree());
}

TEST_F(Chunks, NewLayoutFieldsAndConstants) {
    TestImage image;
    const uint32_t major = image.Text("VersionMajor");
    const uint32_t majorValue = image.Text("3");
    const uint32_t minor = image.Text("VersionMinor");
    const uint32_t minorValue = image.Text("14");
    const uint32_t other = image.Text("Greeting");
    NewLayout(image, OPTION_COLLISION_TREE | OPTION_FULLSCREEN, {major, majorValue, minor, minorValue, other, 0});
    ASSERT_TRUE(Option_Load(image.Image(), image.Body()));
    EXPECT_EQ(Record().bits, OPTION_COLLISION_TREE | OPTION_FULLSCREEN);
    EXPECT_TRUE(Option_CollisionTree());
    EXPECT_EQ(Record().windowColour, 0x123456u);
    EXPECT_EQ(Record().colourDepthCode, 2u);
    EXPECT_EQ(Record().resolutionCode, 3u);
    EXPECT_EQ(Record().frequencyCode, 4u);
    EXPECT_EQ(Record().stored36, 36u);
    EXPECT_EQ(Record().stored40, 40u);
    EXPECT_EQ(Record().imageOffset, 52u);
    EXPECT_EQ(Record().option56, 0);
    EXPECT_EQ(Record().constantNames, (std::vector<std::string>{"VersionMajor", "VersionMinor", "Greeting"}));
    EXPECT_EQ(Record().constantValues, (std::vector<std::string>{"3", "14", ""}));
    EXPECT_EQ(g_Options.gameVersionMajor, 3);
    EXPECT_EQ(g_Options.gameVersionMinor, 14);
}

TEST_F(Chunks, OtherLayoutVersionsReadNothing) {
    TestImage image;
    image.StartBody();
    image.Words({0x80000000u, 3, 0xFFFFFFFF, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(Option_Load(image.Image(), image.Body()));
    EXPECT_EQ(Record().bits, OptionRecord{}.bits);
    EXPECT_EQ(Record().scale, 100);
}

TEST_F(Chunks, InAWindowClearsFullScreen) {
    Runner_ParseCommandLine("run -inawindow");
    TestImage image;
    NewLayout(image, OPTION_FULLSCREEN | OPTION_SHOW_CURSOR);
    ASSERT_TRUE(Option_Load(image.Image(), image.Body()));
    EXPECT_EQ(Record().bits, OPTION_SHOW_CURSOR);
}

TEST_F(Chunks, BytecodeFourAndBelowSkipsItsOption) {
    g_ImageHeader.bytecodeVersion = 4;
    TestImage image;
    NewLayout(image, OPTION_BYTECODE_ABOVE_4 | OPTION_NEW_AUDIO);
    ASSERT_TRUE(Option_Load(image.Image(), image.Body()));
    EXPECT_EQ(Record().bits, OPTION_NEW_AUDIO);
}

TEST_F(Chunks, OldLayoutIsARowOfWords) {
    TestImage image;
    const uint32_t name = image.Text("VersionMinor");
    const uint32_t value = image.Text("7");
    image.StartBody();
    image.Words({1, 0, 1, 0, 0,     // full screen, 0x2, new audio, 0x8, show cursor
                 250, 0, 1,         // scale, 0x20, 0x40
                 0xABCDEF, 1, 2, 5, 3, 0, 99,  // colour, change mode, depth, resolution, frequency, 0x100, stored 36
                 0, 0, 0, 0, 0, 1,  // 0x200 .. 0x4000
                 98, 1, 0,          // stored 40, freeze, 0x10000
                 77, 77, 1234, 0, 0, 1, 77,  // unread, unread, image offset, 0x20000, option 56, 0x40000, unread
                 1, 1, 1, 1,        // 0x100000, 0x200000, 0x400000, 0x800000
                 1, name, value});
    g_Options.optionRecord.bits |= 0x1000000 | 0x2000000;
    ASSERT_TRUE(Option_Load(image.Image(), image.Body()));
    EXPECT_EQ(Record().bits, 0x1u | 0x4 | 0x40 | 0x80 | 0x4000 | 0x8000 | 0x40000 | 0x100000 | 0x200000 | 0x400000 |
                                 0x800000);
    EXPECT_EQ(Record().scale, 250);
    EXPECT_EQ(Record().windowColour, 0xABCDEFu);
    EXPECT_EQ(Record().colourDepthCode, 2u);
    EXPECT_EQ(Record().resolutionCode, 5u);
    EXPECT_EQ(Record().frequencyCode, 3u);
    EXPECT_EQ(Record().stored36, 99u);
    EXPECT_EQ(Record().stored40, 98u);
    EXPECT_EQ(Record().imageOffset, 1234u);
    EXPECT_EQ(Record().option56, 0);
    EXPECT_EQ(g_Options.gameVersionMinor, 7);
}

TEST_F(Chunks, DefaultsKeepTheStickyOptionsAndSwitchErrorDialogsOn) {
    TestImage image;
    NewLayout(image, OPTION_NEW_AUDIO | OPTION_COLLISION_TREE | 0x1000000 | OPTION_FREEZE_ON_LOST_FOCUS);
    ASSERT_TRUE(Option_Load(image.Image(), image.Body()));
    Runner_ParseCommandLine("run -noerrors");
    EXPECT_FALSE(g_Options.errorDialogs);

    Option_SetDefaults();
    EXPECT_EQ(Record().bits, OptionRecord{}.bits | OPTION_NEW_AUDIO | OPTION_COLLISION_TREE | 0x1000000);
    EXPECT_EQ(Record().imageOffset, 52u);
    EXPECT_EQ(Record().scale, 100);
    EXPECT_EQ(Record().windowColour, 0xFFFFFFu);
    EXPECT_EQ(Record().option56, 255);
    EXPECT_TRUE(g_Options.errorDialogs);
}

TEST_F(Chunks, DamagedOptionsChunksChangeNothing) {
    TestImage outside;
    NewLayout(outside, OPTION_COLLISION_TREE, {0x7FFFFFF0, 0});
    TestImage countTooLarge;
    NewLayout(countTooLarge, OPTION_COLLISION_TREE);
    countTooLarge.DropLast(4);
    countTooLarge.Word(0xFFFFFFFF);
    TestImage truncated;
    NewLayout(truncated, OPTION_COLLISION_TREE);
    truncated.DropLast(8);
    TestImage oldTruncated;
    oldTruncated.StartBody();
    oldTruncated.Words({1, 1, 1});
    TestImage lengthPastEnd;
    const uint32_t text = lengthPastEnd.Text("abc");
    lengthPastEnd.SetWord(text - 4, 0xFF);
    NewLayout(lengthPastEnd, OPTION_COLLISION_TREE, {text, text});

    for (const TestImage* image : {&outside, &countTooLarge, &truncated, &oldTruncated, &lengthPastEnd}) {
        EXPECT_FALSE(Option_Load(image->Image(), image->Body()));
        EXPECT_EQ(Record().bits, OptionRecord{}.bits);
        EXPECT_TRUE(Record().constantNames.empty());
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
    image.Words({0, 2, 2, hello, bye, en, gb, hello, bye, de, 0, hallo, 0});
    ASSERT_TRUE(Language_Load(image.Image(), image.Body()));
    const LanguageTable& table = g_Options.language;
    EXPECT_EQ(table.current, 0);
    EXPECT_EQ(table.entryNames, (std::vector<std::string>{"hello", "bye"}));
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
        bool loads;
    };
    const Case cases[] = {
        {{0, 0, 5}, true},
        {{0, 3, uint32_t(-1)}, true},
        {{0, 1}, false},
        {{0, 1, 1, 0, 0}, false},  // one language needs three more references
        {{0, 0x7FFFFFFF, 0x7FFFFFFF}, false},
        {{0, 1, 1, 0, 0, 0, 0x7FFFFFF0}, false},
    };
    for (const Case& c : cases) {
        g_Options.language.current = 5;
        TestImage image;
        image.StartBody();
        for (uint32_t w : c.words) image.Word(w);
        EXPECT_EQ(Language_Load(image.Image(), image.Body()), c.loads) << c.words.size();
        EXPECT_TRUE(g_Options.language.languages.empty());
        EXPECT_TRUE(g_Options.language.entryNames.empty());
        EXPECT_EQ(g_Options.language.current, -1);
    }
}

}  // namespace
