// Motion-planning grids: a rectangle of the room cut into equal cells, each free or blocked, and a
// breadth-first search between two points through free cells whose route is written into a path.
// Scripts hold grids by index (the mp_grid builtins call these operations one to one); an index
// that names no grid makes every operation do nothing, and reads answer -1.
//
// Room coordinates map to cells by integer division truncating toward zero, worked in 64 bits so
// that no coordinate, however far from the grid, overflows. Main thread only.
#pragma once
#include <cstdint>

class CInstance;
class CPath;

// The most cells one grid may have: 4096 x 4096.
constexpr int64_t GRID_MAX_CELLS = int64_t(1) << 24;

// The new grid's index (the lowest free slot), all cells free. Cells smaller than 1 x 1, a
// negative count of cells, or more than GRID_MAX_CELLS cells are refused with a non-fatal error,
// and -1.
int32_t Grid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);
void Grid_Destroy(int32_t index);
void Grid_ClearAll(int32_t index);
// Cells by column and row; outside the grid nothing happens and reads answer -1.
void Grid_ClearCell(int32_t index, int32_t h, int32_t v);
void Grid_AddCell(int32_t index, int32_t h, int32_t v);
// 0 free, -1 blocked (and -1 for a bad index or a cell outside the grid).
int32_t Grid_GetCell(int32_t index, int32_t h, int32_t v);
// The cells under a rectangle of room coordinates, corners in either order.
void Grid_ClearRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void Grid_AddRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The instance's box blocks the cells it covers (only those its mask touches, when `precise`).
void Grid_AddInstances(int32_t index, CInstance* instance, bool precise);
// The precise test of an instance against a rectangle of room pixels (ends included), which the
// collision layer above the rooms provides; installed at start-up, and kept by the reset. Without
// one, a precise add blocks every cell under the box.
using GridRectangleTest = bool (*)(CInstance* instance, double x1, double y1, double x2, double y2);
void Grid_SetRectangleTest(GridRectangleTest test);
// The shortest route of cell steps from the start point to the goal point, written into `path`
// (straight, open): the start point, the centres of the cells between, the goal point. False,
// leaving the path alone, when either point lies outside the grid or on a blocked cell, or no
// route exists. A diagonal step never cuts past a blocked side cell.
bool Grid_FindPath(int32_t index, CPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                   bool allowDiagonal);
// Each cell as a filled rectangle: red when blocked, dark green when free.
void Grid_Draw(int32_t index);
// Copies the cells (0 or -1) into a ds grid of the same size; a missing grid of either kind, or
// sizes that differ, are reported and nothing is copied.
void Grid_ToDsGrid(int32_t index, int32_t dsGrid);
// Destroys every grid, and the search queue: shut-down and the module's reset.
void MotionGrid_FreeAll();
