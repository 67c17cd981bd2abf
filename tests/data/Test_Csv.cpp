// load_csv: CSV files read into ds grids of string cells.
#include "data/DS_Grid.h"
#include "data/DS_Pool.h"
#include "data/Function_File.h"
#include "data/Test_FunctionSupport.h"

namespace {
class Csv : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        DS_ResetState();
        File_RegisterFunctions();
    }
    void TearDown() override {
        File_ResetState();
        DS_ResetState();
        BuiltinTest::TearDown();
    }
    // The grid's cells row by row, strings as they are and anything else as "<kind n>".
    static std::vector<std::vector<std::string>> Cells(double index) {
        std::vector<std::vector<std::string>> rows;
        const CDS_Grid* grid = g_DS.grids.Get(int32_t(index));
        if (!grid) return rows;
        for (int32_t y = 0; y < grid->Height(); ++y) {
            rows.emplace_back();
            for (int32_t x = 0; x < grid->Width(); ++x) {
                const ScriptValue& cell = grid->Cell(x, y);
                rows.back().push_back(cell.Kind() == VALUE_STRING ? cell.GetText()
                                                                  : "<kind " + std::to_string(cell.Kind()) + ">");
            }
        }
        return rows;
    }
    using Rows = std::vector<std::vector<std::string>>;
};

TEST_F(Csv, FieldsBecomeStringCellsOneRowPerLine) {
    Put(save_ + "/data/table.csv", "x,y\r\n1,\"2,3\"\r\n");
    EXPECT_EQ(Cells(CallReal("load_csv", {"data\\table.csv"})), (Rows{{"x", "y"}, {"1", "2,3"}}));

    // The last line needs no line break; doubled quotes inside a quoted field give one quote.
    Put(bundle_ + "/quotes.csv", "\"a\"\"b\",c\nlast,line");
    EXPECT_EQ(Cells(CallReal("load_csv", {"quotes.csv"})), (Rows{{"a\"b", "c"}, {"last", "line"}}));
}

TEST_F(Csv, TheFirstLineSetsTheWidth) {
    Put(save_ + "/ragged.csv", "a,b\n1,2,3,4\n\nonly\n");
    EXPECT_EQ(Cells(CallReal("load_csv", {"ragged.csv"})),
              (Rows{{"a", "b"}, {"1", "2"}, {"", "<kind 0>"}, {"only", "<kind 0>"}}));
}

TEST_F(Csv, MissingFilesAndWrongArguments) {
    EXPECT_EQ(CallReal("load_csv", {"none.csv"}), -1);
    Put(save_ + "/empty.csv", "");
    EXPECT_EQ(CallReal("load_csv", {"empty.csv"}), -1);
    EXPECT_EQ(g_DS.grids.count, 0) << "no grid is left behind";
    EXPECT_EQ(CallReal("load_csv", {5}), -1);
    EXPECT_EQ(CountReported("load_csv - parameter should be a filename"), 1);
}
}  // namespace
