// The collision and position queries behind the builtins: the first instance of a target that
// meets a point, rectangle, ellipse or segment, or the caller placed elsewhere; free places;
// nearest and furthest instances; distances.
//
// Targets: -3 every instance of the room, 0-99999 an object with its descendants (in the order they
// joined), 100000 and up one instance by id; anything else finds nothing. Marked and deactivated
// instances are skipped. With the collision tree, queries on an object with enough instances
// search the tree instead of walking the lists, with the same answers.
#pragma once
#include <cstdint>

#include "instance/Instance_Target.h"

class CInstance;

// The id of an instance as a query answers it: -4 (noone) for none.
double Collision_IdOf(const CInstance* instance);

// collision_point, collision_rectangle, collision_ellipse, collision_line: `notme` skips `self`.
CInstance* Collision_Point(CInstance* self, double x, double y, int32_t target, bool precise, bool notme);
CInstance* Collision_Rectangle(CInstance* self, double x1, double y1, double x2, double y2, int32_t target,
                               bool precise, bool notme);
CInstance* Collision_Ellipse(CInstance* self, double x1, double y1, double x2, double y2, int32_t target,
                             bool precise, bool notme);
CInstance* Collision_Line(CInstance* self, double x1, double y1, double x2, double y2, int32_t target, bool precise,
                          bool notme);

// The first instance whose (precise) mask holds the point.
CInstance* Instance_Position(double x, double y, int32_t target);
// Over every instance or an object's: the one whose position is nearest to (furthest from) the
// point; the earlier in list order on a tie. An id target finds nothing.
CInstance* Instance_Nearest(double x, double y, int32_t target, bool furthest);
// The first instance that `self`, placed at (x, y), collides with; `self` stays where it was.
CInstance* Instance_Place(CInstance* self, float x, float y, int32_t target);
// -1 and -2 name `self` and `other`; -4 meets nothing.
bool Place_Meeting(CInstance* self, CInstance* other, float x, float y, int32_t target);
// No instance (only solid ones count with `solidOnly`: place_free) collides with `self` at (x, y).
bool Place_Empty(CInstance* self, float x, float y, bool solidOnly);
// Whether the position lies on the grid of each positive snap.
bool Place_Snapped(const CInstance* self, double hsnap, double vsnap);
bool Position_Empty(double x, double y);
bool Position_Meeting(CInstance* self, CInstance* other, double x, double y, int32_t target);
// Every instance of the room whose mask holds the point is destroyed, or changed into `object`.
void Position_Destroy(double x, double y);
void Position_Change(double x, double y, int32_t object, bool perform);
// From the point, or from the nearest box of the target, to the caller's box.
double Distance_ToPoint(CInstance* self, double x, double y);
double Distance_ToObject(CInstance* self, CInstance* other, int32_t target);
