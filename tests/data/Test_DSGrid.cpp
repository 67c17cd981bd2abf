// The ds grid: regions, disks, region copies, statistics, searches, resizing, sorting, shuffling.
#include "Test_DSSupport.h"

#include <cmath>
#include <utility>

#include "core/Stream_Memory.h"
#include "data/DS_Grid.h"
#include "data/DS_Text.h"

namespace dstest {
namespace {

// Works on CDS_Grid objects directly, mostly without a pool, so any grid number passed in serves
// only for messages. The usual pattern is to fill a grid, apply one operation and compare the
// whole of it as text, which also catches cells that should have been left alone. New cells hold
// the real 0, and many expected texts and sums count on that. The accessor mode and the random
// generator are shared state, so tests that depend on them set or seed them first.
class DsGrid : public DsTest {
protected:
    // Rows top to bottom, cells as text separated by spaces.
    static std::string Cells(const CDS_Grid& g) {
        // A 2 x 2 grid filled by Number reads "0 1|10 11".
        std::string out;
        for (int32_t y = 0; y < g.Height(); ++y) {
            if (y) out += "|";
            for (int32_t x = 0; x < g.Width(); ++x) {
                if (x) out += " ";
                const ScriptValue& v = g.Cell(x, y);
                if (v.kind == VALUE_STRING) out += v.GetText();
                else if (v.kind == VALUE_UNDEFINED) out += "u";
                else ScriptValue_AppendText(out, v);
            }
        }
        return out;
    }
    // Every cell gets a value that tells where it came from, such as 12 for column 2 of row 1.
    // This stays unambiguous while a grid has at most 10 columns.
    static void Number(CDS_Grid& g) {
        for (int32_t y = 0; y < g.Height(); ++y)
            for (int32_t x = 0; x < g.Width(); ++x) g.SetCell(x, y, ScriptValue::FromReal(y * 10 + x));
    }
    // The cell keeps the text on its own, so the reference made here is given back at once;
    // without that it would leak.
    static void SetText(CDS_Grid& g, int32_t x, int32_t y, const char* text) {
        ScriptValue v = MakeString(text);
        g.SetCell(x, y, v);
        v.FreePayload();
    }
};

TEST_F(DsGrid, RegionsTakeCornersInEitherOrderAndClip) {
    CDS_Grid g(4, 4);
    // The corners are put in order, x from -3 to 5 and y from 1 to 5, then cut to columns 0 to 3
    // and rows 1 to 3. Row 0 stays untouched.
    g.ApplyRegion(DS_GRID_SET, 5, 5, -3, 1, ScriptValue::FromReal(1));
    EXPECT_EQ(Cells(g), "0 0 0 0|1 1 1 1|1 1 1 1|1 1 1 1");
}

TEST_F(DsGrid, DisksTakeTheCellsWithinTheRadius) {
    CDS_Grid g(4, 4);
    // The four middle cells lie about 0.71 from the centre. The next nearest, such as (0,1), are
    // about 1.58 away and stay out.
    g.ApplyDisk(DS_GRID_SET, 1.5, 1.5, 1, ScriptValue::FromReal(1));
    EXPECT_EQ(Cells(g), "0 0 0 0|0 1 1 0|0 1 1 0|0 0 0 0");
    CDS_Grid h(3, 3);
    // A negative radius takes no cell, 0 takes just the centre, a NaN centre takes none and a huge
    // radius takes all. The centre therefore ends as 2 + 1 = 3 and the others as 1.
    h.ApplyDisk(DS_GRID_SET, 1, 1, -1, ScriptValue::FromReal(5));
    h.ApplyDisk(DS_GRID_ADD, 1, 1, 0, ScriptValue::FromReal(2));
    h.ApplyDisk(DS_GRID_ADD, std::nan(""), 1, 5, ScriptValue::FromReal(9));
    h.ApplyDisk(DS_GRID_ADD, 1, 1, 1e300, ScriptValue::FromReal(1));
    EXPECT_EQ(Cells(h), "1 1 1|1 3 1|1 1 1");
}

TEST_F(DsGrid, AddJoinsTextsReplacesMixedKindsAndMultiplyLeavesStrings) {
    CDS_Grid g(3, 1);
    SetText(g, 0, 0, "ab");
    SetText(g, 1, 0, "x");
    ScriptValue cd = MakeString("cd");
    g.ApplyAt(0, DS_GRID_ADD, 0, 0, cd);
    // A number added to a string, or a string to a number, replaces the cell instead of joining
    // it.
    g.ApplyAt(0, DS_GRID_ADD, 1, 0, ScriptValue::FromReal(4));
    g.ApplyAt(0, DS_GRID_ADD, 2, 0, cd);
    cd.FreePayload();
    EXPECT_EQ(Cells(g), "abcd 4 cd");
    g.ApplyAt(0, DS_GRID_MULTIPLY, 2, 0, ScriptValue::FromReal(3));
    // 4 * 3 with an int32 factor still leaves a real in the cell, as the kind check below shows.
    g.ApplyAt(0, DS_GRID_MULTIPLY, 1, 0, ScriptValue::FromInt32(3));
    EXPECT_EQ(Cells(g), "abcd 12 cd");
    EXPECT_EQ(g.Cell(1, 0).kind, VALUE_REAL);

    std::string longText(1000, 'z');
    longText += "é";  // the cut at 1023 bytes must not split the character
    SetText(g, 0, 0, longText.c_str());
    // 1000 letters, 2 bytes for the accented one in UTF-8 and 25 digits make 1027 bytes, so the
    // join drops the last 4 digits to end at 1023.
    ScriptValue tail = MakeString("0123456789012345678901234");
    g.ApplyAt(0, DS_GRID_ADD, 0, 0, tail);
    tail.FreePayload();
    EXPECT_EQ(std::string(g.Cell(0, 0).GetText()).size(), 1023u);
}

TEST_F(DsGrid, OutOfBoundsCellsAreReportedAndUntouched) {
    CDS_Grid g(3, 2);
    const std::string printed = Printed([&] { EXPECT_FALSE(g.CheckCell(0, 3, 0)); });
    EXPECT_EQ(printed, "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n");
    // Printed is used here only to catch the message; what counts is that the write changes no
    // cell.
    Printed([&] { g.ApplyAt(4, DS_GRID_SET, -1, 1, ScriptValue::FromReal(1)); });
    EXPECT_EQ(Cells(g), "0 0 0|0 0 0");
}

TEST_F(DsGrid, StatisticsAndTheMixedKindWarning) {
    CDS_Grid g(3, 1);
    g.SetCell(0, 0, ScriptValue::FromReal(1));
    SetText(g, 1, 0, "a");
    g.SetCell(2, 0, ScriptValue::FromReal(2));
    Owned max, min, mean, empty;
    const std::string printed = Printed([&] { g.GetRegionStat(DS_STAT_MAX, 0, 0, 2, 0, max.value); });
    // Strings rank above numbers, so "a" is the maximum and 1 the minimum.
    EXPECT_EQ(max.Text(), "a");
    EXPECT_EQ(printed, "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");
    EXPECT_NE(Printed([&] { g.GetDiskStat(DS_STAT_MIN, 1, 0, 1, min.value); }).find("ds_grid_get_disk_min"),
              std::string::npos);
    EXPECT_EQ(min.Real(), 1);
    // The string is left out of both the total and the count: (1 + 2) / 2 = 1.5.
    g.GetRegionStat(DS_STAT_MEAN, 0, 0, 2, 0, mean.value);
    EXPECT_EQ(mean.Real(), 1.5);
    // The region misses the grid altogether, so there is no candidate: the result is undefined and
    // nothing is printed.
    EXPECT_EQ(Printed([&] { g.GetRegionStat(DS_STAT_MAX, 5, 5, 9, 9, empty.value); }), "");
    EXPECT_TRUE(empty.IsUndefined());

    CDS_Grid texts(2, 1);
    SetText(texts, 0, 0, "a");
    SetText(texts, 1, 0, "b");
    Owned noReal;
    texts.GetRegionStat(DS_STAT_MEAN, 0, 0, 1, 0, noReal.value);
    // With no number to average the mean is 0, not undefined as for a region without cells.
    EXPECT_EQ(noReal.Real(), 0);
    // Only the strict check warns when a string candidate meets a number.
    DS_SetGridAccessors(false);
    // The scan now starts from a string and meets the 2 later; in the warnings above it started
    // from a number.
    SetText(g, 0, 0, "z");
    EXPECT_EQ(Printed([&] { g.GetRegionStat(DS_STAT_MIN, 0, 0, 2, 0, min.value); }), "");
    DS_SetGridAccessors(true);
    EXPECT_NE(Printed([&] { g.GetRegionStat(DS_STAT_MIN, 0, 0, 2, 0, min.value); }), "");
}

TEST_F(DsGrid, SumsReadNumbersAsRealsAndTheDiskSumOnlyReals) {
    CDS_Grid g(2, 2);
    g.SetCell(0, 0, ScriptValue::FromInt32(3));
    g.SetCell(1, 1, ScriptValue::FromReal(0.5));
    Owned sum, diskSum;
    g.GetRegionStat(DS_STAT_SUM, 0, 0, 1, 1, sum.value);
    // The disk covers all four cells, yet the int32 3 is not counted, while the region sum
    // includes it.
    g.GetDiskStat(DS_STAT_SUM, 0.5, 0.5, 1, diskSum.value);
    EXPECT_EQ(sum.Real(), 3.5);
    EXPECT_EQ(diskSum.Real(), 0.5);
}

TEST_F(DsGrid, SearchesReportTheFirstCellColumnsFirst) {
    CDS_Grid g(3, 3);
    g.SetCell(2, 0, ScriptValue::FromReal(7));
    g.SetCell(1, 2, ScriptValue::FromReal(7.000000001));
    int32_t x = -1, y = -1;
    // Column 1 is walked to its end before column 2, so (1,2) is found ahead of (2,0), which a
    // search by rows would give. Its 7.000000001 counts as 7 within the precision.
    ASSERT_TRUE(g.FindInRegion(0, 0, 2, 2, ScriptValue::FromReal(7), x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_FALSE(g.FindInRegion(0, 0, 2, 2, ScriptValue::FromReal(8), x, y));
    ASSERT_TRUE(g.FindInDisk(2, 0, 0.5, ScriptValue::FromReal(7), x, y));
    EXPECT_EQ(x, 2);
}

TEST_F(DsGrid, RegionCopiesWithinOneGridReadBeforeTheyWrite) {
    for (int xpos : {1, -1}) {
        for (int ypos : {1, -1, 0}) {
            CDS_Grid g(4, 3), untouched(4, 3), expected(4, 3);
            Number(g);
            Number(untouched);
            Number(expected);
            // The same copy from a separate source cannot overlap, so it gives the right answer
            // for each shift. Copying in the wrong direction within one grid would read cells it
            // had already overwritten.
            expected.ApplyGridRegion(DS_GRID_SET, untouched, 0, 0, 2, 2, xpos, ypos);
            g.ApplyGridRegion(DS_GRID_SET, g, 0, 0, 2, 2, xpos, ypos);
            EXPECT_EQ(Cells(g), Cells(expected)) << xpos << "," << ypos;
        }
    }
    CDS_Grid g(4, 3), source(4, 3);
    Number(source);
    g.ApplyGridRegion(DS_GRID_SET, source, 0, 0, 3, 2, 0, 3);  // below the last row
    EXPECT_EQ(Cells(g), "0 0 0 0|0 0 0 0|0 0 0 0");
    g.ApplyGridRegion(DS_GRID_SET, source, 0, 0, 3, 0, -2, 0);  // first two columns dropped
    EXPECT_EQ(Cells(g), "2 3 0 0|0 0 0 0|0 0 0 0");
    // Positions at the ends of the int32 range must not wrap round onto real cells, so both calls
    // add nothing.
    g.ApplyGridRegion(DS_GRID_ADD, source, 0, 0, 3, 2, INT32_MAX, INT32_MIN);
    g.ApplyGridRegion(DS_GRID_ADD, source, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 2);
    EXPECT_EQ(Cells(g), "2 3 0 0|0 0 0 0|0 0 0 0");
}

TEST_F(DsGrid, ResizeKeepsSharedCellsAndReleasesTheRest) {
    CDS_Grid g(3, 3);
    // Column 2 is the one the shrink drops, so its strings have to be released. The 5 at (1,2) is
    // kept, and the new fourth row starts as 0.
    for (int y = 0; y < 3; ++y) SetText(g, 2, y, "gone");
    g.SetCell(1, 2, ScriptValue::FromReal(5));
    g.SetSize(2, 4);
    EXPECT_EQ(Cells(g), "0 0|0 0|0 5|0 0");
    g.Resize(-3, 2);
    EXPECT_EQ(g.Width(), 0);
    EXPECT_EQ(g.Height(), 0);  // a grid with a side of 0 is 0 x 0
    // This asks for 2^40 cells, which is refused with a message.
    const std::string printed = Printed([&] { g.Resize(1 << 20, 1 << 20); });
    EXPECT_NE(printed.find("too large"), std::string::npos);
    EXPECT_EQ(g.Width(), 0);
}

// A size that cannot be had is refused before the cells move aside: the grid keeps them.
TEST_F(DsGrid, ARefusedResizeKeepsTheGrid) {
    CDS_Grid g(2, 2);
    Number(g);
    const std::string printed = Printed([&] { g.SetSize(1 << 20, 1 << 20); });
    EXPECT_NE(printed.find("too large"), std::string::npos);
    EXPECT_EQ(Cells(g), "0 1|10 11");
}

// A grid of no rows (or columns) but a huge other side would be walked column by column for
// nothing: any side of 0 makes the grid 0 x 0, from a resize or from a text.
TEST_F(DsGrid, ASideOfZeroMakesTheGridEmpty) {
    for (auto [width, height] : {std::pair{INT32_MAX, 0}, {0, INT32_MAX}, {5, 0}}) {
        CDS_Grid g(width, height);
        EXPECT_EQ(g.Width(), 0) << width << "x" << height;
        EXPECT_EQ(g.Height(), 0) << width << "x" << height;
        g.SetSize(2, 2);
        // Also shrinks a grid that holds cells, as the constructor alone would not test that path.
        g.SetSize(width, height);
        EXPECT_EQ(g.Width() + g.Height(), 0) << width << "x" << height;
    }
    CDS_Grid g(1, 1);
    for (const char* text : {"5A020000FFFFFF7F00000000", "5A02000000000000FFFFFF7F"}) {
        ASSERT_TRUE(g.ReadFromText(text, false)) << text;
        EXPECT_EQ(g.Width(), 0) << text;
        EXPECT_EQ(g.Height(), 0) << text;
        CStream out;
        g.WriteToStream(out);
        // Both texts end as the same empty grid and are written back alike, so the side that was
        // not 0 is not kept.
        EXPECT_EQ(DS_StreamText(out), "5A0200000000000000000000");
        // Starting from -1 shows that the sum is really written, even with no cell to add.
        ScriptValue sum = ScriptValue::FromReal(-1);
        g.GetRegionStat(DS_STAT_SUM, 0, 0, INT32_MAX, INT32_MAX, sum);
        EXPECT_EQ(sum.real, 0);
    }
}

TEST_F(DsGrid, CopyOntoItselfKeepsTheCells) {
    CDS_Grid g(2, 2);
    Number(g);
    g.CopyFrom(g);
    EXPECT_EQ(Cells(g), "0 1|10 11");
    CDS_Grid other(5, 1);
    // The target takes the source's size along with its cells, whatever it had before.
    other.CopyFrom(g);
    EXPECT_EQ(Cells(other), "0 1|10 11");
}

TEST_F(DsGrid, SortOrdersWholeRowsByOneColumn) {
    CDS_Grid g(2, 4);
    const double keys[] = {3, 1, 4, 1.000000001};
    for (int y = 0; y < 4; ++y) {
        g.SetCell(0, y, ScriptValue::FromReal(keys[y]));
        // Column 1 records the row each key started in, so the checks can tell that whole rows
        // move. Sorted downwards, key 4 from row 2 comes first, then key 3 from row 0.
        g.SetCell(1, y, ScriptValue::FromReal(y));
    }
    g.Sort(0, -1);
    EXPECT_EQ(g.Cell(0, 0).real, 4);
    EXPECT_EQ(g.Cell(1, 0).real, 2);
    EXPECT_EQ(g.Cell(1, 1).real, 0);
    g.Sort(0, 1);
    EXPECT_EQ(g.Cell(0, 3).real, 4);
    const std::string before = Cells(g);
    // Columns 2 and -1 do not exist, so neither sort moves a row.
    g.Sort(2, 1);
    g.Sort(-1, 1);
    EXPECT_EQ(Cells(g), before);
}

TEST_F(DsGrid, ShuffleKeepsEveryValueAndAOneCellGridDrawsEightQuadruples) {
    CDS_Grid one(1, 1);
    Random_Seed(3);
    one.Shuffle();
    const uint32_t after = Random_Next();
    Random_Seed(3);
    // 8 rounds of 4 numbers are 32 draws. If the next number matches, the shuffle used exactly
    // that many, so changing its draws would shift every later random result.
    for (int i = 0; i < 32; ++i) Random_Next();
    EXPECT_EQ(Random_Next(), after);

    CDS_Grid g(5, 4);
    Number(g);
    g.Shuffle();
    double sum = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) sum += g.Cell(x, y).real;
    // The columns add up to 4 * 10 and the rows to 5 * 60, 340 in all.
    EXPECT_EQ(sum, 4 * (0 + 1 + 2 + 3 + 4) + 5 * (0 + 10 + 20 + 30));
}

}  // namespace
}  // namespace dstest
