// The highscore table: the insert rule, the file image both ways, damaged files refused whole, and
// over-long names and stray places kept inside the table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/Test_Support.h"
#include "data/LoadSave_Paths.h"
#include "input/IO_Highscore.h"

namespace {

// The table is one global shared by the whole program, so it is reset on both sides of a test.
// Otherwise entries, the empty name or the changed flag set by one test would decide the result of
// the next. Places are counted from 1.
class Highscore : public ::testing::Test {
protected:
    void SetUp() override { Score_ResetAll(); }
    void TearDown() override { Score_ResetAll(); }
    // A reset table holds "<nobody>" in its places. This overwrites them with empty names, which
    // encode as 8 bytes apiece, so image sizes can be worked out by hand.
    static void Zeros() {
        for (int32_t place = 1; place <= kScorePlaces; ++place) Score_SetEntry(place, "", 0);
    }
    // Place n lands at index n - 1, so Values()[1] is the second place.
    static std::vector<int32_t> Values() {
        std::vector<int32_t> values;
        for (int32_t place = 1; place <= kScorePlaces; ++place) values.push_back(Score_GetValue(place));
        return values;
    }
};

// Appends the low byte first, the order the file image uses: 257 becomes 1, 1, 0, 0.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(uint8_t(v >> s));
}

TEST_F(Highscore, InsertKeepsTheTableSortedAndEqualValuesGoBelow) {
    Zeros();
    Score_Insert("first", 50);
    EXPECT_EQ(Values(), (std::vector<int32_t>{50, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_STREQ(Score_GetName(1), "first");
    EXPECT_TRUE(Score_Changed());

    // Nothing is smaller than 0: no place, no change.
    Score_Encode();
    Score_Insert("zero", 0);
    // Score_Encode lowered the flag raised by the first insert, so a raised flag here could come
    // only from the refused zero.
    EXPECT_FALSE(Score_Changed());
    EXPECT_EQ(Values()[1], 0);

    Score_Insert("b", 40);
    Score_Insert("c", 30);
    Score_Insert("d", 20);
    Score_Insert("same", 30);  // equal to place 3, larger than place 4
    EXPECT_EQ(Values(), (std::vector<int32_t>{50, 40, 30, 30, 20, 0, 0, 0, 0, 0}));
    EXPECT_STREQ(Score_GetName(3), "c");
    EXPECT_STREQ(Score_GetName(4), "same");

    // A null name stays null; the last place drops out.
    for (int i = 0; i < 6; ++i) Score_Insert(nullptr, 10);
    // The first five of these inserts fill places 6 to 10, equal values going below one another.
    // The sixth finds no value smaller than 10 and is refused.
    EXPECT_EQ(Score_GetName(10), nullptr);
    EXPECT_EQ(Values().back(), 10);
}

TEST_F(Highscore, ClearingFillsTheEmptyNameAndKeepsTheChangedFlag) {
    Score_Insert("x", 5);
    Score_Settings().emptyName = "-";
    // Clearing takes the empty name as it is set at the time of the call, so the setting has to
    // come first.
    Score_Clear();
    EXPECT_STREQ(Score_GetName(1), "-");
    EXPECT_EQ(Score_GetValue(1), 0);
    EXPECT_TRUE(Score_Changed());
}

TEST_F(Highscore, AFiveByteNameIsASixteenByteRecordPaddedWithF0) {
    Zeros();
    Score_Insert("abcde", 7);
    const std::vector<uint8_t> image = Score_Encode();
    // The comparisons below read up to byte 24: 8 of header and 16 of record. A shorter image must
    // stop the test here.
    ASSERT_GE(image.size(), 24u);
    EXPECT_EQ(std::memcmp(image.data(), "HISC", 4), 0);
    // Name length, name padded to a multiple of four, then value: 5 name bytes take 8, so the
    // record is 4 + 8 + 4 = 16.
    const uint8_t record[16] = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0xF0, 0xF0, 0xF0, 7, 0, 0, 0};
    EXPECT_EQ(std::memcmp(image.data() + 8, record, 16), 0);
    // The nine empty places: length 0 and value 0 each.
    EXPECT_EQ(image.size(), 8u + 16u + 9u * 8u);
    // The total size follows the magic. It is 96 here, so its low byte alone holds it.
    EXPECT_EQ(image[4], image.size());
    EXPECT_FALSE(Score_Changed());
}

TEST_F(Highscore, ANamelessPlaceIsWrittenWithValueZero) {
    Score_SetEntry(1, "", 99);
    const std::vector<uint8_t> image = Score_Encode();
    EXPECT_EQ(image[8], 0);
    // With no name bytes, the value directly follows the length, at 8 + 4. A stored 99 would show
    // in this byte.
    EXPECT_EQ(image[12], 0);
}

TEST_F(Highscore, TheStoredLengthMayBeSmallerThanTheFileButNotLarger) {
    Zeros();
    Score_Insert("abc", 12);
    std::vector<uint8_t> image = Score_Encode();
    Score_ResetAll();

    // The image is 92 bytes long, so one more still fits the low byte of the size field.
    image[4] = uint8_t(image.size() + 1);
    EXPECT_FALSE(Score_Decode(image.data(), image.size()));
    EXPECT_STREQ(Score_GetName(1), "<nobody>");

    // Eight covers just the header, yet the records behind it are still read: the stored length is
    // only an upper bound check.
    image[4] = 8;
    EXPECT_TRUE(Score_Decode(image.data(), image.size()));
    EXPECT_STREQ(Score_GetName(1), "abc");
    EXPECT_EQ(Score_GetValue(1), 12);
    EXPECT_EQ(Score_GetName(2), nullptr);  // length 0 reads back as no name
}

TEST_F(Highscore, DamagedFilesAreRefusedWholeAndLeaveTheTable) {
    Zeros();
    Score_Insert("abc", 12);
    const std::vector<uint8_t> good = Score_Encode();
    Score_ResetAll();
    std::vector<uint8_t> foreign = good;
    foreign[0] = 'X';
    std::vector<uint8_t> longName = {'H', 'I', 'S', 'C'};
    PutU32(longName, 12);
    // The stored size 12 is true for these twelve bytes, so the header is sound and the refusal
    // has to come from the record. 257 is one above the 256 bytes a name may have.
    PutU32(longName, 257);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"short header", {'H', 'I', 'S', 'C', 8}},
        {"foreign magic", foreign},
        {"records cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"name longer than a record may hold", longName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Score_Insert("keep", 1);
        EXPECT_FALSE(Score_Decode(c.bytes.data(), c.bytes.size()));
        EXPECT_STREQ(Score_GetName(1), "keep");
        // The insert raised the flag and the refused decode lowered it, although the table stayed
        // as it was.
        EXPECT_FALSE(Score_Changed());
    }
}

TEST_F(Highscore, AnOverLongNameIsCutAtACharacterAndEveryPlaceReadsBack) {
    Zeros();
    // 255 ASCII bytes then a two-byte letter: the cut at 256 would split it.
    const std::string name = std::string(255, 'n') + "\xC3\xA9" + "tail";
    Score_Insert(name.c_str(), 90);
    // Seven more entries, 80 down to 20, follow the long one, so a wrongly written name length
    // would shift all of them on reading.
    for (int32_t v = 80; v >= 20; v -= 10) Score_Insert("after", v);
    // The cut is made at the insert, before anything is encoded: byte 256 would be the first half
    // of the letter, so 255 bytes stay.
    EXPECT_EQ(std::string(Score_GetName(1)), std::string(255, 'n'));
    const std::vector<uint8_t> image = Score_Encode();
    Score_ResetAll();
    ASSERT_TRUE(Score_Decode(image.data(), image.size()));
    EXPECT_EQ(std::string(Score_GetName(1)), std::string(255, 'n'));
    EXPECT_EQ(Values(), (std::vector<int32_t>{90, 80, 70, 60, 50, 40, 30, 20, 0, 0}));
    EXPECT_STREQ(Score_GetName(8), "after");
}

TEST_F(Highscore, PlacesOutsideTheTableAnswerNothingAndChangeNothing) {
    // 0 and 11 lie just outside the table. The two extremes catch arithmetic done on a place
    // before its range is checked.
    for (int32_t place : {0, -1, 11, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(place);
        Score_SetEntry(place, "x", 5);
        EXPECT_EQ(Score_GetValue(place), 0);
        EXPECT_EQ(Score_GetName(place), nullptr);
    }
    EXPECT_STREQ(Score_GetName(10), "<nobody>");
}

TEST_F(Highscore, TheFileIsWrittenOnlyAfterAnInsert) {
    qxtest::TempDir saves;
    LoadSave_SetSavePrePend(saves.Path());
    Score_Save();  // nothing inserted: no file
    Score_Load();
    EXPECT_STREQ(Score_GetName(1), "<nobody>");
    Score_Insert("saved", 3);
    Score_Save();
    EXPECT_FALSE(Score_Changed());
    // Empties the table in memory, so the name found below can come only from the file.
    Score_ResetAll();
    Score_Load();
    EXPECT_STREQ(Score_GetName(1), "saved");
    EXPECT_EQ(Score_GetValue(1), 3);
    // The save path is global and must be put back before the temporary directory goes out of
    // scope.
    LoadSave_Reset();
}

}  // namespace
