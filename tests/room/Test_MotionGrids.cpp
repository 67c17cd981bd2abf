// Motion-planning grids: creation and its refusals, cells and rectangles, the search's routes and
// failures, instances blocking cells, and the copy into a ds grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Test_InstanceWorld.h"
#include "core/Error_Runtime.h"
#include "instance/Instance_Core.h"
#include "data/DS_Grid.h"
#include "data/DS_Pool.h"
#include "room/Room_MotionGrid.h"
#include "room/Room_Path.h"
#include "runner/Runner_Startup.h"

// Checks motion-planning grids, which are reached by slot number and hold 0 for a free cell and -1
// for a blocked one. The fixture resets the modules, turns on error capture and adds one path for
// the searches to fill. A test then makes a grid, blocks cells singly, by rectangle or by an
// instance's box, and reads back the cells, the route in the path or the captured error.
// Rectangles, boxes and routes are in room coordinates, while single cells go by column and row.
int32_t DS_CreateGrid(int32_t width, int32_t height);

namespace {

// Compared exactly, which works because the expected route points are whole numbers that a float
// holds without rounding.
struct XY {
    float x, y;
    bool operator==(const XY&) const = default;
};
// Lets a failed comparison print the coordinates of a route.
std::ostream& operator<<(std::ostream& out, const XY& p) { return out << "(" << p.x << ", " << p.y << ")"; }

class GridTest : public ::testing::Test {
protected:
    GridTest() {
        Runner_ResetModules();
        // With capture on, tests can read an error through its flag and text.
        Runtime_Error_SetCapture(true);
        path_ = Path_Add();
    }
    ~GridTest() override { Runner_ResetModules(); }

    CPath& Route() { return *Path_Data(path_); }
    std::vector<XY> Points() {
        std::vector<XY> points;
        for (int32_t i = 0; i < Route().GetCount(); ++i) points.push_back({Route().GetPoint(i).x, Route().GetPoint(i).y});
        return points;
    }
    // Every cell of the grid, row by row.
    static std::vector<int32_t> Cells(int32_t grid, int32_t columns, int32_t rows) {
        std::vector<int32_t> cells;
        // Cell (x, y) lands at index y * columns + x, so (3, 2) of a 4 x 3 grid is the last, at
        // 11.
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < columns; ++x) cells.push_back(Grid_GetCell(grid, x, y));
        return cells;
    }

    int32_t path_ = -1;
};

TEST_F(GridTest, CreationRefusesCellsThatCannotBeDividedBy) {
    struct Case {
        int32_t hcells, vcells, width, height;
        bool made;
    };
    // Cell sizes must be above zero and cell counts not negative; a count of zero is allowed. The
    // number of cells may reach 4096 * 4096 = 16777216 but not 4097 * 4096. The last row's product
    // is 2 to the power 32, which would wrap to 0 in 32 bits and pass a limit check made on it.
    const Case cases[] = {
        {4, 4, 16, 16, true}, {0, 5, 1, 1, true},   {4, 4, 0, 16, false},   {4, 4, 16, 0, false},
        {4, 4, -2, 16, false}, {-1, 4, 16, 16, false}, {4096, 4096, 1, 1, true}, {4097, 4096, 1, 1, false},
        {65536, 65536, 1, 1, false},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that an error from the row before is not counted again.
        Runtime_Error_ClearFlag();
        const int32_t grid = Grid_Create(0, 0, c.hcells, c.vcells, c.width, c.height);
        EXPECT_EQ(grid >= 0, c.made) << c.hcells << " x " << c.vcells << " of " << c.width << " x " << c.height;
        EXPECT_EQ(Runtime_Error_Flag(), !c.made);
        // Also reached with the negative result of a refused creation, which it has to accept.
        Grid_Destroy(grid);
    }
    // Destroyed slots are taken again, lowest first.
    EXPECT_EQ(Grid_Create(0, 0, 1, 1, 1, 1), 0);
    EXPECT_EQ(Grid_Create(0, 0, 1, 1, 1, 1), 1);
    Grid_Destroy(0);
    // A destroyed grid reads as blocked, just like a cell outside a grid.
    EXPECT_EQ(Grid_GetCell(0, 0, 0), -1);
    EXPECT_EQ(Grid_Create(0, 0, 1, 1, 1, 1), 0);
}

TEST_F(GridTest, CellsAndRectanglesAreSetInsideTheGridOnly) {
    const int32_t grid = Grid_Create(100, 50, 4, 3, 10, 10);
    Grid_AddCell(grid, 3, 2);
    // Column 4 is one past the last, so nothing is set and no neighbouring cell is touched.
    Grid_AddCell(grid, 4, 0);
    EXPECT_EQ(Cells(grid, 4, 3), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(Grid_GetCell(grid, 9, 9), -1);
    EXPECT_EQ(Grid_GetCell(7, 0, 0), -1);
    Grid_ClearAll(grid);

    // Corners in either order block the same cells: columns 1..2, rows 0..1.
    Grid_AddRectangle(grid, 115, 55, 129, 60);
    const std::vector<int32_t> blocked = Cells(grid, 4, 3);
    EXPECT_EQ(blocked, (std::vector<int32_t>{0, -1, -1, 0, 0, -1, -1, 0, 0, 0, 0, 0}));
    Grid_ClearAll(grid);
    Grid_AddRectangle(grid, 129, 60, 115, 55);
    EXPECT_EQ(Cells(grid, 4, 3), blocked);
    // The part left of and above the grid is cut off, and (19, 4) falls in cell (1, 0), so only
    // row 0 is cleared, up to column 1.
    Grid_ClearRectangle(grid, 0, 0, 119, 54);
    EXPECT_EQ(Grid_GetCell(grid, 1, 0), 0);
    EXPECT_EQ(Grid_GetCell(grid, 1, 1), -1);

    Grid_ClearAll(grid);
    // 200 and 140 less 100, over 10, give columns 4 to 10, all past the last column, 3.
    Grid_AddRectangle(grid, 140, 0, 200, 100);  // wholly right of the grid
    // (95 - 100) / 10 truncates to 0, and (75 - 50) / 10 gives row 2, which is index 8 in the
    // list.
    Grid_AddRectangle(grid, 95, 75, 96, 76);    // less than a cell to the left: column 0 by truncation
    EXPECT_EQ(Cells(grid, 4, 3), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0}));
    // INT32_MIN - 100 does not fit in 32 bits, so the origin has to be taken off in a wider type.
    Grid_AddRectangle(grid, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(Cells(grid, 4, 3), std::vector<int32_t>(12, -1)) << "no overflow at the far ends";
}

TEST_F(GridTest, SearchesFollowTheStepOrderAndTheCornerRule) {
    // 4 x 4 cells of 10 x 10 from (0, 0); cell (x, y) has its centre at (10x + 5, 10y + 5).
    const int32_t grid = Grid_Create(0, 0, 4, 4, 10, 10);
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> blocked;
        int32_t sx, sy, gx, gy;
        bool diagonals;
        bool found;
        std::vector<XY> route;
    };
    // A route keeps the exact start and goal and uses cell centres between them. Without
    // diagonals, the equal choices are settled by going down before right. A diagonal step cannot
    // pass between two blocked cells. A start at -5 is refused although -5 / 10 truncates to
    // column 0, so it cannot be judged by the divided value alone. A goal at y 40 is in row 4, one
    // past the end.
    const Case cases[] = {
        {"same cell", {}, 2, 3, 8, 7, false, true, {{2, 3}, {8, 7}}},
        {"(0, 0) to (3, 3) with diagonals", {}, 1, 2, 38, 36, true, true, {{1, 2}, {15, 15}, {25, 25}, {38, 36}}},
        {"(0, 0) to (3, 3) without",
         {},
         1,
         2,
         38,
         36,
         false,
         true,
         {{1, 2}, {5, 15}, {5, 25}, {5, 35}, {15, 35}, {25, 35}, {38, 36}}},
        {"corner rule without diagonals", {{1, 0}, {0, 1}}, 5, 5, 15, 15, false, false, {}},
        {"corner rule with diagonals", {{1, 0}, {0, 1}}, 5, 5, 15, 15, true, false, {}},
        {"blocked goal", {{3, 3}}, 5, 5, 35, 35, true, false, {}},
        {"blocked start", {{0, 0}}, 5, 5, 35, 35, true, false, {}},
        {"start outside", {}, -5, 5, 35, 35, true, false, {}},
        {"goal outside", {}, 5, 5, 35, 40, true, false, {}},
        {"walled off", {{2, 0}, {2, 1}, {2, 2}, {2, 3}}, 5, 5, 35, 35, true, false, {}},
    };
    for (const Case& c : cases) {
        Grid_ClearAll(grid);
        for (auto [x, y] : c.blocked) Grid_AddCell(grid, x, y);
        // The path starts closed and with a point of its own, so a failed search can be seen to
        // leave both alone, while a successful one replaces the points and opens the path.
        Route().Clear();
        Route().SetClosed(true);
        Route().AddPoint(99, 99, 100);  // a failed search leaves it
        EXPECT_EQ(Grid_FindPath(grid, &Route(), c.sx, c.sy, c.gx, c.gy, c.diagonals), c.found) << c.what;
        const std::vector<XY> untouched = {{99, 99}};
        EXPECT_EQ(Points(), c.found ? c.route : untouched) << c.what;
        EXPECT_EQ(Route().GetClosed(), !c.found) << c.what;
        // Whatever the search marks in the cells must be gone afterwards, found or not, or the
        // next search would meet it.
        for (int32_t cell : Cells(grid, 4, 4)) EXPECT_TRUE(cell == 0 || cell == -1) << c.what << ": " << cell;
    }
}

TEST_F(GridTest, ARouteGoesRoundAWallAndTheQueueGrowsForLargeGrids) {
    const int32_t grid = Grid_Create(0, 0, 200, 200, 2, 2);
    // x 200 to 201 is column 100, and y 0 to 397 is rows 0 to 198, which leaves row 199 as the
    // only way through.
    Grid_AddRectangle(grid, 200, 0, 201, 397);  // a wall with a gap at the bottom
    ASSERT_TRUE(Grid_FindPath(grid, &Route(), 1, 1, 399, 1, true));
    const std::vector<XY> route = Points();
    EXPECT_EQ(route.front(), (XY{1, 1}));
    EXPECT_EQ(route.back(), (XY{399, 1}));
    bool throughGap = false;
    // The gap is cell (100, 199), whose centre is (100 * 2 + 1, 199 * 2 + 1) = (201, 399).
    for (const XY& p : route) throughGap |= p.x == 201 && p.y == 399;
    EXPECT_TRUE(throughGap);
    for (const XY& p : route) EXPECT_EQ(Grid_GetCell(grid, int32_t(p.x) / 2, int32_t(p.y) / 2), 0);
}

TEST_F(GridTest, InstancesBlockTheCellsUnderTheirBoxes) {
    const int32_t grid = Grid_Create(0, 0, 8, 8, 10, 10);
    CInstance* box = Room_StandInAddInstance(Object_StandInAdd("obj_box", -1));
    box->bbox_left = box->bbox_top = 25;
    box->bbox_right = box->bbox_bottom = 38;
    // Marks the box as up to date, so the values set by hand are used and not worked out afresh.
    box->bbox_dirty = false;
    // 25 / 10 and 38 / 10 give cells 2 to 3 in both directions; the neighbours at column 4 and
    // column 1 stay free.
    Grid_AddInstances(grid, box, false);
    EXPECT_EQ(Grid_GetCell(grid, 2, 2), -1);
    EXPECT_EQ(Grid_GetCell(grid, 3, 3), -1);
    EXPECT_EQ(Grid_GetCell(grid, 4, 3), 0);
    EXPECT_EQ(Grid_GetCell(grid, 1, 2), 0);
}

TEST_F(GridTest, CellsCopyIntoADsGridOfTheSameSizeOnly) {
    const int32_t grid = Grid_Create(0, 0, 3, 2, 4, 4);
    Grid_AddCell(grid, 2, 1);
    // Both hold six cells, so the sizes must be compared by width and height and not by the number
    // of cells.
    const int32_t same = DS_CreateGrid(3, 2), transposed = DS_CreateGrid(2, 3);
    // A value no motion grid cell holds, placed in the last cell to show whether anything was
    // written.
    g_DS.grids.Get(transposed)->Cell(1, 2) = ScriptValue::FromReal(7);
    Grid_ToDsGrid(grid, transposed);
    EXPECT_EQ(Runtime_Error_Text(), "Error, grid sizes do not match (mp_grid_to_ds_grid) ");
    EXPECT_EQ(g_DS.grids.Get(transposed)->Cell(1, 2).real, 7) << "nothing copied";
    // A missing grid gives a different message from a wrong size.
    Grid_ToDsGrid(grid, 99);
    EXPECT_EQ(Runtime_Error_Text(), "Invalid source or destination grid");
    Grid_ToDsGrid(grid, same);
    // Columns and rows keep their places in the copy, and a blocked cell arrives as -1.
    EXPECT_EQ(g_DS.grids.Get(same)->Cell(2, 1).real, -1);
    EXPECT_EQ(g_DS.grids.Get(same)->Cell(1, 1).real, 0);
}

}  // namespace
