// Paths: the computed polyline of each kind, positions along it, the builtins' setters, points,
// transformations and list rules, the "PATH" reader with damaged chunks, and draw_path on pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "assets/Function_Draw.h"
#include "common/Test_DataImageSupport.h"
#include "common/Test_Screenshot.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "image/Image_Reader.h"
#include "os/OS_Gfx.h"
#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_ReadBack.h"
#include "render/GR_Services.h"
#include "render/GR_View.h"
#include "render/GR_Window.h"
#include "room/Function_Path.h"
#include "room/Room_Path.h"
#include "room/Test_ChunkImage.h"
#include "room/Test_RoomSupport.h"
#include "runner/Runner_Startup.h"
#include "writer/Writer_Paths.h"

namespace {

using roomtest::Call;
using roomtest::Reals;

// Each test begins and ends with the modules reset, so path indices count up from 0 and the tests
// can name slots such as 2 or 3 outright.
class PathTest : public ::testing::Test {
protected:
    PathTest() {
        Runner_ResetModules();
        // With capture on, an error is kept as text that Error() can compare. The list test turns
        // it off to look for messages on the console instead.
        Runtime_Error_SetCapture(true);
        Path_RegisterBuiltins();
    }
    ~PathTest() override { Runner_ResetModules(); }

    // A new path of that kind and closure through the points (speed 100 unless given).
    static CPath& Make(int32_t kind, bool closed, std::vector<PathPoint> points, int32_t* index = nullptr) {
        // The caller gets both the index and a reference to the stored path itself, so a change
        // made through a builtin on the index shows in the reference.
        const int32_t added = Path_Add();
        if (index) *index = added;
        CPath& path = *Path_Data(added);
        path.SetKind(kind);
        path.SetClosed(closed);
        for (const PathPoint& p : points) path.AddPoint(p.x, p.y, p.speed);
        return path;
    }
    static double Real(const char* name, std::initializer_list<double> args) { return Call(name, Reals(args)).real; }
    static std::string Error() {
        // The text is copied before the flag is cleared, so one check's error does not count
        // against the next.
        const std::string text = Runtime_Error_Text();
        Runtime_Error_ClearFlag();
        return text;
    }
};

// Holds a position without its speed and compares exactly, so the expected points in the tables
// have to be values a float holds exactly.
struct XY {
    float x, y;
    bool operator==(const XY&) const = default;
};
// Lets a failed comparison print coordinates, where gtest would otherwise fall back to raw bytes.
std::ostream& operator<<(std::ostream& out, const XY& p) { return out << "(" << p.x << ", " << p.y << ")"; }

std::vector<XY> Computed(const CPath& path) {
    std::vector<XY> points;
    for (const PathComputedPoint& p : path.Computed()) points.push_back({p.x, p.y});
    return points;
}

// A closed straight path repeats its first point, so three points give four. A smooth path of one
// point gives that point twice. At precision 0 an open smooth path keeps just its two ends, and a
// closed one, which has no ends, computes nothing.
TEST_F(PathTest, EachKindComputesItsPolyline) {
    const std::vector<PathPoint> three = {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}};
    struct Case {
        const char* what;
        int32_t kind;
        bool closed;
        std::vector<PathPoint> points;
        int32_t precision;
        std::vector<XY> expected;  // empty with `curve`: only the ends are checked
        bool curve = false;
    };
    const Case cases[] = {
        {"empty", 0, true, {}, 4, {}},
        {"empty smooth", 1, false, {}, 4, {}},
        {"straight closed three", 0, true, three, 4, {{0, 0}, {100, 0}, {100, 100}, {0, 0}}},
        {"straight open three", 0, false, three, 4, {{0, 0}, {100, 0}, {100, 100}}},
        {"smooth open one", 1, false, {{5, 6, 100}}, 4, {{5, 6}, {5, 6}}},
        {"smooth open two", 1, false, {{0, 0, 100}, {100, 0, 100}}, 4, {{0, 0}, {100, 0}}},
        {"smooth open three, precision 0", 1, false, three, 0, {{0, 0}, {100, 100}}},
        {"smooth closed three, precision 0", 1, true, three, 0, {}},
        {"smooth open three", 1, false, three, 4, {}, true},
    };
    for (const Case& c : cases) {
        CPath& path = Make(c.kind, c.closed, c.points);
        // The precision is changed after the points are in, so the polyline read next must reflect
        // the late change and not one computed earlier.
        path.SetPrecision(c.precision);
        const std::vector<XY> got = Computed(path);
        if (!c.curve) {
            EXPECT_EQ(got, c.expected) << c.what;
            continue;
        }
        // C[0], at most 15 curve points between the edge midpoints (the middle one among them),
        // then C[2].
        ASSERT_GE(got.size(), 3u) << c.what;
        EXPECT_LE(got.size(), 17u) << c.what;
        EXPECT_EQ(got.front(), (XY{0, 0}));
        EXPECT_EQ(got.back(), (XY{100, 100}));
        // With the edge midpoints A (50, 0) and D (100, 50) and the corner B (100, 0), x is (50 +
        // 200 + 100) / 4 = 87.5 and y is (0 + 0 + 50) / 4 = 12.5. Both are exact in a float, so
        // the exact search can find the point.
        EXPECT_NE(std::find(got.begin(), got.end(), XY{87.5f, 12.5f}), got.end()) << "(A + 2B + D) / 4";
        // The loop leaves out both ends, because the first point has x 0. The strict comparison
        // also demands that the midpoint (50, 0) itself is not among the points.
        for (size_t i = 1; i + 1 < got.size(); ++i) EXPECT_GT(got[i].x, 50) << "the curve starts at (50, 0)";
    }
}

TEST_F(PathTest, PositionsLengthAndTimeFollowTheComputedPoints) {
    CPath& empty = Make(0, true, {});
    float x, y, speed;
    // x, y and speed are uninitialised here, so even for an empty path the call has to write all
    // three: position (0, 0) and speed 100.
    empty.GetPosition(0.5f, x, y, speed);
    EXPECT_EQ((XY{x, y}), (XY{0, 0}));
    EXPECT_EQ(speed, 100);
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetTime(), 0);

    CPath& line = Make(0, false, {{0, 0, 100}, {100, 0, 50}});
    EXPECT_EQ(line.GetLength(), 100);
    // Time is the length over the mean speed of the segment's ends, taken as a percentage: the
    // mean of 100 and 50 is 75, so 100 / 0.75 is about 133.3.
    EXPECT_FLOAT_EQ(line.GetTime(), 100 / 0.75f);
    struct Case {
        float t, x, speed;
    };
    // Positions below 0 and above 1 are held to the path's ends: -0.5 answers the first point and
    // 3 the last. In between, place and speed are interpolated alike, so 0.5 gives x 50 and speed
    // 75.
    for (const Case& c : {Case{-0.5f, 0, 100}, Case{0, 0, 100}, Case{0.5f, 50, 75}, Case{1, 100, 50}, Case{3, 100, 50}}) {
        line.GetPosition(c.t, x, y, speed);
        EXPECT_EQ(x, c.x) << c.t;
        EXPECT_EQ(speed, c.speed) << c.t;
    }
    // The two points coincide, so the segment has no length, and its second speed is 0. Position
    // and time must still come out as plain numbers.
    CPath& still = Make(0, false, {{7, 8, 20}, {7, 8, 0}});
    EXPECT_EQ(still.GetX(0.7f), 7);
    EXPECT_EQ(still.GetTime(), 0) << "a standing segment takes no time";
}

TEST_F(PathTest, SettersHoldTheirValuesToTheRules) {
    int32_t p = -1;
    Make(1, true, {{0, 0, 100}}, &p);
    struct Case {
        const char* builtin;
        double value;
        const char* getter;
        double stored;
    };
    // A kind other than 1 is stored as 0, and a precision is held to 0..8. The cases run in order
    // on one path: its kind goes 1, 0, 1, 0 and its closure 1, 0, 1, so a setter that did nothing
    // would fail.
    const Case cases[] = {
        {"path_set_kind", -1, "path_get_kind", 0},       {"path_set_kind", 1, "path_get_kind", 1},
        {"path_set_kind", 5, "path_get_kind", 0},        {"path_set_precision", 12, "path_get_precision", 8},
        {"path_set_precision", -3, "path_get_precision", 0}, {"path_set_precision", 6, "path_get_precision", 6},
        {"path_set_closed", 0, "path_get_closed", 0},    {"path_set_closed", 1, "path_get_closed", 1},
    };
    for (const Case& c : cases) {
        Real(c.builtin, {double(p), c.value});
        EXPECT_EQ(Real(c.getter, {double(p)}), c.stored) << c.builtin << " " << c.value;
    }
    // The answer for a missing path depends on the getter: kind and length give -1, while closed
    // gives 0, the same as for an open path.
    EXPECT_EQ(Real("path_get_kind", {99}), -1);
    EXPECT_EQ(Real("path_get_closed", {99}), 0);
    EXPECT_EQ(Real("path_get_length", {99}), -1);
}

TEST_F(PathTest, PointsAreReadInsertedAndDeletedInsideTheirRange) {
    int32_t p = -1;
    Make(0, false, {{1, 2, 30}}, &p);
    const double path = p;
    // A missing point in an existing path answers 0 for x and 1 for speed. A missing path answers
    // -1, so the two failures can be told apart by x.
    EXPECT_EQ(Real("path_get_point_x", {path, 5}), 0);
    EXPECT_EQ(Real("path_get_point_speed", {path, 5}), 1);
    EXPECT_EQ(Real("path_get_point_x", {99, 0}), -1);
    Real("path_insert_point", {path, 1, 10, 20, 100});  // at the count: appended
    EXPECT_EQ(Real("path_get_number", {path}), 2);
    EXPECT_EQ(Real("path_get_point_x", {path, 1}), 10);
    Real("path_insert_point", {path, 3, 50, 50, 100});  // at count + 1: nothing
    Real("path_insert_point", {path, -1, 50, 50, 100});
    EXPECT_EQ(Real("path_get_number", {path}), 2);
    Real("path_change_point", {path, 0, 4, 5, 60});
    EXPECT_EQ(Real("path_get_point_y", {path, 0}), 5);
    // With two points, index 2 is the first one out of range, so nothing may be removed.
    Real("path_delete_point", {path, 2});
    EXPECT_EQ(Real("path_get_number", {path}), 2);
    // The later point moves down into slot 0, so x there becomes 10. As the only point left, it is
    // also the answer at position 0.5.
    Real("path_delete_point", {path, 0});
    EXPECT_EQ(Real("path_get_point_x", {path, 0}), 10);
    EXPECT_EQ(Real("path_get_x", {path, 0.5}), 10);
    Real("path_clear_points", {path});
    EXPECT_EQ(Real("path_get_number", {path}), 0);
}

TEST_F(PathTest, TransformationsTurnAboutTheCentre) {
    int32_t p = -1;
    CPath& path = Make(0, false, {{0, 0, 100}, {100, 0, 100}}, &p);
    // y grows downwards on screen, so "above" means a negative y. The checks allow 1e-3 for
    // rounding in the rotation.
    Real("path_rotate", {double(p), 90});  // centre (50, 0): the right point goes above it
    EXPECT_NEAR(path.GetPoint(1).x, 50, 1e-3);
    EXPECT_NEAR(path.GetPoint(1).y, -50, 1e-3);
    EXPECT_NEAR(path.GetPoint(0).y, 50, 1e-3);
    // Turning back makes the path level again about the same centre, so the steps below start from
    // (0, 0) and (100, 0) within rounding.
    Real("path_rotate", {double(p), -90});
    // Each x moves to twice its distance from the centre: 50 - 2 * 50 = -50 and 50 + 2 * 50 = 150.
    Real("path_rescale", {double(p), 2, 1});  // about (50, 0)
    EXPECT_NEAR(path.GetPoint(0).x, -50, 1e-3);
    EXPECT_NEAR(path.GetPoint(1).x, 150, 1e-3);
    Real("path_shift", {double(p), 10, 5});
    EXPECT_NEAR(path.GetPoint(0).x, -40, 1e-3);
    EXPECT_NEAR(path.GetPoint(0).y, 5, 1e-3);
    // After the shift the points lie at x -40 and 160, so the centre is 60 and mirroring swaps the
    // two: point 0 goes to 160.
    Real("path_mirror", {double(p)});
    EXPECT_NEAR(path.GetPoint(0).x, 160, 1e-3);
    // Reversing swaps the order and not the places, so the point at x 160 is now point 1.
    Real("path_reverse", {double(p)});
    EXPECT_NEAR(path.GetPoint(1).x, 160, 1e-3);
    Real("path_flip", {double(p)});
    EXPECT_NEAR(path.GetPoint(1).y, 5, 1e-3) << "a level path flips onto itself";
    // Source and target are the same list, so the append must not follow its own growth. The
    // points then run between x -40 and 160 three times, and 3 * 200 gives the length of 600.
    Real("path_append", {double(p), double(p)});
    EXPECT_EQ(path.GetCount(), 4) << "appended to itself: doubled";
    EXPECT_NEAR(path.GetLength(), 600, 1e-2);
}

TEST_F(PathTest, TheListKeepsItsSlotsAndReportsMissingPaths) {
    int32_t first = -1, second = -1;
    Make(1, false, {{0, 0, 100}, {10, 0, 100}}, &first);
    Make(0, true, {}, &second);
    EXPECT_EQ(Call("path_get_name", Reals({1})).text, "__newpath1");
    // 0 is also the index of an existing path, so the error text is what tells the failure from a
    // success.
    EXPECT_EQ(Real("path_duplicate", {7}), 0);
    EXPECT_EQ(Error(), "Trying to duplicate non-existing path.");
    const double copy = Real("path_duplicate", {double(first)});
    EXPECT_EQ(copy, 2);
    EXPECT_EQ(Real("path_get_kind", {copy}), 1);
    EXPECT_EQ(Real("path_get_number", {copy}), 2);

    // The first delete answers 1. The second finds the slot already empty and answers 0 with an
    // error.
    EXPECT_EQ(Real("path_delete", {double(second)}), 1);
    EXPECT_EQ(Real("path_delete", {double(second)}), 0);
    EXPECT_EQ(Error(), "Trying to delete non-existing path.");
    EXPECT_EQ(Call("path_name", Reals({double(second)})).text, "<undefined>");
    EXPECT_EQ(Real("path_exists", {double(second)}), 0);
    EXPECT_EQ(Real("path_add", {}), 3) << "slots are never reused";

    // Assigning to the deleted slot 1 creates a path there again, with the source's points but
    // without the old name, which can no longer be found either.
    EXPECT_EQ(Real("path_assign", {double(second), double(first)}), 1);
    EXPECT_EQ(Real("path_exists", {double(second)}), 1);
    EXPECT_EQ(Call("path_name", Reals({double(second)})).text, "") << "a recreated path has no name";
    EXPECT_EQ(Real("path_get_number", {double(second)}), 2);
    EXPECT_EQ(Path_Find("__newpath1"), -1);

    // From here on the messages are looked for on the console, so the error capture of the fixture
    // has to be off.
    Runtime_Error_SetCapture(false);
    std::vector<std::string> messages;
    {
        // The text has to be read while this object lives, so the calls and the search share its
        // block.
        qxtest::ConsoleCapture console;
        EXPECT_EQ(Real("path_assign", {double(first), double(first)}), 0);
        Real("path_append", {double(first), 42});
        Real("path_append", {42, double(first)});
        for (const char* text : {"ERROR: Can not assign a path to itself!", "Error assigning a path.",
                                 "Appending a non-existing path.", "Appending to non-existing path."})
            EXPECT_NE(console.Text().find(text), std::string::npos) << text;
    }
    EXPECT_EQ(Path_Data(first)->GetCount(), 2) << "a missing source leaves the target";
}

// ---- the chunk ----

class PathChunk : public PathTest {
protected:
    // Loads the paths through the "PATH" reader after `patch` (given the body's image offset); the
    // fault text, empty when none.
    template <typename Patch>
    std::string Load(const std::vector<std::optional<qxwriter::PathInfo>>& paths, Patch patch) {
        // The writer builds the chunk, the patch then alters its bytes, and Path_Load reads the
        // result. A test therefore damages a chunk that was well formed before.
        return roomtest::LoadChunk(
            image_, "PATH", [&](qxwriter::ImageWriter& w) { qxwriter::AddPathChunk(w, paths); }, patch, Path_Load);
    }
    // Being static, it can be called from lambdas without captures, which the table of cases needs
    // in order to hold them as plain function pointers.
    static void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { roomtest::PutU32(bytes, at, value); }
    std::vector<uint8_t> image_;
};

// Kind, closure and precision stay at the writer's defaults, which load as a closed straight path:
// three points compute to four.
qxwriter::PathInfo Square(const std::string& name) {
    qxwriter::PathInfo path;
    path.name = name;
    path.points = {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}};
    return path;
}

TEST_F(PathChunk, RecordsLoadWithTheirNamesAndSettings) {
    qxwriter::PathInfo odd = Square("path_odd");
    odd.kind = 7;
    odd.closed = false;
    odd.precision = 12;
    // The empty entry still takes a slot, so the count is 3, path_odd has index 2 and index 1 does
    // not exist.
    EXPECT_EQ(Load({Square("path_square"), std::nullopt, odd}, [](auto&, uint32_t) {}), "");
    EXPECT_EQ(Path_Number(), 3);
    EXPECT_EQ(Path_Find("path_odd"), 2);
    // The name lookup is case-sensitive.
    EXPECT_EQ(Path_Find("Path_odd"), -1);
    EXPECT_FALSE(Path_Exists(1));
    EXPECT_EQ(Path_Data(0)->Computed().size(), 4u);
    const CPath& read = *Path_Data(2);
    // The reader differs from path_set_kind here, which turns an unknown kind into 0.
    EXPECT_EQ(read.GetKind(), 7) << "kept as read";
    EXPECT_EQ(read.Computed().size(), 3u) << "computed as straight";
    EXPECT_EQ(read.GetPrecision(), 8) << "held to 0..8 as the setter holds it";
    EXPECT_EQ(Path_Add(), 3);
}

// The load fails as a whole. The last case damages the second record and leaves the first intact,
// and even then no path may remain.
TEST_F(PathChunk, DamagedChunksFailTheLoadAndLeaveNoPaths) {
    // The body: the slot count, two record offsets, then the records (name, kind, closed,
    // precision, point count, points).
    using Patch = void (*)(std::vector<uint8_t>& bytes, uint32_t body);
    struct Case {
        const char* what;
        Patch patch;
    };
    // body + 4 and body + 8 hold the offsets of the first and second record. Name, kind, closed
    // and precision take 16 bytes, so the point count lies at record + 16.
    const Case cases[] = {
        {"slot count beyond the chunk", [](auto& bytes, uint32_t body) { Put(bytes, body, 0x10000000); }},
        {"record outside the chunk", [](auto& bytes, uint32_t body) { Put(bytes, body + 4, 0xFFFFFF00); }},
        {"record before the chunk", [](auto& bytes, uint32_t body) { Put(bytes, body + 4, 8); }},
        {"point count beyond the record",
         [](auto& bytes, uint32_t body) { Put(bytes, qxtest::U32At(bytes, body + 8) + 16, 1000000); }},
    };
    for (const Case& c : cases) {
        EXPECT_NE(Load({Square("a"), Square("b")}, c.patch), "") << c.what;
        EXPECT_EQ(Path_Number(), 0) << c.what;
    }
}

// ---- drawing ----

class PathPixels : public PathTest {
protected:
    static constexpr int32_t kSize = 96;
    void SetUp() override {
        // This comes after the base constructor has registered the path builtins, so they are
        // registered again below along with the graphics ones.
        Code_Function_Free();
        Graphics_RegisterBuiltins();
        Path_RegisterBuiltins();
        GR_ResetState();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
        ASSERT_TRUE(GR_Window_Create(kSize, kSize));
        ASSERT_TRUE(GR_D3D_Init(kSize, kSize, 0));
        ASSERT_TRUE(GR_D3D_BeginFrame());
        // The view matches the window in size, so room coordinates in the tests are pixel
        // coordinates.
        GR_View_Set(0, 0, kSize, kSize, 0);
        GR_Draw_Clear(0xFF000000u);
    }
    void TearDown() override { GR_ResetState(); }
    static std::vector<uint32_t> Screen() {
        // Drawing is batched, so what is still waiting must be flushed before the pixels are read.
        GR_Batch_Flush();
        int32_t w = kSize, h = kSize;
        return GR_ReadBackbuffer(kSize, kSize, 0, 0, w, h);
    }
};

TEST_F(PathPixels, APathIsDrawnRelativeOrWhereItLiesAndCutAtTheVertexLimit) {
    // 4,000 pixels back and forth along y = 20, then down to y = 70 and along it: the builder's
    // vertices run out just past the turn.
    int32_t longPath = -1;
    CPath& path = Make(0, false, {}, &longPath);
    // The 51 points alternate between x 8 and x 88, which makes 50 runs of 80 pixels.
    for (int32_t i = 0; i <= 50; ++i) path.AddPoint(i % 2 ? 88.0f : 8.0f, 20, 100);
    path.AddPoint(88, 70, 100);
    path.AddPoint(8, 70, 100);
    int32_t shortPath = -1;
    Make(0, false, {{0, 0, 100}, {40, 0, 100}}, &shortPath);

    Real("draw_set_colour", {0xFFFFFF});
    Real("draw_path", {double(longPath), 500, 500, 1});        // absolute: x and y are ignored
    // The path's first point is moved to (20, 50), so the line covers x 20 to 60: x 40 is on it
    // and x 10 is not.
    Real("draw_path", {double(shortPath), 20, 50, 0});         // relative: starts at (20, 50)
    Real("draw_path", {42, 0, 0, 0});
    EXPECT_EQ(Runtime_Error_Text(), "Trying to drawn non-existing path.");
    const std::vector<uint32_t> screen = Screen();
    qxtest::KeepScreenshot("paths_drawn", screen, kSize, kSize);
    // Accepts a row above or below the wanted one, since a line's exact pixel row may differ by
    // one. The column has to match.
    const auto lit = [&](int32_t x, int32_t y) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            if (screen[size_t((y + dy) * kSize + x)] == 0xFFFFFFFFu) return true;
        return false;
    };
    EXPECT_TRUE(lit(48, 20)) << "the drawn part";
    EXPECT_FALSE(lit(88, 60)) << "past the cut";
    EXPECT_FALSE(lit(48, 70)) << "past the cut";
    EXPECT_TRUE(lit(40, 50)) << "the relative path";
    EXPECT_FALSE(lit(10, 50)) << "left of the relative path's start";
}

}  // namespace
