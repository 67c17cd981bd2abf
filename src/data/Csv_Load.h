// load_csv: a CSV file read into a new ds grid, one row per line and one string cell per field.
//
// The grid is as wide as the first line has fields and as high as the file has lines. Every cell
// is a string, numbers included; fields past the grid's width are dropped, and cells past a short
// line's last field keep the real 0 the grid was made with. An empty line is a row whose first
// cell is the empty string.
#pragma once
#include <cstdint>
#include <vector>

class CDS_Grid;

// The cell at (column, row) becomes a string holding a copy of `text`. Nothing for a missing grid
// or text, or a position outside the grid.
void Csv_SetGridCell(CDS_Grid* grid, int32_t column, int32_t row, const char* text);

// Field c of line r becomes cell (c, r), through Csv_SetGridCell. False when there are no lines
// or the index names no live grid.
bool Csv_FillGrid(const std::vector<char*>& lines, int32_t gridIndex);

// Reads the file whole (from the save area when it is there, else from the program's folder),
// makes the grid and fills it. The grid's index, or -1 when the file is in neither place, holds
// no lines, or would need a grid too large to make.
int32_t Csv_LoadGrid(const char* name);
