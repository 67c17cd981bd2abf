// Paths: control points (a position and a speed percentage each) from which a polyline of
// computed points is derived, straight through the points or smoothed into curves, open or
// closed. Instances follow paths by fraction of their length; the planners and the grid search
// write their routes into them. Every change recomputes the polyline at once, so no reader ever
// sees a stale length.
//
// The list keeps paths by index in slots that are never removed: deleting empties a slot, and
// every new path takes a new slot at the end, so an index a script holds never names another
// path. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ImageReader;

struct PathPoint {
    float x, y, speed;
};

struct PathComputedPoint {
    float x, y, speed;
    float distance;  // along the polyline from the first computed point
};

enum : int32_t { PATH_KIND_STRAIGHT = 0, PATH_KIND_SMOOTH = 1 };
constexpr int32_t PATH_MAX_PRECISION = 8;

class CPath {
public:
    CPath() { Recompute(); }

    // A "PATH" record: kind (kept as read), closed, precision (held to 0..8) and the points.
    // A damaged record records a fault on the reader and leaves the path empty.
    void Load(ImageReader& record);
    void CopyFrom(const CPath& source);
    void Clear();
    // The index of the new point.
    int32_t AddPoint(float x, float y, float speed);
    // Ignored unless 0 <= index <= count.
    void InsertPoint(int32_t index, float x, float y, float speed);
    // Ignored unless 0 <= index < count.
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    // {0, 0, 1} out of range.
    PathPoint GetPoint(int32_t index) const;

    int32_t GetCount() const { return int32_t(m_points.size()); }
    int32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed; }
    int32_t GetPrecision() const { return m_precision; }
    float GetLength() const { return m_length; }
    float GetTime() const { return m_time; }
    const std::vector<PathComputedPoint>& Computed() const { return m_computed; }

    // 1 makes the path smooth, every other value straight.
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    // Held to 0..8.
    void SetPrecision(int32_t precision);

    // The point at fraction t of the length: the first computed point at or below 0, the last at
    // or above 1; (0, 0, 100) for a path without computed points.
    void GetPosition(float t, float& x, float& y, float& speed) const;
    float GetX(float t) const;
    float GetY(float t) const;
    float GetSpeed(float t) const;

    void Shift(float dx, float dy);
    void Mirror();
    void Flip();
    // Degrees; on the screen (y downwards) a positive angle turns the path anticlockwise.
    void Rotate(float angle);
    void Scale(float xscale, float yscale);
    void Reverse();
    // The other path's control points after this one's; null or an empty path changes nothing.
    // The other path may be this one.
    void Append(const CPath* other);

    // A line strip through the path in the draw colour, one vertex per four pixels of length;
    // relative paths start at (x, y), absolute ones are moved by (x, y).
    void Draw(float x, float y, bool absolute) const;

private:
    void Recompute();
    void ComputeStraight();
    void ComputeSmooth();
    void SubdivideCurve(int32_t depth, PathPoint a, PathPoint b, PathPoint d);
    void ComputeLength();
    void Append(const PathPoint& point);
    void GetCentre(double& cx, double& cy) const;
    // Every control point through `change`, about the centre, then recomputed.
    template <typename Change>
    void TransformAboutCentre(Change change);

    std::vector<PathPoint> m_points;
    std::vector<PathComputedPoint> m_computed;
    int32_t m_kind = PATH_KIND_STRAIGHT;
    bool m_closed = true;
    int32_t m_precision = 4;
    float m_length = 0;
    float m_time = 0;
};

// ---- the list ----

// Registers the "PATH" chunk's reader; the list is freed before the chunks are read.
void Path_RegisterChunkReader();
// "PATH": u32 count, u32 record offsets (0 leaves a slot empty); each record a name reference,
// kind, closed, precision, point count and the points (x, y, speed as f32). Every count and
// offset is checked against the chunk; a damaged chunk fails the load.
void Path_Load(ImageReader& body);
// Destroys every path and name; no slots.
void Path_FreeAll();
// Start-up: an empty list.
void Path_ClearList();

int32_t Path_Number();
bool Path_Exists(int32_t index);
CPath* Path_Data(int32_t index);       // null when out of range or empty
const char* Path_Name(int32_t index);  // "<undefined>" when not present
// The lowest present index of exactly that name; -1 when none.
int32_t Path_Find(const char* name);
// A new slot at the end with an empty path named "__newpath<index>"; the index.
int32_t Path_Add();
// A new slot holding a copy of a present path; -1 when the source is not present.
int32_t Path_Duplicate(int32_t index);
// Copies a present source into slot `target` (an empty slot gets a new path first, with no
// name). Assigning a path to itself reports an error; false then and for bad indices.
bool Path_Assign(int32_t target, int32_t source);
// Empties a present slot; false when not present.
bool Path_Delete(int32_t index);
