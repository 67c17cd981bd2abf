#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Test_BuiltinFiles.h"
#include "Test_MathCall.h"
#include "common/Test_Registry.h"
#include "common/Test_Support.h"
#include "core/Text_Support.h"
#include "data/Csv_Load.h"
#include "data/DS_Grid.h"
#include "data/DS_Pool.h"
#include "data/Function_Data_Structures.h"
#include "data/LoadSave_Paths.h"

namespace {

// load_csv through the gate, with a program folder and a save area to read from.
class LoadCsv : public BuiltinFileTest {
protected:
    void SetUp() override {
        BuiltinFileTest::SetUp();
        DS_ResetState();
    }
    void TearDown() override {
        DS_ResetState();
        BuiltinFileTest::TearDown();
    }

    // The grid's cells row by row: a string cell as its text, any other cell as "<kind N>".
    static std::vector<std::vector<std::string>> Cells(int32_t index) {
        std::vector<std::vector<std::string>> rows;
        const CDS_Grid* grid = g_DS.grids.Get(index);
        if (!grid) return rows;
        for (int32_t y = 0; y < grid->Height(); ++y) {
            rows.emplace_back();
            for (int32_t x = 0; x < grid->Width(); ++x) rows.back().push_back(TextOf(grid->Cell(x, y)));
        }
        return rows;
    }
};

using Rows = std::vector<std::vector<std::string>>;
const std::string kZero = "<kind 0>";  // a cell no field reached keeps the grid's real 0

TEST_F(LoadCsv, TextsBecomeGridsOfStrings) {
    struct Case {
        const char* text;
        Rows cells;
    };
    const Case cases[] = {
        {"x,y\r\n1,\"2,3\"\r\n", {{"x", "y"}, {"1", "2,3"}}},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},                       // last line without a break
        {"a,b\rc\r", {{"a", "b"}, {"c", kZero}}},                     // CR alone ends a line
        {"\"a\"\"b\"\n", {{"a\"b"}}},                                 // a doubled quote is one quote
        {"\"q,1\",z\r\n\"\",\n", {{"q,1", "z"}, {"", ""}}},           // quoted comma, empty quoted field
        {"a\nb,c,d\n", {{"a"}, {"b"}}},                               // fields past the width dropped
        {"1,2.5,-3\n", {{"1", "2.5", "-3"}}},                         // numbers stay text
        {"a,b\n\nc,d\n", {{"a", "b"}, {"", kZero}, {"c", "d"}}},      // an empty line: an empty field
        {"\r\n\n\"x\"", {{""}, {""}, {"x"}}},                         // empty first lines: width 1
        {"a,b\r\n\r\n", {{"a", "b"}, {"", kZero}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "t" + std::to_string(n++) + ".csv";
        qxtest::WriteFile(save_ + name, c.text);
        const double index = CallReal("load_csv", {Str(name.c_str())});
        ASSERT_GE(index, 0) << c.text;
        EXPECT_EQ(Cells(int32_t(index)), c.cells) << c.text;
    }
    EXPECT_EQ(TakeReports(), "");
}

TEST_F(LoadCsv, SaveAreaFirstThenProgramFolder) {
    qxtest::WriteFile(bundle_ + "both.csv", "bundle\n");
    qxtest::WriteFile(save_ + "both.csv", "save\n");
    qxtest::WriteFile(bundle_ + "bundled.csv", "b,1\n");
    EXPECT_EQ(Cells(int32_t(CallReal("load_csv", {Str("both.csv")}))), (Rows{{"save"}}));
    EXPECT_EQ(Cells(int32_t(CallReal("load_csv", {Str("bundled.csv")}))), (Rows{{"b", "1"}}));
}

TEST_F(LoadCsv, MissingOrEmptyFilesGiveMinusOneQuietly) {
    qxtest::WriteFile(save_ + "empty.csv", "");
    qxtest::WriteFile(save_ + "zero.csv", std::string("\0a,b\n", 5));  // the text ends at its zero byte
    for (const char* name : {"nowhere.csv", "empty.csv", "zero.csv", "../outside.csv", ""})
        EXPECT_EQ(CallReal("load_csv", {Str(name)}), -1) << name;
    EXPECT_EQ(CallReal("load_csv", {Str(nullptr)}), -1);
    EXPECT_EQ(TakeReports(), "");
    EXPECT_EQ(g_DS.grids.count, 0);  // no grid was made, or none was left behind
}

TEST_F(LoadCsv, OtherArgumentKindsAreReported) {
    qxtest::WriteFile(save_ + "3", "x\n");
    EXPECT_EQ(CallReal("load_csv", {R(3)}), -1);
    EXPECT_EQ(TakeReports(), "ERROR!!! :: load_csv - parameter should be a filename\n");
    EXPECT_EQ(TakeFatal(), "");
}

TEST_F(LoadCsv, IsTheFileFamilysLastNameWithFlagOne) {
    const qxtest::BuiltinEntry csv = qxtest::FindBuiltin("load_csv");
    EXPECT_EQ(csv.index, qxtest::FindBuiltin("zip_unzip").index + 1);
    EXPECT_EQ(csv.argCount, 1);
    EXPECT_EQ(csv.flag, 1);
}

TEST_F(LoadCsv, FillingNeedsLinesAndALiveGrid) {
    char line[] = "a,b";
    const std::vector<char*> lines{line};
    const int32_t grid = DS_CreateGrid(1, 1);
    EXPECT_FALSE(Csv_FillGrid(lines, grid + 1));
    EXPECT_FALSE(Csv_FillGrid({}, grid));
    ASSERT_TRUE(Csv_FillGrid(lines, grid));
    EXPECT_EQ(Cells(grid), (Rows{{"a"}}));
    Csv_SetGridCell(g_DS.grids.Get(grid), 0, 0, nullptr);  // no text: the cell stays
    Csv_SetGridCell(nullptr, 0, 0, "z");
    Csv_SetGridCell(g_DS.grids.Get(grid), 0, -1, "z");
    EXPECT_EQ(Cells(grid), (Rows{{"a"}}));
}

}  // namespace
