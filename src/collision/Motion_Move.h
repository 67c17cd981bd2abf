// Moving an instance outside the physics world: random places, snapping, wrapping, moving into
// contact or out of other instances, bouncing, and the straight and potential-field planners that
// step toward a goal or lay a path to it.
//
// Angles are degrees, 0 right, 90 up; the y axis points down. "Free" is place_free, or
// place_empty when all instances count; the planners can also test against one target.
#pragma once
#include <cstdint>

class CInstance;
class CPath;

// The potential-field planner's settings: largest turn per step, turn increment, look-ahead in
// steps, and whether a blocked instance turns on the spot.
struct MotionSettings {
    float maxRotation = 30;
    float rotationStep = 10;
    float ahead = 3;
    bool onSpot = true;
};
const MotionSettings& Motion_Settings();
// Each number at least 1.
void Motion_SetPotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot);
// The defaults again: the module's reset.
void Motion_ResetState();

float Motion_PointDirection(float x1, float y1, float x2, float y2);
// The smaller angle between two directions, 0 to 180.
float Motion_AngleDifference(float a, float b);

// move_random tries 100 random free places on the snap grid, action_move_random 99; after that
// many failures the instance stays.
inline constexpr int32_t kMoveRandomTries = 100;
inline constexpr int32_t kActionMoveRandomTries = 99;
void Motion_MoveRandom(CInstance* self, int32_t hsnap, int32_t vsnap, int32_t tries);
void Motion_MoveSnap(CInstance* self, float hsnap, float vsnap);
void Motion_MoveWrap(CInstance* self, bool horizontal, bool vertical, float margin);
void Motion_MoveTowardsPoint(CInstance* self, float x, float y, float speed);
// Up to `maxDist` pixels (1000 when not positive) until the next pixel is not free; nothing when
// the start is not free.
void Motion_MoveContact(CInstance* self, float direction, float maxDist, bool all);
// Pixel by pixel until free, at most `maxDist` pixels (1000 when not positive); whether the last
// place tried is free.
bool Motion_MoveOutside(CInstance* self, float direction, float maxDist, bool all);
// move_contact: into contact when free here, else out.
void Motion_MoveContactOrOutside(CInstance* self, float direction);
void Motion_Bounce(CInstance* self, bool advanced, bool all);

// One step toward the goal; true at (or on reaching) the goal. `target` is TARGET_ALL or an
// object or instance to keep clear of.
bool Motion_LinearStep(CInstance* self, float xg, float yg, float stepSize, int32_t target, bool checkAll);
bool Motion_PotentialStep(CInstance* self, float xg, float yg, float stepSize, int32_t target, bool checkAll);
// Lays the route the steps would take into `path` (straight, open, point speeds 100) and leaves
// the instance where it was; true when the route reaches the goal.
bool Motion_LinearPath(CInstance* self, CPath* path, float xg, float yg, float stepSize, int32_t target,
                       bool checkAll);
bool Motion_PotentialPath(CInstance* self, CPath* path, float xg, float yg, float stepSize, float factor,
                          int32_t target, bool checkAll);
