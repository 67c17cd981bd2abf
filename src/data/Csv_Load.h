// load_csv: a CSV file read into a new ds grid, one row per line and one string cell per field.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CDS_Grid;

// Fills grid rows from `lines`: field c of line r becomes the string cell (c, r), so an empty
// line gives one empty string; fields past the grid's width are dropped and cells past a short
// line's last field stay as the grid made them.
// False when the grid index names no grid.
bool Csv_FillGrid(const std::vector<char*>& lines, int32_t gridIndex);

// Reads the file (save area first, then the bundle), makes a grid as wide as the first line has
// fields and as high as the file has lines, and fills it. The grid's index, or -1 when the file
// is missing, holds no lines, or would need a grid too large to make.
int32_t Csv_LoadGrid(const char* name);
