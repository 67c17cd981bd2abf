// The path object: its control points, the polyline computed from them, positions along it, the
// transformations and drawing. Coordinate sums are formed in double and stored as float, so a
// path computes the same points on every machine.
#include "room/Room_Path.h"

#include <algorithm>
#include <cmath>

#include "image/Image_Reader.h"
#include "render/GR_Primitive.h"

namespace {

// Three 4-byte floats: x, y and speed.
constexpr uint32_t kPointBytes = 12;
constexpr float kPi = 3.1415927f;
// Smoothing stops splitting a curve where its control points lie within 4 pixels.
constexpr double kSplitDistanceSquared = 16;
constexpr int32_t kLineStrip = 3;
constexpr int64_t kNoTexture = -1;

// The speed is averaged like the coordinates, so speeds 100 and 50 meet at 75 and a smoothed path
// changes speed gradually.
PathPoint Midpoint(const PathPoint& a, const PathPoint& b) {
    return {float((double(a.x) + b.x) * 0.5), float((double(a.y) + b.y) * 0.5),
            float((double(a.speed) + b.speed) * 0.5)};
}

// (A + 2B + D) / 4, the curve's point halfway along.
PathPoint CurveMiddle(const PathPoint& a, const PathPoint& b, const PathPoint& d) {
    // Adding b twice gives the control point its double weight: 0, 10 and 0 mix to (0 + 10 + 10 +
    // 0) / 4 = 5.
    auto mix = [](double a, double b, double d) { return float(((a + b) + b + d) * 0.25); };
    return {mix(a.x, b.x, d.x), mix(a.y, b.y, d.y), mix(a.speed, b.speed, d.speed)};
}

// Left squared to save a root; kSplitDistanceSquared is squared to match.
double DistanceSquared(const PathPoint& a, const PathPoint& b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return dx * dx + dy * dy;
}

}  // namespace

void CPath::Load(ImageReader& record) {
    m_points.clear();
    // Kept without the narrowing SetKind does; Recompute treats every value but PATH_KIND_SMOOTH
    // as straight.
    m_kind = record.I32();
    m_closed = record.U32() != 0;
    m_precision = std::clamp(record.I32(), 0, PATH_MAX_PRECISION);
    const uint32_t count = record.U32();
    // Tested before the resize, so that a damaged count does not decide how much memory is taken.
    if (record.Fits(count, kPointBytes, "PATH points")) {
        m_points.resize(count);
        // Braces evaluate their values from left to right, which makes the three reads follow the
        // record's order.
        for (PathPoint& p : m_points) p = {record.F32(), record.F32(), record.F32()};
    }
    // A fault part way through would leave some points unread, so all of them are dropped.
    // Recompute then runs in either case and leaves no polyline from before the load.
    if (!record.Ok()) m_points.clear();
    Recompute();
}

void CPath::CopyFrom(const CPath& source) {
    if (&source == this) return;
    m_kind = source.m_kind;
    m_closed = source.m_closed;
    m_precision = source.m_precision;
    m_points = source.m_points;
    // The polyline is derived again from the copied points and settings, not copied.
    Recompute();
}

// Removes the points only: kind, closed and precision stay for whatever is added next.
void CPath::Clear() {
    m_points.clear();
    m_points.shrink_to_fit();
    Recompute();
}

// The count before the insertion is the new point's index and is always accepted by InsertPoint.
// Each call recomputes the whole polyline, so adding many points one by one repeats that work
// every time.
int32_t CPath::AddPoint(float x, float y, float speed) {
    const int32_t index = GetCount();
    InsertPoint(index, x, y, speed);
    return index;
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed) {
    // An index equal to the count is allowed and appends; the methods that need an existing point
    // refuse it.
    if (index < 0 || index > GetCount()) return;
    m_points.insert(m_points.begin() + index, PathPoint{x, y, speed});
    Recompute();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || index >= GetCount()) return;
    m_points[size_t(index)] = {x, y, speed};
    Recompute();
}

void CPath::DeletePoint(int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    m_points.erase(m_points.begin() + index);
    Recompute();
}

PathPoint CPath::GetPoint(int32_t index) const {
    return index >= 0 && index < GetCount() ? m_points[size_t(index)] : PathPoint{0, 0, 1};
}

void CPath::SetKind(int32_t kind) {
    m_kind = kind == PATH_KIND_SMOOTH ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT;
    Recompute();
}

void CPath::SetClosed(bool closed) {
    m_closed = closed;
    Recompute();
}

void CPath::SetPrecision(int32_t precision) {
    // The precision is the depth of halving in SubdivideCurve, so a curve gets at most 2^precision
    // - 1 points: 15 at 4 and 255 at 8. Straight paths do not use it.
    m_precision = std::clamp(precision, 0, PATH_MAX_PRECISION);
    Recompute();
}

// ---- the computed polyline ----

void CPath::Recompute() {
    // The order is fixed: the old polyline goes first, the new points follow, and ComputeLength
    // comes last because it walks them. Anything that changes the points, kind, closed flag or
    // precision must end here.
    m_computed.clear();
    if (m_kind == PATH_KIND_SMOOTH) ComputeSmooth();
    else ComputeStraight();
    ComputeLength();
}

// The distance is a placeholder until ComputeLength fills it in; the first point keeps the 0.
void CPath::Append(const PathPoint& point) { m_computed.push_back({point.x, point.y, point.speed, 0}); }

void CPath::ComputeStraight() {
    if (m_points.empty()) return;
    for (const PathPoint& p : m_points) Append(p);
    // Repeating the first point gives the closing side its own segment, so it counts in the length
    // and in positions.
    if (m_closed) Append(m_points.front());
}

// Each inner control point (every point, when closed) bends a curve from the midpoint before it
// to the midpoint after it; the midpoints themselves are never appended.
void CPath::ComputeSmooth() {
    const auto n = int32_t(m_points.size());
    if (n == 0) return;
    if (!m_closed) Append(m_points.front());
    // With 4 points an open path bends at points 1 and 2, a closed one at 1, 2, 3 and 0, the
    // remainders wrapping the indices round. An open path of 2 points has last = 0 and stays a
    // straight line.
    const int32_t last = m_closed ? n : n - 2;
    for (int32_t i = 1; i <= last; ++i) {
        const PathPoint& p = m_points[size_t((i - 1) % n)];
        const PathPoint& q = m_points[size_t(i % n)];
        const PathPoint& r = m_points[size_t((i + 1) % n)];
        SubdivideCurve(m_precision, Midpoint(p, q), q, Midpoint(q, r));
    }
    // A closed path of precision 0 has no curve points, so nothing closes it: it stays empty.
    if (!m_closed) Append(m_points.back());
    else if (!m_computed.empty()) m_computed.push_back(m_computed.front());
}

// The curve's interior points in order: the left half, the middle, then the right half.
void CPath::SubdivideCurve(int32_t depth, PathPoint a, PathPoint b, PathPoint d) {
    // The left half is a recursive call and the right half is the next turn of the loop, which
    // reuses the parameters. From (0, 0), (16, 0), (16, 16) at depth 1 the middle is (12, 4); the
    // left call gets depth 0 and adds nothing, so that is the only point.
    while (depth > 0) {
        const PathPoint middle = CurveMiddle(a, b, d);
        // A half whose end lies within 4 pixels of the control point is not split further, so
        // short curves get fewer points than the depth allows.
        if (DistanceSquared(a, b) > kSplitDistanceSquared) SubdivideCurve(depth - 1, a, Midpoint(a, b), middle);
        Append(middle);
        if (DistanceSquared(d, b) <= kSplitDistanceSquared) return;
        --depth;
        a = middle;
        b = Midpoint(b, d);
    }
}

// Fills in the running distances that GetPosition searches. With fewer than two computed points
// the loop does not run, and both length and time stay 0.
void CPath::ComputeLength() {
    m_length = 0;
    m_time = 0;
    for (size_t i = 1; i < m_computed.size(); ++i) {
        const PathComputedPoint &a = m_computed[i - 1], &b = m_computed[i];
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const auto segment = float(std::sqrt(dx * dx + dy * dy));
        m_length += segment;
        m_computed[i].distance = m_length;
        // Speeds are percentages, so a segment at 50 takes twice its length. A point where the
        // follower stands still adds nothing, rather than 0 / 0.
        if (segment != 0) m_time += segment / (((a.speed + b.speed) * 0.5f) / 100.0f);
    }
}

// ---- positions ----

void CPath::GetPosition(float t, float& x, float& y, float& speed) const {
    x = y = 0;
    speed = 100;
    if (m_computed.empty()) return;
    const PathComputedPoint* at = &m_computed.front();
    // With one point, no length, or t at or below 0, the answer is the first point. A NaN t fails
    // t > 0 and ends there too.
    if (m_computed.size() > 1 && m_length != 0 && t > 0) {
        if (t >= 1) {
            at = &m_computed.back();
        } else {
            const float d = m_length * t;
            // Looks for the segment that holds d, never going past the last one, so b below always
            // exists. With distances 0, 100, 300 and t = 0.5, d is 150, i stops at 1 and f is 50 /
            // 200 = 0.25.
            size_t i = 0;
            while (i + 2 < m_computed.size() && d >= m_computed[i + 1].distance) ++i;
            const PathComputedPoint &a = m_computed[i], &b = m_computed[i + 1];
            const float span = b.distance - a.distance;
            // The last segment can have no length, for example when its two points coincide; its
            // first point is then used, which avoids a division by 0.
            if (span != 0) {
                const double f = (double(d) - a.distance) / span;
                x = float(a.x + (double(b.x) - a.x) * f);
                y = float(a.y + (double(b.y) - a.y) * f);
                speed = float(a.speed + (double(b.speed) - a.speed) * f);
                return;
            }
            at = &a;
        }
    }
    x = at->x;
    y = at->y;
    speed = at->speed;
}

float CPath::GetX(float t) const {
    float x, y, speed;
    GetPosition(t, x, y, speed);
    return x;
}

float CPath::GetY(float t) const {
    float x, y, speed;
    GetPosition(t, x, y, speed);
    return y;
}

float CPath::GetSpeed(float t) const {
    float x, y, speed;
    GetPosition(t, x, y, speed);
    return speed;
}

// ---- transformations ----

void CPath::GetCentre(double& cx, double& cy) const {
    cx = cy = 0;
    if (m_points.empty()) return;
    // The middle of the bounding box, not the mean of the points: x values 0, 10 and 100 give 50.
    double left = 1e8, top = 1e8, right = -1e8, bottom = -1e8;
    for (const PathPoint& p : m_points) {
        left = std::min(left, double(p.x));
        right = std::max(right, double(p.x));
        top = std::min(top, double(p.y));
        bottom = std::max(bottom, double(p.y));
    }
    cx = (left + right) / 2;
    cy = (top + bottom) / 2;
}

// The change edits x and y in place as offsets from the centre. The centre is taken once, before
// any point moves, so all points turn about the same place.
template <typename Change>
void CPath::TransformAboutCentre(Change change) {
    double cx, cy;
    GetCentre(cx, cy);
    for (PathPoint& p : m_points) {
        double x = double(p.x) - cx, y = double(p.y) - cy;
        change(x, y);
        p.x = float(x + cx);
        p.y = float(y + cy);
    }
    Recompute();
}

void CPath::Shift(float dx, float dy) {
    for (PathPoint& p : m_points) {
        p.x = float(double(p.x) + dx);
        p.y = float(double(p.y) + dy);
    }
    Recompute();
}

void CPath::Mirror() {
    // With the centre at 50, a point at 10 has offset -40 and lands on 90.
    TransformAboutCentre([](double& x, double&) { x = -x; });
}

void CPath::Flip() {
    TransformAboutCentre([](double&, double& y) { y = -y; });
}

void CPath::Scale(float xscale, float yscale) {
    // A negative factor also mirrors that axis, and 0 collapses it onto the centre.
    TransformAboutCentre([=](double& x, double& y) {
        x *= xscale;
        y *= yscale;
    });
}

void CPath::Rotate(float angle) {
    const double a = double(angle) * double(kPi) / 180;
    const double c = std::cos(a), s = std::sin(a);
    TransformAboutCentre([=](double& x, double& y) {
        // Held apart because the next line still needs the old x. At 90 degrees the offset (1, 0)
        // becomes (0, -1), which is upwards on the screen.
        const double turnedX = c * x + s * y;
        y = c * y - s * x;
        x = turnedX;
    });
}

void CPath::Reverse() {
    // Each speed moves with its point. A closed path then starts at what was its last control
    // point.
    std::reverse(m_points.begin(), m_points.end());
    Recompute();
}

void CPath::Append(const CPath* other) {
    if (!other || other->m_points.empty()) return;
    const std::vector<PathPoint> added = other->m_points;  // the other path may be this one
    // Only control points are taken over; this path keeps its own kind, closed flag and precision.
    m_points.insert(m_points.end(), added.begin(), added.end());
    Recompute();
}

// ---- drawing ----

void CPath::Draw(float x, float y, bool absolute) const {
    // A path 100 pixels long gets 25 steps and so 26 vertices. One that rounds to 0 steps is not
    // drawn, which also keeps the division by steps below valid.
    const auto steps = int32_t(std::nearbyint(double(m_length) * 0.25));
    if (steps <= 0) return;
    float fx, fy, fs;
    GetPosition(0, fx, fy, fs);
    // A relative path is moved by (x, y) less its own first position, so a path starting at (30,
    // 40) and drawn at (100, 100) is shifted by (70, 60).
    const double ox = absolute ? x : double(x) - fx, oy = absolute ? y : double(y) - fy;
    GR_Prim_Begin(kLineStrip, kNoTexture);
    // A long path is cut where the builder's vertices run out.
    const int32_t last = std::min(steps, GR_PRIM_MAX_VERTICES - 1);
    for (int32_t i = 0; i <= last; ++i) {
        // Divides by steps even when last is smaller, so a cut path keeps its spacing and ends
        // early instead of being drawn more coarsely.
        GetPosition(float(i) / float(steps), fx, fy, fs);
        GR_Prim_Vertex(float(fx + ox), float(fy + oy));
    }
    GR_Prim_End();
}
