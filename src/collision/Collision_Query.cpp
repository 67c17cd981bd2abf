/*
 * Finds instances by running their own collision tests over a target, either by walking lists or
 * by searching the collision tree. Both routes take the test as a callable; the tree only narrows
 * the candidates, and the test still decides. The tree must be flushed before a search, and before
 * the caller is moved for a trial. Queries that place the caller elsewhere use a scope object
 * whose destructor puts it back after the answer is found.
 */
#include "collision/Collision_Query.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

#include "core/Error_Runtime.h"
#include "core/Options_Game.h"
#include "instance/Collision_RTree.h"
#include "instance/Collision_Support.h"
#include "instance/Instance_Collision.h"
#include "instance/Instance_Lookup.h"
#include "room/Command_Instance.h"

namespace {

// The answer of Distance_ToObject when nothing is found, and also its upper limit, since the
// search for a minimum starts here.
constexpr double kFarAway = 1000000;

bool Live(const CInstance* instance) { return !instance->marked && !instance->deactivated; }

// Visits the live instances of a target in order until `visit` answers true.
template <typename Visit>
void ForEachTarget(int32_t target, Visit&& visit) {
    // Answers false for a skipped instance so the walk goes on. Liveness is asked at each visit,
    // so an instance marked during the walk is left out from then on.
    auto live = [&](CInstance* instance) { return Live(instance) && visit(instance); };
    if (target == TARGET_ALL) {
        Room_ForEachActive(live);
    } else if (target >= 0 && target < TARGET_FIRST_ID) {
        Object_ForEachInstance(Object_FindByIndex(target), live);
    } else if (target >= TARGET_FIRST_ID) {
        if (CInstance* instance = Instance_FindById(target)) live(instance);
    }
}

template <typename Test>
CInstance* FirstOfTarget(int32_t target, CInstance* skip, Test&& test) {
    CInstance* found = nullptr;
    // Answering true ends the walk, so list order decides which of several matches is returned.
    ForEachTarget(target, [&](CInstance* instance) {
        if (instance == skip || !test(instance)) return false;
        found = instance;
        return true;
    });
    return found;
}

// ---- tree queries ----

// The object a query may search the tree for: with the tree in use, an existing object with at
// least as many instances as the tree is high. Null means a list walk.
const CObject* TreeTarget(int32_t target) {
    if (!Option_CollisionTree() || target < 0 || target >= TARGET_FIRST_ID) return nullptr;
    const CObject* object = Object_FindByIndex(target);
    // With a tree of height 3, an object with 2 instances is walked and one with 3 is searched.
    if (!object || object->m_descendants.count < CollisionTree_Get()->Height()) return nullptr;
    return object;
}

// The instance's own index is compared first; ancestors are asked only when it has an object.
bool OfObject(const CInstance* instance, const CObject* object) {
    return instance->object_index == object->m_index ||
           (instance->m_pObject && instance->m_pObject->HasAncestor(object->m_index));
}

// The state of one search, handed through a void pointer to a plain callback. Visit answers true
// to go on and false to stop, the opposite of the list walks.
template <typename Test>
struct TreeSearch {
    const CObject* object;  // null: any object
    CInstance* skip;
    // Not owned: the callable must outlive the search, as it does when both live in the caller's
    // frame.
    Test* test;
    CInstance* found = nullptr;

    static bool Visit(CInstance* instance, void* context) {
        auto* search = static_cast<TreeSearch*>(context);
        // Entries can be in the tree without being candidates, so the conditions of the list walk
        // are applied here, before the costlier test.
        if (!Live(instance) || !Instance_InRoomLists(*instance) || instance == search->skip) return true;
        if (instance->m_objectKind != OBJECT_KIND_INSTANCE) return true;
        if (search->object && !OfObject(instance, search->object)) return true;
        if (!(*search->test)(instance)) return true;
        search->found = instance;
        return false;
    }
};

// The first instance under `rect` that passes; the caller has flushed the dirty boxes.
template <typename Test>
CInstance* TreeFind(const RTreeRect& rect, const CObject* object, CInstance* skip, Test&& test) {
    // An lvalue callable makes Test a reference type, and a pointer to a reference is not allowed,
    // so the reference is removed.
    TreeSearch<std::remove_reference_t<Test>> search{object, skip, &test};
    CollisionTree_Get()->Search(rect, decltype(search)::Visit, &search);
    return search.found;
}

// A tree query: the dirty boxes flushed, then the search.
template <typename Test>
CInstance* TreeFirst(const RTreeRect& rect, const CObject* object, CInstance* skip, Test&& test) {
    // Without the flush, a moved instance would be looked up by its old box and could be missed.
    CollisionTree_Flush();
    return TreeFind(rect, object, skip, std::forward<Test>(test));
}

// Truncates first and orders afterwards: (10.7, 3.2) and (2.9, 8.5) give left 2, top 3, right 10,
// bottom 8.
RTreeRect TruncatedRect(double x1, double y1, double x2, double y2) {
    const int32_t ax = Value_RealToInt32(x1), bx = Value_RealToInt32(x2);
    const int32_t ay = Value_RealToInt32(y1), by = Value_RealToInt32(y2);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// Tree mode: the caller's position and box at (x, y) for the length of a search, its tree entry
// left where it is. The flush before it made box and entry agree, so putting both back leaves the
// next flush nothing to move; the caller still searches at the next collision pass, as a move
// makes it do.
class TrialBox {
public:
    // The initialiser list saves position, box and dirty flag before the body overwrites them.
    TrialBox(CInstance* self, float x, float y)
        : self_(self), x_(self->x), y_(self->y),
          box_{self->bbox_left, self->bbox_top, self->bbox_right, self->bbox_bottom}, dirty_(self->bbox_dirty) {
        self->x = x;
        self->y = y;
        self->ComputeBoundingBox(false);
    }
    ~TrialBox() {
        // Compared before the position is restored, since afterwards the two would always agree. A
        // trial at the caller's own position does not queue it.
        const bool moved = self_->x != x_ || self_->y != y_;
        self_->x = x_;
        self_->y = y_;
        self_->bbox_left = box_.left;
        self_->bbox_top = box_.top;
        self_->bbox_right = box_.right;
        self_->bbox_bottom = box_.bottom;
        self_->bbox_dirty = dirty_;
        if (moved) CollisionCheckList_PushFront(self_);
    }
    // A copy would restore the caller a second time.
    TrialBox(const TrialBox&) = delete;
    TrialBox& operator=(const TrialBox&) = delete;

private:
    CInstance* self_;
    float x_, y_;
    InstanceBox box_;
    bool dirty_;
};

// Places the caller at (x, y) for the length of a test and back.
class TrialPlace {
public:
    // Moves through SetPosition both ways, unlike TrialBox, which writes the fields directly.
    TrialPlace(CInstance* self, float x, float y) : self_(self), x_(self->x), y_(self->y) { self->SetPosition(x, y); }
    ~TrialPlace() { self_->SetPosition(x_, y_); }
    TrialPlace(const TrialPlace&) = delete;
    TrialPlace& operator=(const TrialPlace&) = delete;

private:
    CInstance* self_;
    float x_, y_;
};

// Without the named instance the target stays negative, and the walk then matches nothing.
int32_t ResolveSelfOther(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_SELF && self) return self->id;
    if (target == TARGET_OTHER && other) return other->id;
    return target;
}

}  // namespace

double Collision_IdOf(const CInstance* instance) { return instance ? double(instance->id) : double(TARGET_NOONE); }

CInstance* Collision_Point(CInstance* self, double x, double y, int32_t target, bool precise, bool notme) {
    return FirstOfTarget(target, notme ? self : nullptr,
                         [&](CInstance* i) { return i->CollisionPoint(x, y, precise); });
}

CInstance* Collision_Rectangle(CInstance* self, double x1, double y1, double x2, double y2, int32_t target,
                               bool precise, bool notme) {
    auto test = [&](CInstance* i) { return i->CollisionRectangle(x1, y1, x2, y2, precise); };
    CInstance* skip = notme ? self : nullptr;
    if (const CObject* object = TreeTarget(target)) return TreeFirst(TruncatedRect(x1, y1, x2, y2), object, skip, test);
    return FirstOfTarget(target, skip, test);
}

CInstance* Collision_Ellipse(CInstance* self, double x1, double y1, double x2, double y2, int32_t target,
                             bool precise, bool notme) {
    return FirstOfTarget(target, notme ? self : nullptr,
                         [&](CInstance* i) { return i->CollisionEllipse(x1, y1, x2, y2, precise); });
}

CInstance* Collision_Line(CInstance* self, double x1, double y1, double x2, double y2, int32_t target, bool precise,
                          bool notme) {
    auto test = [&](CInstance* i) { return i->CollisionLine(x1, y1, x2, y2, precise); };
    CInstance* skip = notme ? self : nullptr;
    const CObject* object = TreeTarget(target);
    if (!object) return FirstOfTarget(target, skip, test);
    // Flushed here because a segment search does not go through TreeFirst.
    CollisionTree_Flush();
    TreeSearch<decltype(test)> search{object, skip, &test};
    CollisionTree_Get()->SearchSegment(x1, y1, x2, y2, decltype(search)::Visit, &search);
    return search.found;
}

CInstance* Instance_Position(double x, double y, int32_t target) {
    return FirstOfTarget(target, nullptr, [&](CInstance* i) { return i->CollisionPoint(x, y, true); });
}

CInstance* Instance_Nearest(double x, double y, int32_t target, bool furthest) {
    if (target != TARGET_ALL && !(target >= 0 && target < TARGET_FIRST_ID)) return nullptr;
    CInstance* best = nullptr;
    // Any squared distance, even 0, beats -1, so the first instance becomes the first candidate
    // for furthest. The strict comparisons below keep the earlier one on a tie.
    float bestDistance = furthest ? -1.0f : FLT_MAX;
    ForEachTarget(target, [&](CInstance* i) {
        const double dx = double(i->x) - x, dy = double(i->y) - y;
        // The squared distance gives the same order without a root: offsets 3 and 4 give 25.
        // Distances equal in single precision count as a tie.
        const float distance = Value_RealToFloat(dx * dx + dy * dy);
        if (furthest ? distance > bestDistance : distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
        return false;
    });
    return best;
}

CInstance* Instance_Place(CInstance* self, float x, float y, int32_t target) {
    auto test = [&](CInstance* i) { return i->CollideWith(self, true); };
    const CObject* object = TreeTarget(target);
    if (!object) {
        // Lives until the return value has been computed, so the whole walk sees the caller at (x,
        // y). No skip is needed, as CollideWith refuses the caller itself.
        TrialPlace place(self, x, y);
        return FirstOfTarget(target, nullptr, test);
    }
    CollisionTree_Flush();
    // Must follow the flush, which makes box and tree entry agree, and precede the search
    // rectangle, which is taken from the trial box.
    TrialBox trial(self, x, y);
    return TreeFind(CollisionTree_BoxRect(*self), object, self, test);
}

bool Place_Meeting(CInstance* self, CInstance* other, float x, float y, int32_t target) {
    target = ResolveSelfOther(self, other, target);
    // With noone as the target the caller is not moved at all.
    return target != TARGET_NOONE && Instance_Place(self, x, y, target);
}

bool Place_Empty(CInstance* self, float x, float y, bool solidOnly) {
    // The solid flag is read first, which saves the collision test for instances that cannot
    // count.
    auto blocks = [&](CInstance* i) { return (!solidOnly || i->solid) && i->CollideWith(self, true); };
    if (Option_CollisionTree()) {
        CollisionTree_Flush();
        TrialPlace place(self, x, y);
        // The search rectangle comes from the caller's box, so the box has to be computed at the
        // trial position first.
        self->ComputeBoundingBox(true);
        const int32_t selfId = self->id;
        auto test = [&](CInstance* i) { return i->id != selfId && blocks(i); };
        return !TreeFind(CollisionTree_BoxRect(*self), nullptr, nullptr, test);
    }
    // The whole list, deactivated members still in it included; CollideWith leaves out the
    // caller and destroyed instances.
    TrialPlace place(self, x, y);
    return !Room_ForEachActive(blocks);
}

bool Place_Snapped(const CInstance* self, double hsnap, double vsnap) {
    auto onGrid = [](double v, double snap) {
        // A snap of 0 or less accepts its axis. With snap 16, 32.0004 is 0.0004 from the grid line
        // at 32 and passes; 40 is 8 away and fails.
        return snap <= 0 || std::fabs(v - double(Collision_Round(v / snap)) * snap) < 0.001;
    };
    return onGrid(self->x, hsnap) && onGrid(self->y, vsnap);
}

bool Position_Empty(double x, double y) { return !Instance_Position(x, y, TARGET_ALL); }

bool Position_Meeting(CInstance* self, CInstance* other, double x, double y, int32_t target) {
    target = ResolveSelfOther(self, other, target);
    if (const CObject* object = TreeTarget(target)) {
        // Search and test use the same truncated point, so 12.7 is looked up and tested as 12. The
        // list walk below keeps the fraction.
        const int32_t px = Value_RealToInt32(x), py = Value_RealToInt32(y);
        auto test = [&](CInstance* i) { return i->CollisionPoint(px, py, true); };
        return TreeFirst({px, py, px, py}, object, nullptr, test) != nullptr;
    }
    return Instance_Position(x, y, target) != nullptr;
}

void Position_Destroy(double x, double y) {
    Room_ForEachActive([&](CInstance* i) {
        if (Live(i) && i->CollisionPoint(x, y, true)) Command_Destroy(i);
        // Answering false keeps the walk going, so it does not stop at the first hit.
        return false;
    });
}

void Position_Change(double x, double y, int32_t object, bool perform) {
    // Checked before the walk, so a bad index is reported once, even with no instance at the
    // point, and nothing changes.
    if (!Object_Exists(object)) {
        Error_ReportRuntime(("Asking to change into non-existing object: " + std::to_string(object)).c_str(), false);
        return;
    }
    Room_ForEachActive([&](CInstance* i) {
        if (Live(i) && i->CollisionPoint(x, y, true)) Command_InstanceChange(i, object, perform);
        return false;
    });
}

double Distance_ToPoint(CInstance* self, double x, double y) {
    self->EnsureBoundingBox();
    // The gap is signed, which squaring removes, and 0 within the box. For a box 10 to 20 on both
    // axes, the point (7, 24) gives -3 and 4, a distance of 5.
    auto axis = [](double v, int32_t low, int32_t high) {
        return v < low ? v - low : v > high ? v - high : 0.0;
    };
    const double dx = axis(x, self->bbox_left, self->bbox_right), dy = axis(y, self->bbox_top, self->bbox_bottom);
    return std::sqrt(dx * dx + dy * dy);
}

double Distance_ToObject(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_OTHER) {
        if (!other) return kFarAway;
        target = other->id;
    }
    self->EnsureBoundingBox();
    double best = kFarAway;
    ForEachTarget(target, [&](CInstance* i) {
        // The caller's distance to itself is 0 and would hide all the others.
        if (i == self) return false;
        i->EnsureBoundingBox();
        auto axis = [](int32_t lowA, int32_t highA, int32_t lowB, int32_t highB) {
            // Subtracted in 64 bits so that far apart edges cannot overflow. Boxes 0 to 10 and 13
            // to 20 on x give -3; with -4 on y the distance is 5. Overlapping spans give 0,
            // neighbouring pixels 1.
            if (highA < lowB) return double(int64_t(highA) - lowB);
            if (highB < lowA) return double(int64_t(lowA) - highB);
            return 0.0;
        };
        const double dx = axis(self->bbox_left, self->bbox_right, i->bbox_left, i->bbox_right);
        const double dy = axis(self->bbox_top, self->bbox_bottom, i->bbox_top, i->bbox_bottom);
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
        return false;
    });
    return best;
}
