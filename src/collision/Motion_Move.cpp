/*
 * Moves an instance against its surroundings and plans routes to a goal. The movers test a
 * position with Free and change the instance through its setters. The step planners move it once
 * towards the goal: the linear one goes straight, while the potential one tries directions around
 * the goal under the shared settings. The path planners repeat those steps on the real instance,
 * record its positions in the path, and rely on KeepPlace to put it back. Directions are in
 * degrees, counter-clockwise with y pointing down, which is why the sine is subtracted throughout.
 */
#include "collision/Motion_Move.h"

#include <cmath>

#include "assets/Asset_Services.h"
#include "collision/Collision_Query.h"
#include "core/Math_Trig.h"
#include "core/Random_Well512.h"
#include "core/Run_State.h"
#include "instance/Collision_Support.h"
#include "instance/Instance_Core.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"

namespace {

// Bounds the one-unit moves when no positive distance is given, so a search that meets nothing
// still ends.
constexpr int32_t kDefaultMoves = 1000;

// One set for all instances: written by Motion_SetPotentialSettings and Motion_ResetState, and
// read by the potential planner.
MotionSettings g_settings;

float Cos(float degrees) { return float(std::cos(double(Math_DegToRadStepwise(degrees)))); }
float Sin(float degrees) { return float(std::sin(double(Math_DegToRadStepwise(degrees)))); }

// Place_Empty asks whether to count solid instances only, the opposite of all, hence the negation.
bool Free(CInstance* self, float x, float y, bool all) { return Place_Empty(self, x, y, !all); }

// The planners' free test: clear of one target, or of everything (solid things unless checkAll).
bool IsFree(CInstance* self, float x, float y, int32_t target, bool checkAll) {
    // With a single target checkAll plays no part. The planners have no other instance to offer,
    // so null is passed.
    if (target != TARGET_ALL) return !Place_Meeting(self, nullptr, x, y, target);
    return Free(self, x, y, checkAll);
}

int32_t MoveLimit(float maxDist) { return maxDist <= 0 ? kDefaultMoves : Collision_Round(maxDist); }

float Distance(float x1, float y1, float x2, float y2) {
    return float(std::sqrt(double(x2 - x1) * (x2 - x1) + double(y2 - y1) * (y2 - y1)));
}

// A random whole position in [start, end) (or (end, start]); the start itself when the range is
// empty, where a box exactly as wide as the room leaves no room to move.
int32_t RandomIn(int32_t start, int32_t end, int32_t snap) {
    // The sum is formed in 64 bits so that adding the offset to a large start cannot overflow.
    const int64_t value = int64_t(start) + Random_Int(Value_WrapSub32(end, start));
    int32_t v = int32_t(value);
    // Floor rounds towards the lower multiple on both sides of zero: with snap 16, 37 becomes 32
    // and -5 becomes -16.
    if (snap > 0) v = Value_RealToInt32(double(snap) * std::floor(double(v) / snap));
    return v;
}

// The room's size; none without a room.
void RoomSize(float& width, float& height) {
    width = Room_Current() ? float(Room_Current()->width) : 0.0f;
    height = Room_Current() ? float(Room_Current()->height) : 0.0f;
}

// Keeps the instance where it was when planning a route.
class KeepPlace {
public:
    explicit KeepPlace(CInstance* self) : self_(self), x_(self->x), y_(self->y), direction_(self->direction) {}
    // Runs on every return of a planner, so a failed route also leaves the instance at its
    // starting place and direction.
    ~KeepPlace() {
        self_->SetPosition(x_, y_);
        self_->SetDirection(direction_);
    }
    // A copy would restore the place a second time, so copying is ruled out.
    KeepPlace(const KeepPlace&) = delete;
    KeepPlace& operator=(const KeepPlace&) = delete;

    // The planners move self while they work, so the starting point has to be read from here.
    float x() const { return x_; }
    float y() const { return y_; }

private:
    CInstance* self_;
    float x_, y_, direction_;
};

void StartRoute(CPath* path) {
    // Must come before the first AddPoint, or the new route would follow on from the old points.
    path->Clear();
    path->SetKind(0);
    path->SetClosed(false);
}

// Moves to the point when it is free, facing it.
void StepTo(CInstance* self, float x, float y, int32_t target, bool checkAll) {
    // A blocked step changes neither place nor direction. Motion_LinearPath relies on this to
    // notice that it is stuck.
    if (!IsFree(self, x, y, target, checkAll)) return;
    // The direction needs the old position; after SetPosition both points would be the same and
    // give 0.
    self->SetDirection(Motion_PointDirection(self->x, self->y, x, y));
    self->SetPosition(x, y);
}

bool TryDirection(CInstance* self, float direction, float stepSize, int32_t target, bool checkAll) {
    // The turn is measured from the direction the instance faces now, so a limit of 30 refuses 45
    // to an instance facing 0, even if the way is free.
    if (Motion_AngleDifference(direction, self->direction) > g_settings.maxRotation) return false;
    const float c = Cos(direction), s = Sin(direction);
    // Checks further out than it moves: step 4 with ahead 3 tests 12 units away first, then the
    // landing place at 4.
    const float reach = stepSize * g_settings.ahead;
    if (!IsFree(self, self->x + c * reach, self->y - s * reach, target, checkAll)) return false;
    const float x = self->x + c * stepSize, y = self->y - s * stepSize;
    if (!IsFree(self, x, y, target, checkAll)) return false;
    self->SetDirection(direction);
    self->SetPosition(x, y);
    return true;
}

}  // namespace

const MotionSettings& Motion_Settings() { return g_settings; }

void Motion_SetPotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot) {
    g_settings.maxRotation = maxRotation < 1 ? 1.0f : maxRotation;
    // The search in Motion_PotentialStep advances by this value, so zero or a negative one would
    // keep its loop from ending.
    g_settings.rotationStep = rotationStep < 1 ? 1.0f : rotationStep;
    g_settings.ahead = ahead < 1 ? 1.0f : ahead;
    g_settings.onSpot = onSpot;
}

void Motion_ResetState() { g_settings = MotionSettings{}; }

float Motion_PointDirection(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    // Straight down is 270, straight up is 90, and two equal points give 0.
    if (dx == 0) return dy > 0 ? 270.0f : dy < 0 ? 90.0f : 0.0f;
    const float a = Math_RadToDegStepwise(float(std::atan2(double(dy), double(dx))));
    // Flips the angle because y points down: from (0, 0) to (10, 10) atan2 gives 45 and the result
    // is 315, while (10, -10) gives -45 and so 45.
    return a <= 0 ? -a : 360.0f - a;
}

float Motion_AngleDifference(float a, float b) {
    // Whole turns come off first, so that a huge angle cannot keep the loops below turning.
    double x = std::isfinite(a) ? std::fmod(double(a), 360.0) : 0.0;
    // An infinite or undefined angle counts as 0, as for a.
    double y = std::isfinite(b) ? std::fmod(double(b), 360.0) : 0.0;
    while (x <= 0) x += 360;
    while (x >= 360) x -= 360;
    while (y < 0) y += 360;
    while (y >= 360) y -= 360;
    const double c = std::fabs(y - x);
    // Takes the shorter way round, so 350 and 10 differ by 20 and not 340; the result lies between
    // 0 and 180.
    return float(c > 180 ? 360 - c : c);
}

void Motion_MoveRandom(CInstance* self, int32_t hsnap, int32_t vsnap, int32_t tries) {
    float width, height;
    RoomSize(width, height);
    int32_t x0 = 0, x1 = Value_RealToInt32(width), y0 = 0, y1 = Value_RealToInt32(height);
    if (Sprite_IsValid(self->sprite_index) || Sprite_IsValid(self->mask_index)) {
        // The box fields are read just below and must be up to date first.
        self->EnsureBoundingBox();
        // Shrinks the range so that the whole box fits in the room: at x = 100 with a box from 92
        // to 108 and a room 640 wide, x runs from 8 to 632.
        x0 = Collision_Round(double(self->x) - self->bbox_left);
        x1 = Collision_Round(double(width) + self->x - self->bbox_right);
        y0 = Collision_Round(double(self->y) - self->bbox_top);
        y1 = Collision_Round(double(height) + self->y - self->bbox_bottom);
    }
    for (int32_t attempt = 0; attempt < tries; ++attempt) {
        const float x = float(RandomIn(x0, x1, hsnap));
        const float y = float(RandomIn(y0, y1, vsnap));
        // Only solid instances rule out a place. If all tries fail, the loop ends without a move.
        if (Place_Empty(self, x, y, true)) {
            self->SetPosition(x, y);
            return;
        }
    }
}

void Motion_MoveSnap(CInstance* self, float hsnap, float vsnap) {
    float x = self->x, y = self->y;
    // Picks the nearest multiple: 37 with snap 16 is 2.3125 cells, rounded to 2, so 32. A snap of
    // zero or less leaves that axis alone.
    if (hsnap > 0) x = float(Collision_Round(double(x) / hsnap)) * hsnap;
    if (vsnap > 0) y = float(Collision_Round(double(y) / vsnap)) * vsnap;
    self->SetPosition(x, y);
}

void Motion_MoveWrap(CInstance* self, bool horizontal, bool vertical, float margin) {
    float width, height;
    RoomSize(width, height);
    auto wrap = [margin](float v, float size) {
        // With size 640 and margin 16, -20 comes back as 652, still inside the margin on the far
        // side, and 660 comes back as -12.
        if (v < -margin) v = size + v + 2 * margin;
        if (v > size + margin) v = v - size - 2 * margin;
        return v;
    };
    self->SetPosition(horizontal ? wrap(self->x, width) : self->x, vertical ? wrap(self->y, height) : self->y);
}

void Motion_MoveTowardsPoint(CInstance* self, float x, float y, float speed) {
    // The offset to the goal gives the direction, and SetSpeed then brings its length to the
    // wanted speed, so it has to come last.
    self->SetHSpeed(x - self->x);
    self->SetVSpeed(y - self->y);
    self->SetSpeed(speed);
}

void Motion_MoveContact(CInstance* self, float direction, float maxDist, bool all) {
    const int32_t limit = MoveLimit(maxDist);
    // An instance that already overlaps something is not moved at all.
    if (!Free(self, self->x, self->y, all)) return;
    const float c = Cos(direction), s = Sin(direction);
    for (int32_t i = 0; i < limit; ++i) {
        const float x = self->x + c, y = self->y - s;
        // Tests before it moves, so the instance stops at the last free place, up to one unit
        // short of the obstacle.
        if (!Free(self, x, y, all)) return;
        self->SetPosition(x, y);
    }
}

bool Motion_MoveOutside(CInstance* self, float direction, float maxDist, bool all) {
    const int32_t limit = MoveLimit(maxDist);
    const float c = Cos(direction), s = Sin(direction);
    bool free = Free(self, self->x, self->y, all);
    // Moves first and tests afterwards, the reverse of Motion_MoveContact, because the starting
    // place is the blocked one. The result is false if the limit runs out inside an obstacle.
    for (int32_t moves = 0; !free && moves < limit; ++moves) {
        self->SetPosition(self->x + c, self->y - s);
        free = Free(self, self->x, self->y, all);
    }
    return free;
}

void Motion_MoveContactOrOutside(CInstance* self, float direction) {
    // The -1 selects the default number of moves in both cases, and only solid instances count.
    if (Free(self, self->x, self->y, false)) Motion_MoveContact(self, direction, -1, false);
    else Motion_MoveOutside(self, direction, -1, false);
}

void Motion_Bounce(CInstance* self, bool advanced, bool all) {
    bool blocked = false;
    if (!Free(self, self->x, self->y, all)) {
        // Steps back out of the overlap, so that the tests below start from the place before the
        // collision.
        self->SetPosition(self->xprevious, self->yprevious);
        blocked = true;
    }
    if (!advanced) {
        // All three tests come before any change, because flipping hspeed would alter the places
        // tested after it.
        const bool h = Free(self, self->x + self->hspeed, self->y, all);
        const bool v = Free(self, self->x, self->y + self->vspeed, all);
        const bool both = Free(self, self->x + self->hspeed, self->y + self->vspeed, all);
        if (!h) {
            self->SetHSpeed(-self->hspeed);
            if (!v) self->SetVSpeed(-self->vspeed);
        } else if (!v) {
            self->SetVSpeed(-self->vspeed);
        } else if (!both) {
            // Each axis is free alone but the diagonal is not, as at an outer corner, so the
            // instance goes back the way it came.
            self->SetHSpeed(-self->hspeed);
            self->SetVSpeed(-self->vspeed);
        }
        return;
    }
    // Look for the free directions nearest to the current one on each side; the way out lies
    // between them, mirrored.
    const float d0 = float(Collision_Round(self->direction / 10.0f)) * 10.0f;
    auto freeAlong = [&](float d) {
        return Free(self, self->x + self->speed * Cos(d), self->y - self->speed * Sin(d), all);
    };
    float a = d0, b = d0;
    // Goes outwards in steps of 10 degrees, up to 350. If none is free, the last angle tried is
    // kept.
    for (int32_t i = 1; i <= 35; ++i) {
        a = d0 - 10.0f * float(i);
        if (freeAlong(a)) break;
        blocked = true;
    }
    for (int32_t i = 1; i <= 35; ++i) {
        b = d0 + 10.0f * float(i);
        if (freeAlong(b)) {
            // Nothing was in the way at the start or at the first angle on either side, so there
            // is nothing to bounce off.
            if (!blocked) return;
            break;
        }
        blocked = true;
    }
    // Heading 40 into an upright wall on the right, the sides come free at a = -90 and b = 90, and
    // 90 - 90 + 180 - 40 gives 140, the mirrored heading.
    self->SetDirection(b + a + 180.0f - d0);
}

bool Motion_LinearStep(CInstance* self, float xg, float yg, float stepSize, int32_t target, bool checkAll) {
    if (self->x == xg && self->y == yg) return true;
    const float d = Distance(self->x, self->y, xg, yg);
    if (stepSize >= d) {
        StepTo(self, xg, yg, target, checkAll);
        // True means the goal was within one step; it is returned even if the goal was blocked and
        // the instance stayed put.
        return true;
    }
    // Goes the fraction stepSize / d of the way: from (0, 0) to (30, 40) with step 5, d is 50 and
    // the next place is (3, 4).
    StepTo(self, self->x + (xg - self->x) * stepSize / d, self->y + (yg - self->y) * stepSize / d, target, checkAll);
    return false;
}

bool Motion_PotentialStep(CInstance* self, float xg, float yg, float stepSize, int32_t target, bool checkAll) {
    if (self->x == xg && self->y == yg) return true;
    if (stepSize >= Distance(self->x, self->y, xg, yg)) {
        StepTo(self, xg, yg, target, checkAll);
        return true;
    }
    const float d0 = Motion_PointDirection(self->x, self->y, xg, yg);
    // Fans out from the goal's direction, so the smallest detour that works wins. With a rotation
    // step of 10 it tries d0, then d0 - 10, d0 + 10, d0 - 20 and so on, staying below 180.
    for (float m = 0; m < 180; m += g_settings.rotationStep) {
        if (TryDirection(self, d0 - m, stepSize, target, checkAll)) return false;
        if (TryDirection(self, d0 + m, stepSize, target, checkAll)) return false;
    }
    // Turning on the spot changes which directions the turn limit allows, so a later step may find
    // a way out.
    if (g_settings.onSpot) self->SetDirection(self->direction + g_settings.maxRotation);
    return false;
}

bool Motion_LinearPath(CInstance* self, CPath* path, float xg, float yg, float stepSize, int32_t target,
                       bool checkAll) {
    // A step of zero or less could make no progress. The path keeps its old points in this case.
    if (!path || stepSize <= 0) return false;
    KeepPlace keep(self);
    StartRoute(path);
    for (;;) {
        path->AddPoint(self->x, self->y, 100);
        const float x = self->x, y = self->y;
        if (Motion_LinearStep(self, xg, yg, stepSize, target, checkAll)) {
            path->AddPoint(xg, yg, 100);
            return true;
        }
        // The straight step tries the same move again from the same place, so one step without
        // progress means it is blocked for good. The points gathered so far stay in the path.
        if (self->x == x && self->y == y) return false;
    }
}

bool Motion_PotentialPath(CInstance* self, CPath* path, float xg, float yg, float stepSize, float factor,
                          int32_t target, bool checkAll) {
    // With a factor below 1 the limit would be shorter than the straight line to the goal.
    if (!path || stepSize <= 0 || factor < 1) return false;
    KeepPlace keep(self);
    StartRoute(path);
    path->AddPoint(self->x, self->y, 100);
    // The longest route allowed: a goal 50 units away with factor 4 gives up beyond 200.
    const float limit = Distance(keep.x(), keep.y(), xg, yg) * factor;
    float length = path->GetLength();
    int32_t unchanged = 0;
    for (;;) {
        if (Motion_PotentialStep(self, xg, yg, stepSize, target, checkAll)) {
            path->AddPoint(xg, yg, 100);
            return true;
        }
        path->AddPoint(self->x, self->y, 100);
        const float now = path->GetLength();
        if (now > limit) return false;
        // An instance turning on the spot adds no length yet may still get free, so up to 100 such
        // steps in a row are accepted; any progress starts the count again.
        unchanged = now == length ? unchanged + 1 : 0;
        if (unchanged > 100) return false;
        length = now;
    }
}
