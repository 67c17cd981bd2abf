// The collision and position queries on one scene, with and without the collision tree: both
// modes must give every answer alike.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>

#include "Test_CollisionWorld.h"
#include "collision/Collision_Query.h"
#include "collision/Function_Collision.h"
#include "core/Error_Runtime.h"
#include "instance/Collision_State.h"
#include "instance/Collision_Support.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_IdMap.h"

namespace {

using namespace collisiontest;

// Objects in index order.
enum : int32_t { kMe, kWall, kBox, kChild, kBare };

// Sprites are 16 pixels square with the origin at the top left, so an instance at (x, y) covers
// x..x+15 and y..y+15.
class Queries : public World {
protected:
    // Creation order matters as well as position: the cases that match several instances expect
    // b1, which is made before b2 and child. The wall is the one solid object, and obj_child
    // descends from obj_box, so a query for kBox can also return child.
    Queries() {
        Object("obj_me", sprite16_);
        Object("obj_wall", sprite16_, true);
        Object("obj_box", sprite16_);
        Object("obj_child", sprite16_, false, kBox);
        Object("obj_bare", -1);
        named_["me"] = me_ = Make(kMe, 0, 0);
        named_["wall"] = Make(kWall, 100, 100);
        named_["b1"] = Make(kBox, 200, 100);
        // Covers 205..220 by 105..120 and so overlaps b1, which ends at 215 and 115. The point
        // (206, 106), used by several tests, lies in both.
        named_["b2"] = Make(kBox, 205, 105);
        named_["child"] = Make(kChild, 300, 100);
        named_["bare"] = Make(kBare, 50, 50);
        named_["neighbour"] = Make(kBare, 16, 0);  // no sprite: a point box just right of me
    }

    // Turns a returned id into a scene name so that a failed case reads clearly. An id outside the
    // scene comes back as its number, which matches no expected name.
    std::string NameOf(double id) {
        if (id == TARGET_NOONE) return "noone";
        for (const auto& [name, instance] : named_)
            if (instance->id == id) return name;
        return "id " + std::to_string(id);
    }

    CInstance* me_ = nullptr;
    // Look up only names the constructor has set: operator[] would add a null pointer for a new
    // name, and NameOf dereferences each entry.
    std::map<std::string, CInstance*> named_;
};

TEST_P(Queries, InstanceQueriesFindTheFirstMatchInListOrder) {
    struct Case {
        const char* what;
        Routine routine;
        std::vector<double> args;
        const char* expect;
    };
    // A box reaches to the end of its last pixel: the wall's right column is 115, so x = 115.5
    // hits and 116 misses. The small circle at 118.5 with radius 3 reaches back to 115.5 on each
    // axis, yet the wall's corner at (116, 116) is about 3.54 away, so overlapping bounds are not
    // enough. The caller tried at x = 85 covers 85..100 and meets the wall's first column; at 84
    // it ends at 99.
    const Case cases[] = {
        {"point inside", F_CollisionPoint, {100, 100, kWall, 1, 1}, "wall"},
        {"point on the right edge pixel", F_CollisionPoint, {115.5, 100, kWall, 1, 1}, "wall"},
        {"point just past the right edge", F_CollisionPoint, {116, 100, kWall, 1, 1}, "noone"},
        {"point finds a descendant", F_CollisionPoint, {300, 100, kBox, 0, 0}, "child"},
        {"point misses an instance without sprite", F_CollisionPoint, {50, 50, kBare, 0, 0}, "noone"},
        {"point with self as target", F_CollisionPoint, {0, 0, TARGET_SELF, 0, 0}, "noone"},
        {"point over two takes the first", F_CollisionPoint, {206, 106, TARGET_ALL, 0, 0}, "b1"},
        {"point notme skips the caller", F_CollisionPoint, {1, 1, TARGET_ALL, 0, 1}, "noone"},
        {"point by id", F_CollisionPoint, {206, 106, 0, 0, 0}, "noone"},
        {"rectangle touching a corner", F_CollisionRectangle, {90, 90, 100, 100, kWall, 1, 1}, "wall"},
        {"rectangle just outside", F_CollisionRectangle, {116, 116, 120, 120, kWall, 1, 1}, "noone"},
        {"rectangle given backwards", F_CollisionRectangle, {120, 120, 110, 110, kWall, 1, 1}, "wall"},
        {"rectangle meets a point box", F_CollisionRectangle, {49, 49, 51, 51, kBare, 0, 0}, "bare"},
        {"rectangle over the room", F_CollisionRectangle, {0, 0, 640, 480, kBox, 0, 1}, "b1"},
        {"rectangle over all but me", F_CollisionRectangle, {0, 0, 20, 20, TARGET_ALL, 0, 1}, "neighbour"},
        {"circle inside", F_CollisionCircle, {108, 108, 4, kWall, 1, 1}, "wall"},
        {"circle beside", F_CollisionCircle, {120, 120, 4, kWall, 1, 1}, "noone"},
        {"circle whose box meets only the corner", F_CollisionCircle, {118.5, 118.5, 3, kWall, 1, 1}, "noone"},
        {"ellipse one pixel wide is a rectangle", F_CollisionEllipse, {110, 90, 110.2, 130, kWall, 1, 1}, "wall"},
        {"line across the box", F_CollisionLine, {0, 0, 300, 300, kWall, 1, 1}, "wall"},
        {"line given backwards", F_CollisionLine, {300, 300, 0, 0, kWall, 1, 1}, "wall"},
        {"line passing above", F_CollisionLine, {0, 90, 300, 99, kWall, 1, 1}, "noone"},
        {"vertical line", F_CollisionLine, {310, 0, 310, 200, kBox, 1, 1}, "child"},
        {"line ending short", F_CollisionLine, {0, 108, 99, 108, kWall, 1, 1}, "noone"},
        {"position", F_InstancePosition, {206, 106, kBox}, "b1"},
        {"position misses", F_InstancePosition, {290, 106, kBox}, "noone"},
        {"nearest", F_InstanceNearest, {0, 0, kBox}, "b1"},
        {"furthest", F_InstanceFurthest, {0, 0, kBox}, "child"},
        {"nearest by id finds nothing", F_InstanceNearest, {0, 0, 100001}, "noone"},
        {"place meets the wall", F_InstancePlace, {85, 100, kWall}, "wall"},
        {"place stops one pixel short", F_InstancePlace, {84, 100, kWall}, "noone"},
        {"place finds a descendant", F_InstancePlace, {290, 90, kBox}, "child"},
    };
    for (const Case& c : cases) {
        const double id = CallReal(c.routine, me_, c.args);
        EXPECT_EQ(NameOf(id), c.expect) << c.what;
    }
    EXPECT_EQ(me_->x, 0);  // instance_place puts the caller back
    EXPECT_EQ(me_->y, 0);
}

TEST_P(Queries, YesNoAndDistanceQueries) {
    struct Case {
        const char* what;
        Routine routine;
        std::vector<double> args;
        double expect;
    };
    // Distances run from the caller's box, 0..15 on both axes, and not from its origin: x = 20 is
    // 5 away, and (-3, -4) gives 5 by Pythagoras. The wall is 100 - 15 = 85 away on each axis.
    // Among the kBare instances the neighbour at 16 is nearer than the one at 50, hence 1. When no
    // other instance qualifies, the result is 1000000.
    const Case cases[] = {
        {"free beside a non-solid box", F_PlaceFree, {200, 100}, 1},
        {"not free on the wall", F_PlaceFree, {100, 100}, 0},
        {"not empty on a box", F_PlaceEmpty, {200, 100}, 0},
        {"empty far away", F_PlaceEmpty, {400, 400}, 1},
        {"meeting the wall", F_PlaceMeeting, {90, 90, kWall}, 1},
        {"meeting oneself never", F_PlaceMeeting, {0, 0, TARGET_SELF}, 0},
        {"meeting noone never", F_PlaceMeeting, {90, 90, TARGET_NOONE}, 0},
        {"snapped on a 16 grid", F_PlaceSnapped, {16, 16}, 1},
        {"snap values of 0 pass", F_PlaceSnapped, {0, -5}, 1},
        {"position not empty", F_PositionEmpty, {100, 100}, 0},
        {"position empty", F_PositionEmpty, {400, 400}, 1},
        {"position meeting", F_PositionMeeting, {115.9, 115.9, kWall}, 1},
        {"position not meeting", F_PositionMeeting, {116, 100, kWall}, 0},
        {"position meeting a missing object", F_PositionMeeting, {100, 100, 77}, 0},
        {"distance right of the box", F_DistanceToPoint, {20, 0}, 5},
        {"distance inside the box", F_DistanceToPoint, {5, 5}, 0},
        {"distance above and left", F_DistanceToPoint, {-3, -4}, 5},
        {"distance to the wall", F_DistanceToObject, {kWall}, std::sqrt(2.0 * 85 * 85)},
        {"distance to an adjacent box", F_DistanceToObject, {kBare}, 1},
        {"distance to nothing", F_DistanceToObject, {77}, 1000000},
        {"distance to oneself", F_DistanceToObject, {kMe}, 1000000},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(CallReal(c.routine, me_, c.args), c.expect) << c.what;

    CInstance* snapped = named_["b2"];
    EXPECT_EQ(CallReal(F_PlaceSnapped, snapped, {10, 0}), 0);  // 205 is not on a 10 grid
    // CallReal hides the kind of a result, so it is checked here on the raw value:
    // position_meeting gives a bool, position_empty a real.
    EXPECT_EQ(Call(F_PositionMeeting, me_, {Real(100), Real(100), Real(kWall)}).Kind(), VALUE_BOOL);
    EXPECT_EQ(Call(F_PositionEmpty, me_, {Real(100), Real(100)}).Kind(), VALUE_REAL);
    // -2 is the other instance when there is one.
    EXPECT_EQ(CallReal(F_PlaceMeeting, me_, {95, 95, TARGET_OTHER}, named_["wall"]), 1);
    // The neighbour's point box is at x = 16, one past the caller's last column.
    EXPECT_EQ(CallReal(F_DistanceToObject, me_, {TARGET_OTHER}, named_["neighbour"]), 1);
}

TEST_P(Queries, DestroyedAndDeactivatedInstancesAreSkipped) {
    CInstance* wall = named_["wall"];
    // The flag is set directly and nothing is unlinked, so the queries have to leave the instance
    // out by looking at the flag.
    wall->deactivated = true;
    EXPECT_EQ(CallReal(F_CollisionPoint, me_, {100, 100, kWall, 0, 0}), TARGET_NOONE);
    EXPECT_EQ(CallReal(F_InstancePlace, me_, {100, 100, kWall}), TARGET_NOONE);
    // Cleared before marked is set, so that the second half depends on marked alone.
    wall->deactivated = false;
    wall->marked = true;
    EXPECT_EQ(CallReal(F_CollisionRectangle, me_, {90, 90, 120, 120, kWall, 0, 0}), TARGET_NOONE);
    // place_free minds solid instances only, and the wall is the only solid one, so the place
    // becomes free once it is skipped.
    EXPECT_EQ(CallReal(F_PlaceFree, me_, {100, 100}), 1);
}

TEST_P(Queries, InstancesOfARoomLeftBehindAreNotFound) {
    // As a persistent room keeps its instances when left: out of the lists, still alive.
    CInstance* wall = named_["wall"];
    // The object's list and the room's active list are separate links, and both are cut. The
    // marked and deactivated flags stay clear, so the queries cannot rely on them to leave this
    // instance out.
    CObject::RemoveInstance(wall);
    Room_Current()->active.Unlink(wall);
    EXPECT_EQ(CallReal(F_CollisionRectangle, me_, {90, 90, 120, 120, kWall, 0, 0}), TARGET_NOONE);
    EXPECT_EQ(CallReal(F_PlaceFree, me_, {100, 100}), 1);
    EXPECT_EQ(CallReal(F_PositionMeeting, me_, {100, 100, kWall}), 0);
}

// Both instances stand on the same spot, so their distances are equal in either search. Expecting
// the first from nearest and furthest alike means that a later instance may replace the best so
// far only when it is strictly better.
TEST_P(Queries, NearestKeepsTheEarlierOnATie) {
    const int32_t pair = Object("obj_pair", sprite16_);
    CInstance* first = Make(pair, 400, 300);
    Make(pair, 400, 300);
    EXPECT_EQ(CallReal(F_InstanceNearest, me_, {400, 310, double(pair)}), first->id);
    EXPECT_EQ(CallReal(F_InstanceFurthest, me_, {400, 310, double(pair)}), first->id);
}

TEST_P(Queries, MovedInstancesAreFoundWhereTheyAreNow) {
    CInstance* b1 = named_["b1"];
    b1->SetPosition(500, 400);
    // The new box is 500..515 by 400..415, and this rectangle touches just its corner pixel. No
    // upkeep call stands between the move and the query, so the queries must see the new position
    // by themselves.
    EXPECT_EQ(CallReal(F_CollisionRectangle, me_, {495, 395, 500, 400, kBox, 0, 0}), b1->id);
    EXPECT_EQ(CallReal(F_CollisionLine, me_, {490, 390, 520, 420, kBox, 0, 0}), b1->id);
    EXPECT_EQ(CallReal(F_InstancePlace, me_, {495, 395, kBox}), b1->id);
    EXPECT_EQ(CallReal(F_PositionMeeting, me_, {501, 401, kBox}), 1);
    EXPECT_EQ(CallReal(F_PlaceEmpty, me_, {490, 390}), 0);
    b1->SetImageXScale(2);  // now 32 wide
    // Doubling the scale makes the box 500..531. x = 530 is inside it but beyond the former edge
    // at 515, so a stale box would miss.
    EXPECT_EQ(CallReal(F_CollisionPoint, me_, {530, 405, kBox, 0, 0}), b1->id);
    EXPECT_EQ(CallReal(F_PositionMeeting, me_, {530, 405, kBox}), 1);
}

// collision_line against every instance's own segment test, over random boxes and segments with
// fractional, reversed, vertical and horizontal end points: the tree's segment search must never
// leave out a box that the exact test would accept, least of all one crossed only through its
// last pixel column.
TEST_P(Queries, CollisionLineFindsWhatTheExactTestOfEveryInstanceFinds) {
    // A fixed seed, so that a failing segment can be met again on the next run.
    std::mt19937 random(216);
    const int32_t sprites[] = {BoxSprite(1), BoxSprite(3), sprite16_, BoxSprite(40)};
    // The object has no sprite; each instance gets its box from the mask set in the loop, with
    // sizes from a single pixel up to 40.
    const int32_t target = Object("obj_target", -1);
    std::vector<CInstance*> targets;
    for (int i = 0; i < 300; ++i) {
        CInstance* instance = Make(target, float(random() % 6000) / 10.0f, float(random() % 4400) / 10.0f);
        instance->SetMaskIndex(sprites[random() % 4]);
        targets.push_back(instance);
    }
    // About half the values are whole and the rest carry hundredths, so that end points fall both
    // on pixel edges and inside pixels. A range of 640 gives at most 639.99.
    auto coordinate = [&random](int32_t range) {
        const double whole = double(random() % uint32_t(range));
        return random() % 2 ? whole : whole + double(random() % 100) / 100.0;
    };
    int32_t hits = 0;
    for (int query = 0; query < 2000; ++query) {
        double x1 = coordinate(640), y1 = coordinate(480), x2 = coordinate(640), y2 = coordinate(480);
        if (query % 10 == 0) x2 = x1;  // vertical
        if (query % 10 == 1) y2 = y1;  // horizontal
        const double found = CallReal(F_CollisionLine, me_, {x1, y1, x2, y2, double(target), 0, 0});
        bool any = false;
        // The reference answer: each target is asked directly, without the query's own search,
        // until one accepts the segment.
        for (CInstance* instance : targets) any = any || instance->CollisionLine(x1, y1, x2, y2, false);
        hits += any ? 1 : 0;
        // Only hit or miss is compared, as several targets may lie on one segment. Whichever one
        // the query returned is then put to the exact test itself, which catches a wrong instance
        // returned beside a right one.
        ASSERT_EQ(found != TARGET_NOONE, any) << x1 << "," << y1 << " to " << x2 << "," << y2;
        if (any) {
            CInstance* instance = Instance_FindById(int32_t(found));
            ASSERT_NE(instance, nullptr);
            EXPECT_TRUE(instance->CollisionLine(x1, y1, x2, y2, false));
        }
    }
    EXPECT_GT(hits, 200);  // the scene is neither empty nor full
}

// Creating instances and trying places keep every tree entry where the upkeep looks for it: no
// entry is ever sought in the whole tree, and a tried place leaves the caller's position, box and
// entry as they were.
int32_t g_wideRemovals = 0;

TEST_P(Queries, CreatingAndTryingPlacesNeverSeekAnEntryInTheWholeTree) {
    // The counter is a global and the test runs once per mode, so it must start over here.
    g_wideRemovals = 0;
    Collision_SetTreeHook([](CollisionTreeEvent event) { g_wideRemovals += event == CollisionTreeEvent::WideRemoval; });
    const int32_t crowd = Object("obj_crowd", sprite16_);
    // Thirty to a row, 20 pixels apart: thirteen full rows, then ten instances at y = 260 from x =
    // 0 to 180. The gaps of 4 pixels are too narrow for the 16-pixel caller to fit in.
    for (int i = 0; i < 400; ++i) Make(crowd, float(20 * (i % 30)), float(20 * (i / 30)));
    const float x = me_->x, y = me_->y;
    const InstanceBox box{me_->bbox_left, me_->bbox_top, me_->bbox_right, me_->bbox_bottom};
    for (int i = 0; i < 200; ++i) {
        // The tries run diagonally out of the crowd, which gives both answers. At i = 127 the
        // place (381, 254) meets the instance at (380, 240). From i = 128 on, ty is at least 256,
        // below the full rows, and tx is at least 384, right of the short last row, so nothing is
        // met.
        const double tx = 3.0 * i, ty = 2.0 * i;
        const double found = CallReal(F_InstancePlace, me_, {tx, ty, double(crowd)});
        EXPECT_EQ(CallReal(F_PlaceMeeting, me_, {tx, ty, double(crowd)}), found != TARGET_NOONE ? 1 : 0);
        bool meets = false;  // 16-pixel boxes, so whole-pixel places overlap within 15 pixels
        for (int k = 0; k < 400; ++k)
            meets = meets || (std::abs(20 * (k % 30) - tx) <= 15 && std::abs(20 * (k / 30) - ty) <= 15);
        EXPECT_EQ(found != TARGET_NOONE, meets) << tx << "," << ty;
        ASSERT_EQ(me_->x, x);
        ASSERT_EQ(me_->y, y);
        if (!GetParam()) continue;  // list mode recomputes the box lazily
        // In tree mode the box must already be valid again after the try, not merely due for
        // recomputing, because the tree entry is kept under it.
        ASSERT_FALSE(me_->bbox_dirty);
        ASSERT_EQ(me_->bbox_left, box.left);
        ASSERT_EQ(me_->bbox_bottom, box.bottom);
    }
    // No instance may still be waiting for its upkeep after the last try.
    EXPECT_EQ(Collision_State().dirty.head, nullptr);
    EXPECT_EQ(g_wideRemovals, 0);
    // The caller was found where it is, not where it was tried.
    EXPECT_EQ(CallReal(F_CollisionPoint, named_["wall"], {x + 1, y + 1, kMe, 0, 0}), me_->id);
}

TEST_P(Queries, PositionDestroyAndChangeActOnEveryInstanceAtThePoint) {
    // With capture on, the error's message can be read back through Runtime_Error_Text. It is
    // switched off again before the calls that are expected to succeed.
    Runtime_Error_SetCapture(true);
    Position_Change(206, 106, 77, false);
    EXPECT_EQ(Runtime_Error_Text(), "Asking to change into non-existing object: 77");
    Runtime_Error_SetCapture(false);

    Position_Change(206, 106, kWall, false);
    // Both overlapping boxes must change, not just the first match as in instance_position.
    EXPECT_EQ(named_["b1"]->object_index, kWall);
    EXPECT_EQ(named_["b2"]->object_index, kWall);
    // The solid flag comes over from obj_wall along with the index; obj_box is not solid.
    EXPECT_TRUE(named_["b1"]->solid);
    Position_Destroy(206, 106);
    // The instances are still readable here because destroying has marked them and not yet freed
    // them.
    EXPECT_TRUE(named_["b1"]->marked);
    EXPECT_TRUE(named_["b2"]->marked);
    EXPECT_FALSE(named_["wall"]->marked);
    // Compared with an absolute number, so the count must stand at 0 when the test begins.
    EXPECT_EQ(Instance_DestroyedCount, 2);
}

INSTANTIATE_TEST_SUITE_P(BothModes, Queries, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tree" : "Lists"; });

TEST(Ellipse, ContainsPointWithIntegerCentreAndRadii) {
    struct Case {
        int32_t minX, minY, maxX, maxY;
        double px, py;
        bool inside;
    };
    // Centre and radii come from integer division, and a point exactly on the rim counts as
    // inside. For 0..11 the centre is 11 / 2 = 5 and the radius 5, so x = 10 is still in. For 0..1
    // both centre and radius are 0 across, so x = 1 is out. The corner (0, 0) of the 10 x 10 case
    // gives 1 + 1, more than the limit of 1.
    const Case cases[] = {
        {0, 0, 10, 10, 5, 5, true},   {0, 0, 10, 10, 0, 5, true},    {0, 0, 10, 10, 0, 0, false},
        {0, 0, 11, 11, 10, 5, true},  // centre 5, radius 5 by integer division
        {0, 0, 1, 10, 0, 5, true},    // radius 0 across: only the centre column is inside
        {0, 0, 1, 10, 1, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ellipse_ContainsPoint(c.minX, c.minY, c.maxX, c.maxY, c.px, c.py), c.inside) << c.px << "," << c.py;
}

}  // namespace
