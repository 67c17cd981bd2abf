// The grids, their list and the search. During a search a reached cell holds its step count from
// the start (the start 1); the search sets every reached cell back to 0 before it returns, so
// between operations a cell is only ever 0 or -1.
#include "room/Room_MotionGrid.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "data/DS_Grid.h"
#include "data/DS_Pool.h"
#include "instance/Instance_Core.h"
#include "render/GR_Primitive.h"
#include "room/Room_Path.h"

namespace {

constexpr int32_t kFree = 0;
// Negative, so it can match neither a step count, which starts at 1, nor the 0 of a free and
// unreached cell.
constexpr int32_t kBlocked = -1;
constexpr int32_t kFirstQueueSize = 4096;
constexpr int32_t kBlockedColour = 0xFF;
constexpr int32_t kFreeColour = 0x8000;
// Path speeds are percentages, so every point of a found route carries 100 percent.
constexpr float kStepSpeed = 100;

struct Cell {
    int32_t x, y;
};

// A first-in-first-out queue of cell indices shared by every search. Each cell is pushed at most
// once per search, so the entries stay in place after their pop and tell the search which cells
// it reached; the store doubles when full and is kept between searches.
class SearchQueue {
public:
    // Only the two indices go back to 0. The old entries stay in the store until later pushes
    // overwrite them, so clearing costs the same however large the last search was.
    void Clear() { head_ = tail_ = 0; }
    bool Empty() const { return head_ == tail_; }
    void Push(int32_t cell) {
        // The store grows from 0 to 4096 entries, then to 8192, 16384 and so on. Growing may move
        // it, so a pointer from begin() must not be kept across a Push.
        if (tail_ == cells_.size()) cells_.resize(std::max<size_t>(kFirstQueueSize, cells_.size() * 2));
        cells_[tail_++] = cell;
    }
    // The caller tests Empty() first; nothing here stops head_ from running past tail_.
    int32_t Pop() { return cells_[head_++]; }
    // Every cell pushed since the last Clear.
    const int32_t* begin() const { return cells_.data(); }
    // Ends at tail_ rather than at the store's size, since the entries beyond it are unused or
    // left from an earlier search.
    const int32_t* end() const { return cells_.data() + tail_; }
    // The indices must go back together with the store. A tail_ left above the new size of 0 would
    // no longer equal it, so Push would not grow the store and would write past its end.
    void Free() {
        cells_ = {};
        Clear();
    }

private:
    std::vector<int32_t> cells_;
    size_t head_ = 0, tail_ = 0;
};

// The methods that take room coordinates turn them into cells through CellOfPoint or Range, then
// reach the flat cell array through At. FindPath borrows the same array for its step counts, so
// the cells cannot be read as free or blocked until it has reset them.
class CGrid {
public:
    // Relies on Grid_Create having refused cell sizes below 1, by which Column and Row divide, and
    // cell counts that are negative or above GRID_MAX_CELLS.
    CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight)
        : m_left(left), m_top(top), m_cellWidth(cellWidth), m_cellHeight(cellHeight), m_hcells(hcells),
          m_vcells(vcells), m_cells(size_t(int64_t(hcells) * vcells), kFree) {}

    int32_t Columns() const { return m_hcells; }
    int32_t Rows() const { return m_vcells; }
    // Takes 64-bit values because a column may not fit 32 bits: px 2147483647 with m_left at -1
    // and cells 1 wide gives 2147483648. Narrowed before this test, a far point could pass for a
    // cell of the grid.
    bool Contains(int64_t x, int64_t y) const { return x >= 0 && x < m_hcells && y >= 0 && y < m_vcells; }
    // Cells run column by column.
    int32_t& At(int32_t x, int32_t y) { return m_cells[size_t(y) + size_t(x) * size_t(m_vcells)]; }
    // Neither form of At checks its arguments, so a caller must first pass them through Contains
    // or take them from Range.
    int32_t At(int32_t x, int32_t y) const { return m_cells[size_t(y) + size_t(x) * size_t(m_vcells)]; }
    Cell CellOf(int32_t index) const { return {index / m_vcells, index % m_vcells}; }
    // The inverse of CellOf: with 4 rows, cell (2, 1) has index 1 + 2 * 4 = 9, and 9 / 4 = 2 with
    // 9 % 4 = 1 leads back. GRID_MAX_CELLS keeps every index well inside an int32_t.
    int32_t IndexOf(int32_t x, int32_t y) const { return y + x * m_vcells; }

    void ClearAll() { std::fill(m_cells.begin(), m_cells.end(), kFree); }
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    void AddInstance(CInstance* instance, bool precise);
    bool FindPath(CPath& path, int32_t sx, int32_t sy, int32_t gx, int32_t gy, bool diagonals);
    void Draw() const;

private:
    // The column or row of a room coordinate; truncation toward zero, as the division does.
    int64_t Column(int64_t px) const { return (px - m_left) / m_cellWidth; }
    // With m_top at 100 and cells 16 high, py 131 gives 31 / 16 = row 1, while py 95 gives -5 / 16
    // = 0 and not -1.
    int64_t Row(int64_t py) const { return (py - m_top) / m_cellHeight; }
    bool CellOfPoint(int32_t px, int32_t py, Cell& cell) const;
    // The columns and rows a box of room coordinates covers, held to the grid; false when none.
    bool Range(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Cell& from, Cell& to) const;
    int32_t Search(int32_t start, int32_t goal, bool diagonals);
    void WalkBack(CPath& path, int32_t goal, int32_t start, bool diagonals) const;
    void Centre(CPath& path, int32_t x, int32_t y) const;

    int32_t m_left, m_top, m_cellWidth, m_cellHeight, m_hcells, m_vcells;
    std::vector<int32_t> m_cells;
};

struct GridState {
    std::vector<std::unique_ptr<CGrid>> grids;  // null: a free slot
    // One queue serves all grids, so a search must be finished, and its cells reset from the
    // queue, before another one clears it.
    SearchQueue queue;
};
GridState g_grid;
// A setting from above, not state: the reset leaves it.
GridRectangleTest g_rectangleTest = nullptr;

// The sign is tested before the cast, which would turn a negative index into a huge one. Null
// stands for both an index out of range and a free slot, so callers need a single test.
CGrid* GridAt(int32_t index) {
    return index >= 0 && size_t(index) < g_grid.grids.size() ? g_grid.grids[size_t(index)].get() : nullptr;
}

// The side and diagonal neighbours in the orders the search and the walk back take them.
constexpr Cell kLeft{-1, 0}, kRight{1, 0}, kUp{0, -1}, kDown{0, 1};
// The order counts twice: Diagonal refers to these entries by index, and WalkBack takes the first
// side that fits, so reordering them breaks the table below and changes routes.
constexpr Cell kSides[] = {kLeft, kRight, kUp, kDown};
struct Diagonal {
    Cell step;
    int32_t horizontal, vertical;  // the side cells it passes, as indices into kSides
};
// The step {-1, 1} goes left and down, so it passes kSides[0] and kSides[3]; the other rows are
// built the same way.
constexpr Diagonal kSearchDiagonals[] = {{{-1, 1}, 0, 3}, {{-1, -1}, 0, 2}, {{1, 1}, 1, 3}, {{1, -1}, 1, 2}};
// WalkBack takes the first of these that fits, so the order decides between diagonal neighbours
// with the same count.
constexpr Cell kWalkDiagonals[] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};

bool CGrid::CellOfPoint(int32_t px, int32_t py, Cell& cell) const {
    // Points left of or above the grid are outside even where the division truncates to 0.
    if (px < m_left || py < m_top) return false;
    // Kept in 64 bits until Contains has accepted them; only then is the narrowing below free of
    // loss.
    const int64_t x = Column(px), y = Row(py);
    if (!Contains(x, y)) return false;
    cell = {int32_t(x), int32_t(y)};
    return true;
}

// With m_left 0, 10 columns and cells 16 wide, x1 = 200 and x2 = 40 give columns 2 and 12, held to
// 2..9. A box from 200 to 300 gives 12 against 9, and the crossed ends report that nothing is
// covered. A grid without columns or rows fails the same way, its upper limit being -1.
bool CGrid::Range(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Cell& from, Cell& to) const {
    const int64_t left = std::max<int64_t>(0, Column(std::min(x1, x2)));
    const int64_t right = std::min<int64_t>(m_hcells - 1, Column(std::max(x1, x2)));
    const int64_t top = std::max<int64_t>(0, Row(std::min(y1, y2)));
    const int64_t bottom = std::min<int64_t>(m_vcells - 1, Row(std::max(y1, y2)));
    if (left > right || top > bottom) return false;
    from = {int32_t(left), int32_t(top)};
    to = {int32_t(right), int32_t(bottom)};
    return true;
}

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    Cell from, to;
    if (!Range(x1, y1, x2, y2, from, to)) return;
    for (int32_t x = from.x; x <= to.x; ++x)
        for (int32_t y = from.y; y <= to.y; ++y) At(x, y) = value;
}

void CGrid::AddInstance(CInstance* instance, bool precise) {
    // Must come before the bbox fields are read, since Range works from the values this call
    // leaves in them.
    instance->EnsureBoundingBox();
    Cell from, to;
    if (!Range(instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom, from, to)) return;
    for (int32_t x = from.x; x <= to.x; ++x) {
        for (int32_t y = from.y; y <= to.y; ++y) {
            // Adding an instance only ever blocks cells, so one that is blocked already needs no
            // call of the test.
            if (At(x, y) == kBlocked) continue;
            // The test takes rectangles with their ends included, hence the - 1 below: a cell 16
            // wide at 32 is tested as 32 to 47, leaving 48 to its neighbour.
            const double left = double(m_left) + double(x) * m_cellWidth, top = double(m_top) + double(y) * m_cellHeight;
            if (!precise || !g_rectangleTest ||
                g_rectangleTest(instance, left, top, left + m_cellWidth - 1, top + m_cellHeight - 1))
                At(x, y) = kBlocked;
        }
    }
}

// Breadth-first from the start; the goal's cell, or -1 when the queue runs dry. "Free" is a
// value of exactly 0 as it stood when the cell was popped, so a diagonal step needs both side
// cells still unreached and unblocked.
int32_t CGrid::Search(int32_t start, int32_t goal, bool diagonals) {
    SearchQueue& queue = g_grid.queue;
    queue.Clear();
    // The start counts 1 because 0 means unreached; left at 0, it would be queued again from its
    // first neighbour.
    m_cells[size_t(start)] = 1;
    queue.Push(start);
    while (!queue.Empty()) {
        const int32_t c = queue.Pop();
        // Cells still waiting in the queue at this point already carry counts; FindPath resets
        // them along with the popped ones.
        if (c == goal) return c;
        const int32_t w = m_cells[size_t(c)];
        const Cell at = CellOf(c);
        auto freeAt = [&](Cell step) {
            const int32_t x = at.x + step.x, y = at.y + step.y;
            return Contains(x, y) && At(x, y) == kFree;
        };
        // A cell is marked when it is pushed, not when it is popped, so a second neighbour no
        // longer finds it free and cannot queue it twice.
        auto reach = [&](Cell step) {
            const int32_t index = IndexOf(at.x + step.x, at.y + step.y);
            m_cells[size_t(index)] = w + 1;
            queue.Push(index);
        };
        bool sideFree[4];
        // All four sides are read before any is marked. The loop below writes w + 1 into the free
        // ones, after which they would no longer count as free and no diagonal could pass its
        // test.
        for (int32_t i = 0; i < 4; ++i) sideFree[i] = freeAt(kSides[i]);
        for (int32_t i = 0; i < 4; ++i)
            if (sideFree[i]) reach(kSides[i]);
        if (!diagonals) continue;
        for (const Diagonal& d : kSearchDiagonals)
            if (sideFree[d.horizontal] && sideFree[d.vertical] && freeAt(d.step)) reach(d.step);
    }
    return -1;
}

void CGrid::Centre(CPath& path, int32_t x, int32_t y) const {
    // Summed in 64 bits and turned into float only at the end. The half is an integer division:
    // column 1 of cells 16 wide, from m_left 0, is centred on 24, and a cell 15 wide has its
    // centre 7 pixels in.
    const int64_t cx = int64_t(m_left) + int64_t(x) * m_cellWidth + m_cellWidth / 2;
    const int64_t cy = int64_t(m_top) + int64_t(y) * m_cellHeight + m_cellHeight / 2;
    path.AddPoint(float(cx), float(cy), kStepSpeed);
}

// From the goal down the step counts to the start, adding the centre of each cell passed.
void CGrid::WalkBack(CPath& path, int32_t goal, int32_t start, bool diagonals) const {
    Cell at = CellOf(goal);
    int32_t index = goal;
    while (index != start) {
        // Cells other than the start count at least 2, so the wanted value is at least 1 and can
        // match neither a free nor a blocked cell.
        const int32_t wanted = m_cells[size_t(index)] - 1;
        auto holds = [&](Cell step) {
            const int32_t x = at.x + step.x, y = at.y + step.y;
            return Contains(x, y) && At(x, y) == wanted;
        };
        // Sides are tried before diagonals, so a diagonal step is taken only where no side cell
        // holds the wanted count.
        const Cell* next = std::find_if(std::begin(kSides), std::end(kSides), holds);
        if (next == std::end(kSides)) {
            if (!diagonals) return;
            next = std::find_if(std::begin(kWalkDiagonals), std::end(kWalkDiagonals), holds);
            if (next == std::end(kWalkDiagonals)) return;
        }
        at = {at.x + next->x, at.y + next->y};
        index = IndexOf(at.x, at.y);
        // The start's centre is left out because FindPath adds the exact start point itself.
        if (index != start) Centre(path, at.x, at.y);
    }
}

bool CGrid::FindPath(CPath& path, int32_t sx, int32_t sy, int32_t gx, int32_t gy, bool diagonals) {
    Cell s, g;
    if (!CellOfPoint(sx, sy, s) || !CellOfPoint(gx, gy, g)) return false;
    // Search overwrites the start's value and the reset below makes it 0, so without this test a
    // blocked start would end up free.
    if (At(s.x, s.y) == kBlocked || At(g.x, g.y) == kBlocked) return false;
    const int32_t start = IndexOf(s.x, s.y), goal = IndexOf(g.x, g.y);
    const bool found = Search(start, goal, diagonals) >= 0;
    if (found) {
        // The path is touched only once a route is known, which leaves it as it was on failure.
        // Its precision is not changed.
        path.Clear();
        path.SetKind(PATH_KIND_STRAIGHT);
        path.SetClosed(false);
        // The route is built from the goal backwards and then reversed. On one row of 16-pixel
        // cells from (0, 0), going from (5, 5) to (40, 5) counts the cells 1, 2, 3; the walk adds
        // the centre (24, 8), and the path reads (5, 5), (24, 8), (40, 5). With both points in one
        // cell it holds just the two points.
        path.AddPoint(float(gx), float(gy), kStepSpeed);
        WalkBack(path, goal, start, diagonals);
        path.AddPoint(float(sx), float(sy), kStepSpeed);
        path.Reverse();
    }
    // Runs whether or not a route was found, and after WalkBack, which still needs the counts.
    // Blocked cells are never queued, so they keep their -1.
    for (int32_t cell : g_grid.queue) m_cells[size_t(cell)] = kFree;
    return found;
}

void CGrid::Draw() const {
    for (int32_t x = 0; x < m_hcells; ++x) {
        for (int32_t y = 0; y < m_vcells; ++y) {
            const int32_t colour = At(x, y) == kBlocked ? kBlockedColour : kFreeColour;
            // Formed in double, so a large column times the cell width cannot overflow an int32_t.
            const double left = double(m_left) + double(x) * m_cellWidth, top = double(m_top) + double(y) * m_cellHeight;
            GR_Draw_RectangleColour(float(left), float(top), float(left + m_cellWidth), float(top + m_cellHeight),
                                    colour, colour, colour, colour, false);
        }
    }
}

}  // namespace

int32_t Grid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight) {
    // The count is multiplied in 64 bits so that two large factors cannot wrap round to a small
    // product. A count of 0 is accepted and gives a grid that contains no cell.
    if (cellWidth < 1 || cellHeight < 1 || hcells < 0 || vcells < 0 || int64_t(hcells) * vcells > GRID_MAX_CELLS) {
        const std::string text = Format_Printf(
            "mp_grid_create: a grid needs cells of at least 1 x 1 pixels, no negative count of cells and at most "
            "%lld cells",
            static_cast<long long>(GRID_MAX_CELLS));
        Error_ReportRuntime(text.c_str(), false);
        return -1;
    }
    auto grid = std::make_unique<CGrid>(left, top, hcells, vcells, cellWidth, cellHeight);
    auto& grids = g_grid.grids;
    // Filling the first null slot leaves the indices of the other grids as they are; the list
    // grows only when no slot is free.
    const auto free = std::find(grids.begin(), grids.end(), nullptr);
    if (free != grids.end()) {
        *free = std::move(grid);
        return int32_t(free - grids.begin());
    }
    grids.push_back(std::move(grid));
    return int32_t(grids.size() - 1);
}

void Grid_Destroy(int32_t index) {
    // The slot stays in the list as null, so later grids keep their indices, and Grid_Create may
    // hand this index out again.
    if (GridAt(index)) g_grid.grids[size_t(index)].reset();
}

void Grid_ClearAll(int32_t index) {
    if (CGrid* grid = GridAt(index)) grid->ClearAll();
}

namespace {

void SetCell(int32_t index, int32_t h, int32_t v, int32_t value) {
    CGrid* grid = GridAt(index);
    // At does not check its arguments, so Contains has to come first.
    if (grid && grid->Contains(h, v)) grid->At(h, v) = value;
}

}  // namespace

void Grid_ClearCell(int32_t index, int32_t h, int32_t v) { SetCell(index, h, v, kFree); }

void Grid_AddCell(int32_t index, int32_t h, int32_t v) { SetCell(index, h, v, kBlocked); }

int32_t Grid_GetCell(int32_t index, int32_t h, int32_t v) {
    const CGrid* grid = GridAt(index);
    return grid && grid->Contains(h, v) ? grid->At(h, v) : kBlocked;
}

void Grid_ClearRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = GridAt(index)) grid->SetRectangle(x1, y1, x2, y2, kFree);
}

void Grid_AddRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = GridAt(index)) grid->SetRectangle(x1, y1, x2, y2, kBlocked);
}

void Grid_AddInstances(int32_t index, CInstance* instance, bool precise) {
    CGrid* grid = GridAt(index);
    // A null instance is ignored here, because AddInstance uses the pointer at once.
    if (grid && instance) grid->AddInstance(instance, precise);
}

bool Grid_FindPath(int32_t index, CPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                   bool allowDiagonal) {
    CGrid* grid = GridAt(index);
    return grid && path && grid->FindPath(*path, xStart, yStart, xGoal, yGoal, allowDiagonal);
}

// Passing null brings back the behaviour without a test, where a precise add blocks the whole box.
void Grid_SetRectangleTest(GridRectangleTest test) { g_rectangleTest = test; }

void Grid_Draw(int32_t index) {
    if (const CGrid* grid = GridAt(index)) grid->Draw();
}

void Grid_ToDsGrid(int32_t index, int32_t dsGrid) {
    const CGrid* grid = GridAt(index);
    CDS_Grid* target = g_DS.grids.Get(dsGrid);
    if (!grid || !target) {
        Error_ReportRuntime("Invalid source or destination grid", false);
        return;
    }
    // Both dimensions are compared before the first write, so a mismatch cannot leave the target
    // half filled.
    if (target->Width() != grid->Columns() || target->Height() != grid->Rows()) {
        Error_ReportRuntime("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return;
    }
    for (int32_t y = 0; y < grid->Rows(); ++y)
        for (int32_t x = 0; x < grid->Columns(); ++x) target->SetCell(x, y, ScriptValue::FromReal(grid->At(x, y)));
}

void MotionGrid_FreeAll() {
    // Empties the list itself, not just its slots, so the next grid created gets index 0 again.
    g_grid.grids.clear();
    g_grid.queue.Free();
}
