// The ds grid: a width x height block of script values with cell, region and disk operations,
// statistics, searches, row sorting, shuffling and its text form.
//
// Regions take inclusive corners in either order and clip to the grid; disks take a real centre
// and radius. Every walk visits columns in the outer loop and rows in the inner one, which
// decides what "first" means for searches and for ties in minimum and maximum.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"
#include "data/DS_Pool.h"

class CStream;

enum DS_GridOp : int32_t {
    DS_GRID_SET = 1,
    DS_GRID_ADD = 2,
    DS_GRID_MULTIPLY = 3,
};

// Largest cell count of one grid: its block must stay within the allocator's 32-bit sizes.
constexpr int64_t DS_GRID_MAX_CELLS = DS_MAX_SLOTS;
// Joined texts of the add operation are cut to this many bytes (at a character boundary).
constexpr int32_t DS_GRID_MAX_JOINED = 1023;

// One cell operation: set, add (texts join, numbers add, a string against a number replaces)
// or multiply (numbers only).
void DS_GridCellOp(int32_t op, ScriptValue& cell, const ScriptValue& value);

// Statistics: sum, mean, minimum, maximum.
enum DS_GridStat : int32_t { DS_STAT_SUM, DS_STAT_MEAN, DS_STAT_MIN, DS_STAT_MAX };

class CDS_Grid {
public:
    CDS_Grid(int32_t width, int32_t height) { Resize(width, height); }
    ~CDS_Grid() { FreeCells(); }
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
    // Callers check Contains first.
    ScriptValue& Cell(int32_t x, int32_t y) const { return m_cells[int64_t(y) * m_width + x]; }
    void SetCell(int32_t x, int32_t y, const ScriptValue& value) { Cell(x, y).Assign(value); }

    // Every cell released, then width x height cells of real 0. A negative dimension counts as
    // 0, and a grid with a side of 0 is 0 x 0; a grid beyond DS_GRID_MAX_CELLS is refused with a
    // console line and left 0 x 0.
    void Resize(int32_t width, int32_t height);
    void FreeCells() { Resize(0, 0); }
    // Resize keeping the cells both sizes share; a size beyond DS_GRID_MAX_CELLS is refused with
    // the console line and the grid kept as it was.
    void SetSize(int32_t width, int32_t height);
    // An image of the source; a grid copied onto itself stays as it is.
    void CopyFrom(const CDS_Grid& source);
    void Clear(const ScriptValue& value);

    // A single cell with the bounds test of the checked builtins: outside the grid the console
    // gets the out-of-bounds line naming `gridIndex`, and false.
    bool CheckCell(int32_t gridIndex, int32_t x, int32_t y) const;
    void ApplyAt(int32_t gridIndex, int32_t op, int32_t x, int32_t y, const ScriptValue& value);
    void ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value);
    void ApplyDisk(int32_t op, double xm, double ym, double r, const ScriptValue& value);
    // Cells of a region of `source` applied onto this grid at (xpos, ypos); the grids may be one.
    void ApplyGridRegion(int32_t op, const CDS_Grid& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t xpos, int32_t ypos);

    // The statistic into `result` (left as it is when min or max visit no cell).
    void GetRegionStat(DS_GridStat stat, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScriptValue& result) const;
    void GetDiskStat(DS_GridStat stat, double xm, double ym, double r, ScriptValue& result) const;

    // The first cell equal to `value`: true with its position, else false.
    bool FindInRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value, int32_t& x,
                      int32_t& y) const;
    bool FindInDisk(double xm, double ym, double r, const ScriptValue& value, int32_t& x, int32_t& y) const;

    // Rows ordered by the column's cells, direction 1 ascending or -1 descending; a column
    // outside the grid changes nothing.
    void Sort(int32_t column, int32_t direction);
    void Shuffle();
    void MarkForGC(void (*visit)(const ScriptValue&, void*), void* context) const;

    void WriteToStream(CStream& out) const;  // form 602
    // Sizes are checked against the cells the text holds; false leaves the grid as it was. A
    // text with a side of 0 reads as 0 x 0.
    bool ReadFromText(const char* text, bool legacy);

private:
    // Takes `cells` (width x height, row-major) as the grid's block.
    void TakeCells(ScriptValue* cells, int32_t width, int32_t height);

    ScriptValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
