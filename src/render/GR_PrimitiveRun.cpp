// Runs of filled circles: what the run has covered, as the circles themselves and as the cells
// of the visible area they wholly cover.
#include "render/GR_PrimitiveRun.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "render/GR_Batch.h"
#include "render/GR_RoomHooks.h"
#include "render/GR_State.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"

namespace {

// Room a covered circle must leave to what covers it, so that float rounding of the vertices
// never lets a pixel of it out.
constexpr float kMargin = 0.5f;
constexpr int32_t kMinCell = 16;    // pixels a side of a cell of the coverage grid at least
constexpr int32_t kMaxCells = 128;  // cells along either side of the grid at most

// A circle of the run; its vertices while they wait in the batch.
struct Disc {
    GR_RunCircle circle;
    float inscribed;  // radius of the circle inside the polygon
    uint8_t* vertices;
    uint32_t count, stride;
};

float Inscribed(const GR_RunCircle& c) { return c.radius * float(std::cos(std::numbers::pi / c.sides)); }

// Whether every pixel `inner` could light lies in `outer`'s polygon: the polygons share their
// angles, so one holds the other when the centres are closer than the difference of the radii of
// their inner circles.
bool Covers(const Disc& outer, const Disc& inner) {
    return std::hypot(inner.circle.x - outer.circle.x, inner.circle.y - outer.circle.y) <=
           outer.inscribed - inner.inscribed - kMargin;
}

// The cells of the visible area the run's circles wholly cover, a bit each, row by row.
class CoverGrid {
public:
    void Reset(const GR_IntRect& area) {
        area_ = area;
        cell_ = std::max({kMinCell, (area.right - area.left) / kMaxCells + 1, (area.bottom - area.top) / kMaxCells + 1});
        columns_ = (area.right - area.left) / cell_ + 1;
        rows_.assign(size_t((area.bottom - area.top) / cell_ + 1), Row{});
    }
    void Clear() { rows_.clear(); }

    // Every cell the circle's polygon reaches (its corners lie on its radius) is covered.
    bool Holds(const GR_RunCircle& c) const {
        bool all = !rows_.empty();
        ForRows(c.y, c.radius, true, [&](int32_t row, float reach) {
            for (int32_t column = std::max(Column(c.x - reach), 0); all && column <= std::min(Column(c.x + reach), columns_ - 1);
                 ++column)
                all = rows_[size_t(row)][size_t(column / 64)] >> (column % 64) & 1;
        });
        return all;
    }
    // The whole area lies in the polygon.
    bool Within(const Disc& d) const {
        if (rows_.empty()) return false;
        const GR_IntRect& a = area_;
        for (const auto& [x, y] : {std::pair{a.left, a.top}, {a.right, a.top}, {a.left, a.bottom}, {a.right, a.bottom}})
            if (std::hypot(float(x) - d.circle.x, float(y) - d.circle.y) > d.inscribed - kMargin) return false;
        return true;
    }
    // Marks the cells that lie wholly inside the polygon's inner circle.
    void Add(const Disc& d) {
        ForRows(d.circle.y, d.inscribed - kMargin, false, [&](int32_t row, float reach) {
            const int32_t first = Column(d.circle.x - reach) + 1, last = Column(d.circle.x + reach) - 1;
            for (int32_t column = std::max(first, 0); column <= std::min(last, columns_ - 1); ++column)
                rows_[size_t(row)][size_t(column / 64)] |= 1ull << (column % 64);
        });
    }

private:
    using Row = std::array<uint64_t, kMaxCells / 64>;

    int32_t Column(float x) const { return int32_t(std::floor((x - float(area_.left)) / float(cell_))); }

    // For each row of cells a circle (x, y, radius) meets: its half-width across the row at the
    // row's edge nearest the centre (`widest`: as far as it reaches in the row) or farthest (the
    // narrowest, inside which whole cells lie in it).
    template <typename Visit>
    void ForRows(float y, float radius, bool widest, Visit&& visit) const {
        const float top = float(area_.top), cell = float(cell_);
        const int32_t first = std::max(int32_t(std::floor((y - radius - top) / cell)), 0);
        const int32_t last = std::min(int32_t(std::floor((y + radius - top) / cell)), int32_t(rows_.size()) - 1);
        for (int32_t row = first; row <= last; ++row) {
            const float above = top + float(row) * cell - y, below = above + cell;
            const float dy = widest ? std::max({above, -below, 0.0f}) : std::max(std::fabs(above), std::fabs(below));
            if (dy <= radius) visit(row, std::sqrt(radius * radius - dy * dy));
        }
    }

    GR_IntRect area_;
    int32_t cell_ = kMinCell, columns_ = 0;
    std::vector<Row> rows_;
};

struct RunState {
    bool on = false;
    uint64_t generation = 0;  // the batch's after the run's last circle
    uint32_t colour = 0;
    float depth = 0;
    int32_t sides = 0;
    std::vector<Disc> waiting;  // circles of the run whose vertices wait in the batch
    std::vector<Disc> drawn;    // the others, for what they cover
    CoverGrid grid;
};
RunState g_run;

// Drawing the colour over itself leaves every pixel as it was: opaque under the usual blending
// (or none), and no stencil for a second coat to change.
bool OverItselfChangesNothing(uint32_t colour) {
    if ((colour >> 24) != 0xFF || g_GPUState.GetRenderState(GPU_RS_STENCILENABLE) != 0) return false;
    if (g_GPUState.GetRenderState(GPU_RS_ALPHABLENDENABLE) == 0) return true;
    for (const auto& [source, destination] :
         {std::pair{GPU_RS_SRCBLEND, GPU_RS_DESTBLEND}, std::pair{GPU_RS_SRCBLENDALPHA, GPU_RS_DESTBLENDALPHA}})
        if (g_GPUState.GetRenderState(source) != GFX_BLEND_SRCALPHA ||
            g_GPUState.GetRenderState(destination) != GFX_BLEND_INVSRCALPHA)
            return false;
    return true;
}

// Whether the visible area says what is seen: not under a 3D projection, nor through a
// perspective camera of the layer format, which show more than it (sprite drawing culls alike).
bool VisibleAreaHolds() {
    if (g_GRProjection.mode3D || GR_SkipViewCulling) return false;
    const auto perspective = GR_GetRoomHooks().perspectiveCameraDrawing;
    return !(Layers_InUse && perspective && perspective());
}

// A new run, with its grid over the visible area where that says what is seen.
void StartRun(uint32_t colour, int32_t sides) {
    RunState& run = g_run;
    run.on = true;
    run.generation = GR_Batch_Generation();
    run.colour = colour;
    run.depth = g_GRTransform.depth;
    run.sides = sides;
    run.waiting.clear();
    run.drawn.clear();
    if (!VisibleAreaHolds()) {
        run.grid.Clear();
        return;
    }
    GR_View_UpdateVisibleArea();
    run.grid.Reset(g_GRView.visibleArea);
}

// Nothing drawn since the run's last circle, no render state changed (fog, say, would change the
// colour a circle comes out in), and the same colour, depth and polygon.
bool ContinuesRun(uint32_t colour, int32_t sides) {
    const RunState& run = g_run;
    return run.on && run.generation == GR_Batch_Generation() && !g_GPUState.Dirty() && run.colour == colour &&
           run.depth == g_GRTransform.depth && run.sides == sides;
}

}  // namespace

bool GR_PrimitiveRun_Hides(uint32_t colour, const GR_RunCircle& circle) {
    if (!OverItselfChangesNothing(colour)) {
        g_run.on = false;
        return false;
    }
    if (!ContinuesRun(colour, circle.sides)) StartRun(colour, circle.sides);
    const RunState& run = g_run;
    const Disc disc{circle, Inscribed(circle), nullptr, 0, 0};
    const auto covers = [&](const Disc& d) { return Covers(d, disc); };
    return run.grid.Holds(circle) || std::any_of(run.waiting.begin(), run.waiting.end(), covers) ||
           std::any_of(run.drawn.begin(), run.drawn.end(), covers);
}

void GR_PrimitiveRun_Drawn(const GR_RunCircle& circle, uint8_t* vertices, uint32_t count, uint32_t stride,
                           uint64_t before) {
    RunState& run = g_run;
    if (!run.on) return;
    if (!vertices) {
        run.on = false;
        return;
    }
    // More than this request's own step: the batch was drawn to make room, the waiting circles with it.
    if (GR_Batch_Generation() != before + 1) {
        run.drawn.insert(run.drawn.end(), run.waiting.begin(), run.waiting.end());
        run.waiting.clear();
    }
    const Disc disc{circle, Inscribed(circle), vertices, count, stride};
    const bool wholeView = run.grid.Within(disc);
    std::erase_if(run.waiting, [&](const Disc& d) {
        if (!wholeView && !Covers(disc, d)) return false;
        for (uint32_t i = 1; i < d.count; ++i) std::memcpy(d.vertices + i * d.stride, d.vertices, d.stride);
        return true;
    });
    std::erase_if(run.drawn, [&](const Disc& d) { return Covers(disc, d); });
    run.waiting.push_back(disc);
    run.grid.Add(disc);
    run.generation = GR_Batch_Generation();
}

void GR_PrimitiveRun_ResetState() { g_run = RunState{}; }
