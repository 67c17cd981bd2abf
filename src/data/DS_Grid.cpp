/*
 * Keeps a grid's values in one row-major block and works on it through clipped walks. A region or
 * disk request first becomes an Area clipped to the grid, then Walk hands the cells inside it to a
 * small function that applies an operation, gathers a statistic or looks for a match. The block,
 * m_width and m_height must change together, since the loops over the cells take their count from
 * the two sizes. Resize releases the old payloads before it reshapes the block, while sorting and
 * text loading build a second block and put it in place once it is complete.
 */
#include "data/DS_Grid.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/Code_Args.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/Random_Well512.h"
#include "core/Stream_Memory.h"
#include "data/DS_Pool.h"
#include "data/DS_Sort.h"
#include "data/DS_Text.h"

namespace {
bool IsString(const ScriptValue& v) { return v.kind == VALUE_STRING; }

// A real reading of a cell operand through the builtin real reader, whose type error names the
// running builtin.
double RealOf(const ScriptValue& v) { return Arg_GetReal(&v, 0); }

// The payload goes first, while the cell's kind still tells what it holds; callers must have read
// all they need from the cell by then.
void SetReal(ScriptValue& cell, double d) {
    cell.FreePayload();
    cell.kind = VALUE_REAL;
    cell.real = d;
}

// Cut to at most `limit` bytes without splitting a UTF-8 character.
void CutText(std::string& text, size_t limit) {
    if (text.size() <= limit) return;
    // With limit 1023 and a two-byte character at bytes 1022 and 1023, text[1023] is a
    // continuation byte, so end steps back to 1022 and the whole character is dropped.
    size_t end = limit;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

// floor or ceil of a real as a column or row bound, saturating (NaN gives an empty range).
int32_t BoundOf(double d, bool lower) {
    // A lower bound of INT32_MAX and an upper one of INT32_MIN leave no column or row between
    // them, so the walk ends at once. Converting a NaN or an out-of-range double to int32_t would
    // be undefined, hence the tests before the cast.
    if (std::isnan(d)) return lower ? INT32_MAX : INT32_MIN;
    d = lower ? std::floor(d) : std::ceil(d);
    if (d >= double(INT32_MAX)) return INT32_MAX;
    if (d <= double(INT32_MIN)) return INT32_MIN;
    return int32_t(d);
}

// A clipped walk: the inclusive column and row ranges and, for a disk, its centre and radius.
struct Area {
    // An area whose x1 is below x0, or y1 below y0, is empty; clipping produces that form for
    // requests wholly outside the grid and for a 0 x 0 grid.
    int32_t x0, x1, y0, y1;
    bool disk;
    double xm, ym, r;

    bool Holds(int32_t x, int32_t y) const {
        if (!disk) return true;
        // Distance runs from the cell's integer coordinates, not from its middle, and a cell
        // exactly on the radius counts as inside.
        const double dx = x - xm, dy = y - ym;
        return dx * dx + dy * dy <= r * r;
    }
};

Area RegionArea(const CDS_Grid& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // On a grid 5 wide, corners 7 and 2 give columns 2 to 4.
    return Area{std::max(0, std::min(x1, x2)), std::min(g.Width() - 1, std::max(x1, x2)),
                std::max(0, std::min(y1, y2)), std::min(g.Height() - 1, std::max(y1, y2)),
                false, 0, 0, 0};
}

Area DiskArea(const CDS_Grid& g, double xm, double ym, double r) {
    // Rounding outwards gives a box that may be a little too wide, and Holds then decides cell by
    // cell. Centre 2.5 with radius 1 gives columns 1 to 4, of which only 2 and 3 can lie in the
    // disk.
    return Area{std::max(0, BoundOf(xm - r, true)), std::min(g.Width() - 1, BoundOf(xm + r, false)),
                std::max(0, BoundOf(ym - r, true)), std::min(g.Height() - 1, BoundOf(ym + r, false)),
                true, xm, ym, r};
}

// Calls f(x, y, cell) for every cell of the area, columns outer; f returns true to stop.
template <typename F>
bool Walk(const CDS_Grid& g, const Area& a, F f) {
    for (int32_t x = a.x0; x <= a.x1; ++x)
        for (int32_t y = a.y0; y <= a.y1; ++y)
            if (a.Holds(x, y) && f(x, y, g.Cell(x, y))) return true;
    return false;
}

const char* MixedWarningName(DS_GridStat stat, bool disk) {
    if (stat == DS_STAT_MAX) return "ds_grid_get_max";
    return disk ? "ds_grid_get_disk_min" : "ds_grid_get_min";
}

void Stat(const CDS_Grid& g, const Area& a, DS_GridStat stat, ScriptValue& result) {
    // These two always write a result: without a cell to count, the sum and the mean are 0.
    if (stat == DS_STAT_SUM || stat == DS_STAT_MEAN) {
        // The region sum reads every cell as a number; the others count only real cells.
        const bool everyCell = stat == DS_STAT_SUM && !a.disk;
        double sum = 0.0;
        int64_t n = 0;
        Walk(g, a, [&](int32_t, int32_t, const ScriptValue& cell) {
            if (everyCell) {
                sum += RealOf(cell);
            } else if (cell.kind == VALUE_REAL) {
                sum += cell.real;
                ++n;
            }
            return false;
        });
        // A mean over 2, "a" and 4 is 3, as the string adds to neither the sum nor the count.
        if (stat == DS_STAT_MEAN && n > 0) sum /= double(n);
        result.Assign(ScriptValue::FromReal(sum));
        return;
    }
    // The sign lets one test serve both: for a minimum with best 5 and cell 3, the comparison
    // gives 1, times -1 is below 0, and 3 becomes the best. Equal cells never pass the test, so
    // the first one visited stays.
    const int32_t sign = stat == DS_STAT_MAX ? 1 : -1;
    const ScriptValue* best = nullptr;
    bool mixed = false;
    Walk(g, a, [&](int32_t, int32_t, const ScriptValue& cell) {
        if (!best) {
            best = &cell;
            return false;
        }
        // Tested against the best so far, before this cell may replace it. Without the debug
        // checks, only a string met while the best is not a string counts as a mix.
        mixed |= g_DS.gridDebugChecks ? IsString(*best) != IsString(cell) : !IsString(*best) && IsString(cell);
        if (DS_Compare(*best, cell) * sign < 0) best = &cell;
        return false;
    });
    if (mixed)
        dbg_printf("Warning:: %s called on grid with mix of strings and numerical values\n", MixedWarningName(stat, a.disk));
    if (best) result.Assign(*best);
}

// x and y are written only on a match; otherwise they keep the caller's values.
bool Find(const CDS_Grid& g, const Area& a, const ScriptValue& value, int32_t& x, int32_t& y) {
    return Walk(g, a, [&](int32_t cx, int32_t cy, const ScriptValue& cell) {
        if (!DS_Equal(cell, value)) return false;
        x = cx;
        y = cy;
        return true;
    });
}
}  // namespace

void DS_GridCellOp(int32_t op, ScriptValue& cell, const ScriptValue& value) {
    switch (op) {
        case DS_GRID_SET:
            cell.Assign(value);
            break;
        case DS_GRID_ADD:
            if (IsString(cell) && IsString(value)) {
                // The joined text is built in a string of its own before the cell changes, because
                // `value` may be the cell itself when a grid region is applied onto its own place.
                // A null text joins as an empty one.
                const char* a = cell.GetText();
                const char* b = value.GetText();
                std::string joined = std::string(a ? a : "") + (b ? b : "");
                CutText(joined, DS_GRID_MAX_JOINED);
                cell.SetString(joined.c_str());
            } else if (IsString(cell) || IsString(value)) {
                cell.Assign(value);
            } else {
                // Both operands are read before SetReal releases the cell, which may also be
                // `value`.
                const double sum = RealOf(cell) + RealOf(value);
                SetReal(cell, sum);
            }
            break;
        case DS_GRID_MULTIPLY:
            if (!IsString(cell) && !IsString(value)) {
                const double product = RealOf(cell) * RealOf(value);
                SetReal(cell, product);
            }
            // With a string on either side the cell stays as it was.
            break;
        default:
            break;
    }
}

// ---- size and copies ----

namespace {
// The size a grid of width x height takes: a negative side counts as 0, and a grid with a side
// of 0 is 0 x 0 (a wide grid of no rows would still be walked column by column). False, with
// the console line, for a grid beyond DS_GRID_MAX_CELLS.
bool GridSize(int32_t& width, int32_t& height) {
    // Negative sides are raised to 0 before the product is taken, or -2 x -3 would pass as 6
    // cells.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (int64_t(width) * height > DS_GRID_MAX_CELLS) {
        dbg_printf("Grid of %d x %d cells is too large\n", width, height);
        return false;
    }
    if (width == 0 || height == 0) width = height = 0;
    return true;
}
}  // namespace

void CDS_Grid::Resize(int32_t width, int32_t height) {
    // Runs under the old sizes, so it must come before the members change.
    for (int64_t i = 0, n = int64_t(m_width) * m_height; i < n; ++i) m_cells[i].FreePayload();
    if (!GridSize(width, height)) width = height = 0;
    if (width == 0) {
        MemoryManager_Free(m_cells);
        m_cells = nullptr;
    } else {
        const uint32_t bytes = uint32_t(sizeof(ScriptValue) * size_t(width) * size_t(height));
        // The limit in GridSize keeps the byte count within 32 bits. A null m_cells, as in a new
        // grid, makes this a plain allocation.
        m_cells = static_cast<ScriptValue*>(MM_Realloc(m_cells, bytes));
        // The block may still hold bytes of released cells, so every cell is set afresh, not just
        // the added ones.
        for (int64_t i = 0, n = int64_t(width) * height; i < n; ++i) m_cells[i] = ScriptValue{};
    }
    m_width = width;
    m_height = height;
}

// The grid owns `cells` from here on and later frees them through MemoryManager_Free, so they must
// come from that allocator. The sizes are stored unchecked.
void CDS_Grid::TakeCells(ScriptValue* cells, int32_t width, int32_t height) {
    FreeCells();
    m_cells = cells;
    m_width = width;
    m_height = height;
}

void CDS_Grid::SetSize(int32_t width, int32_t height) {
    // Checked before the cells move aside: a refused size keeps the grid as it is.
    if (!GridSize(width, height)) return;
    // `old` takes over the block and releases it on leaving the scope, while this grid starts
    // empty and gets a new one. Going from 3 x 2 to 2 x 4 keeps columns 0 and 1 of both rows and
    // leaves the four new cells at real 0.
    CDS_Grid old(0, 0);
    std::swap(old.m_cells, m_cells);
    std::swap(old.m_width, m_width);
    std::swap(old.m_height, m_height);
    Resize(width, height);
    for (int32_t x = 0; x < std::min(old.m_width, m_width); ++x)
        for (int32_t y = 0; y < std::min(old.m_height, m_height); ++y) SetCell(x, y, old.Cell(x, y));
}

void CDS_Grid::CopyFrom(const CDS_Grid& source) {
    // Resizing first would release the very cells about to be read.
    if (&source == this) return;
    Resize(source.m_width, source.m_height);
    // Both grids now have the same width, so one index means the same cell in each.
    for (int64_t i = 0, n = int64_t(m_width) * m_height; i < n; ++i) m_cells[i].Assign(source.m_cells[i]);
}

void CDS_Grid::Clear(const ScriptValue& value) {
    for (int64_t i = 0, n = int64_t(m_width) * m_height; i < n; ++i) m_cells[i].Assign(value);
}

// ---- cell, region and disk operations ----

bool CDS_Grid::CheckCell(int32_t gridIndex, int32_t x, int32_t y) const {
    if (Contains(x, y)) return true;
    dbg_printf("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", gridIndex, x, y, m_width,
               m_height);
    return false;
}

void CDS_Grid::ApplyAt(int32_t gridIndex, int32_t op, int32_t x, int32_t y, const ScriptValue& value) {
    if (CheckCell(gridIndex, x, y)) DS_GridCellOp(op, Cell(x, y), value);
}

void CDS_Grid::ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value) {
    Walk(*this, RegionArea(*this, x1, y1, x2, y2), [&](int32_t, int32_t, ScriptValue& cell) {
        DS_GridCellOp(op, cell, value);
        return false;
    });
}

void CDS_Grid::ApplyDisk(int32_t op, double xm, double ym, double r, const ScriptValue& value) {
    Walk(*this, DiskArea(*this, xm, ym, r), [&](int32_t, int32_t, ScriptValue& cell) {
        DS_GridCellOp(op, cell, value);
        return false;
    });
}

void CDS_Grid::ApplyGridRegion(int32_t op, const CDS_Grid& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t xpos, int32_t ypos) {
    // 64-bit throughout: positions far outside either grid must clip, not wrap.
    int64_t sx0 = std::max(0, std::min(x1, x2)), sx1 = std::min(source.m_width - 1, std::max(x1, x2));
    int64_t sy0 = std::max(0, std::min(y1, y2)), sy1 = std::min(source.m_height - 1, std::max(y1, y2));
    int64_t dx = xpos, dy = ypos;
    // The part that would land left of column 0 is skipped in the source: xpos -2 with a region
    // from column 0 starts reading at column 2 and writes to column 0.
    if (dx < 0) sx0 -= dx, dx = 0;
    if (dy < 0) sy0 -= dy, dy = 0;
    // On a grid 5 wide, source columns 0 to 3 placed at 3 would reach column 6, so sx1 becomes 1
    // and columns 0 and 1 land on 3 and 4. A destination beyond the edge puts sx1 below sx0, and
    // nothing is walked.
    if (sx1 - sx0 + dx > m_width - 1) sx1 = m_width - 1 - dx + sx0;
    if (sy1 - sy0 + dy > m_height - 1) sy1 = m_height - 1 - dy + sy0;
    // Walk away from the destination, so that a copy within one grid reads each source cell
    // before anything is written over it.
    const bool colsDown = sx0 < dx, rowsDown = sy0 < dy;
    // Moving columns 0 to 2 onto 1 to 3 of the same grid copies 2 to 3, then 1 to 2, then 0 to 1.
    // The row direction matters only when source and destination columns coincide.
    for (int64_t i = 0; i <= sx1 - sx0; ++i) {
        const int64_t sx = colsDown ? sx1 - i : sx0 + i;
        for (int64_t j = 0; j <= sy1 - sy0; ++j) {
            const int64_t sy = rowsDown ? sy1 - j : sy0 + j;
            const int64_t tx = dx + sx - sx0, ty = dy + sy - sy0;
            if (source.Contains(int32_t(sx), int32_t(sy)) && Contains(int32_t(tx), int32_t(ty)))
                DS_GridCellOp(op, Cell(int32_t(tx), int32_t(ty)), source.Cell(int32_t(sx), int32_t(sy)));
        }
    }
}

// ---- statistics and searches ----

void CDS_Grid::GetRegionStat(DS_GridStat stat, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             ScriptValue& result) const {
    Stat(*this, RegionArea(*this, x1, y1, x2, y2), stat, result);
}

void CDS_Grid::GetDiskStat(DS_GridStat stat, double xm, double ym, double r, ScriptValue& result) const {
    Stat(*this, DiskArea(*this, xm, ym, r), stat, result);
}

bool CDS_Grid::FindInRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value, int32_t& x,
                            int32_t& y) const {
    return Find(*this, RegionArea(*this, x1, y1, x2, y2), value, x, y);
}

bool CDS_Grid::FindInDisk(double xm, double ym, double r, const ScriptValue& value, int32_t& x, int32_t& y) const {
    return Find(*this, DiskArea(*this, xm, ym, r), value, x, y);
}

// ---- order ----

void CDS_Grid::Sort(int32_t column, int32_t direction) {
    if (column < 0 || column >= m_width || m_height < 2) return;
    // Row numbers are sorted instead of rows, so the comparison reads cells that stay put.
    // Afterwards rows[y] is the old row that belongs at y: column values 3, 1, 2 ascending give 1,
    // 2, 0.
    std::vector<int32_t> rows(static_cast<size_t>(m_height));
    for (int32_t y = 0; y < m_height; ++y) rows[size_t(y)] = y;
    DS_MergeSort(rows.data(), m_height, [&](int32_t a, int32_t b) {
        return DS_Compare(Cell(column, a), Cell(column, b)) * direction > 0;
    });
    // Whole rows move bitwise into their places; no reference changes hands.
    auto* sorted = static_cast<ScriptValue*>(MM_Alloc(uint32_t(sizeof(ScriptValue) * size_t(m_width) * size_t(m_height)), false));
    for (int32_t y = 0; y < m_height; ++y)
        std::copy_n(&Cell(0, rows[size_t(y)]), m_width, sorted + int64_t(y) * m_width);
    // Only the block is freed; the payloads now belong to the copies in `sorted`, and releasing
    // them here would leave those dangling.
    MemoryManager_Free(m_cells);
    m_cells = sorted;
}

void CDS_Grid::Shuffle() {
    // Eight swaps per cell, so 48 for a 2 x 3 grid. An empty grid makes none, and Random_Int is
    // never asked for a range of 0.
    const int64_t swaps = 8 * int64_t(m_width) * m_height;
    for (int64_t k = 0; k < swaps; ++k) {
        const int32_t x1 = int32_t(Random_Int(m_width)), x2 = int32_t(Random_Int(m_width));
        const int32_t y1 = int32_t(Random_Int(m_height)), y2 = int32_t(Random_Int(m_height));
        if (x1 != x2 || y1 != y2) std::swap(Cell(x1, y1), Cell(x2, y2));
    }
}

void CDS_Grid::MarkForGC(void (*visit)(const ScriptValue&, void*), void* context) const {
    for (int64_t i = 0, n = int64_t(m_width) * m_height; i < n; ++i) visit(m_cells[i], context);
}

// ---- text form ----

void CDS_Grid::WriteToStream(CStream& out) const {
    out.WriteInteger(DS_HEADER_GRID);
    out.WriteInteger(m_width);
    out.WriteInteger(m_height);
    // Column by column, unlike the block's own order; ReadFromText relies on this sequence.
    for (int32_t x = 0; x < m_width; ++x)
        for (int32_t y = 0; y < m_height; ++y) DS_WriteValue(out, Cell(x, y));
}

bool CDS_Grid::ReadFromText(const char* text, bool legacy) {
    DS_TextReader reader;
    if (!DS_OpenText(reader, text, DS_HEADER_GRID, legacy)) return false;
    int32_t width = reader.in.ReadInteger();
    int32_t height = reader.in.ReadInteger();
    // The product is formed in 64 bits and claimed against the text before anything is allocated,
    // so that the 32-bit product below is taken only for an accepted size.
    if (width < 0 || height < 0 || !DS_ClaimItems(reader, int64_t(width) * height)) return false;
    // TakeCells does not apply the 0 x 0 rule of GridSize, so it is kept here.
    if (width == 0 || height == 0) width = height = 0;
    const int32_t cells = width * height;
    // Values come column by column; the block is row-major.
    ScriptValue* block = DS_AllocValues(cells);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            ScriptValue value;
            if (DS_ReadValue(value, reader)) {
                // For a 2 x 3 grid the third value read is cell (0, 2) at index 4, and the fourth
                // is (1, 0) at index 1.
                DS_MoveValue(block[int64_t(y) * width + x], value);
                continue;
            }
            // The whole block goes, cells already read included; the grid itself has not been
            // touched yet.
            DS_FreeValues(block, cells);
            return false;
        }
    }
    TakeCells(block, width, height);
    return true;
}
