// The per-step motion of an instance outside a physics world: friction, gravity, and following a
// path.
#include <cmath>

#include "core/Math_Trig.h"
#include "instance/Instance_Core.h"
#include "room/Room_Services.h"

// Friction works on the speed left from before, and gravity is added afterwards, so gravity also
// sets a resting instance in motion.
void CInstance::ApplyFrictionGravity() {
    if (friction != 0 && speed != 0) {
        // Friction 0.5 takes a speed of 3 to 2.5 and one of -3 to -2.5. From 0.3 it would reach
        // -0.2, which counts as reversed and becomes 0.
        const float slowed = speed > 0 ? speed - friction : speed + friction;
        // Friction stops an instance; it never turns it round.
        const bool reversed = (speed > 0 && slowed < 0) || (speed < 0 && slowed > 0);
        if (reversed || slowed != speed) {
            speed = reversed ? 0.0f : slowed;
            // Only speed was changed, so hspeed and vspeed have to be brought back in line with
            // it.
            ComputeHVSpeed();
        }
    }
    if (gravity != 0) AddMotion(gravity_direction, gravity);
}

void CInstance::AddMotion(float degrees, float length) {
    const float r = Math_DegToRadStepwise(degrees);
    hspeed += length * float(std::cos(double(r)));
    // The y axis points down, so an upward push lowers vspeed: length 2 at 90 degrees adds about 0
    // to hspeed and -2 to vspeed.
    vspeed -= length * float(std::sin(double(r)));
    ComputeSpeedDirection();
}

namespace {

// A usable path: it exists and has a length.
CPath* PathToFollow(int32_t index) {
    CPath* path = index >= 0 ? Path_Data(index) : nullptr;
    // StepPath divides by the length, so a path of length zero must not get through.
    return path && path->GetLength() > 0 ? path : nullptr;
}

// A path offset turned by the orientation (radians) and scaled, as the instance follows it.
void Orient(float r, float scale, float dx, float dy, float& outX, float& outY) {
    // Turns counter-clockwise on screen: at 90 degrees and scale 2, the offset (10, 0) becomes
    // about (0, -20).
    const float c = float(std::cos(double(r))), s = float(std::sin(double(r)));
    outX = (c * dx + s * dy) * scale;
    outY = (c * dy - s * dx) * scale;
}

}  // namespace

void CInstance::StartPath(int32_t path, float speedValue, float scale, float orientation, bool relative,
                          int32_t endAction) {
    // A path that cannot be used comes back as -1, so starting it also ends the path followed
    // until now.
    path_index = path < 0 ? path : PlaceOnPath(path, speedValue, scale, orientation, relative, endAction);
    NoteMotion();
}

int32_t CInstance::PlaceOnPath(int32_t path, float speedValue, float scale, float orientation, bool relative,
                               int32_t endAction) {
    CPath* data = PathToFollow(path);
    if (!data) return -1;
    path_speed = speedValue;
    // A negative speed runs the path backwards, so it begins at the far end.
    path_position = path_positionprevious = speedValue >= 0 ? 0.0f : 1.0f;
    path_scale = scale;
    if (scale < 0) return -1;
    path_orientation = orientation;
    path_endaction = endAction;
    if (relative) {
        // The path's first point is mapped to where the instance stands, so it does not move yet.
        path_origin_x = x;
        path_origin_y = y;
        return path;
    }
    SetPosition(data->GetX(path_position), data->GetY(path_position));
    // With the path's own first point as origin, the offsets in StepPath add up to the path's real
    // coordinates when unturned and unscaled.
    path_origin_x = data->GetX(0);
    path_origin_y = data->GetY(0);
    return path;
}

bool CInstance::StepPath() {
    CPath* data = PathToFollow(path_index);
    if (!data) return false;
    const float r = Math_DegToRadStepwise(path_orientation);
    float px, py, factor;
    data->GetPosition(path_position, px, py, factor);
    // Turns a distance into a fraction of the path: speed 4, factor 100, scale 1 and length 200
    // give 0.02. Scale 2 gives 0.01, since the path followed is twice as long.
    path_position += path_speed * (factor / (path_scale * 100.0f)) / data->GetLength();

    bool ended = false;
    // The branches below overwrite path_position, so the test value is kept apart.
    const float p = path_position;
    if (p >= 1 || p <= 0) {
        ended = path_speed != 0;
        switch (path_endaction) {
        // Starts again from the other end and keeps the overshoot: 1.02 becomes 0.02, and -0.01
        // becomes 0.99.
        case 1: path_position = p < 0 ? p + 1 : p - 1; break;
        case 2: {
            float dx, dy;
            // The origin moves by the turned and scaled start-to-end offset, so the next lap
            // carries on where this one ended; going backwards subtracts it.
            Orient(r, path_scale, data->GetX(1) - data->GetX(0), data->GetY(1) - data->GetY(0), dx, dy);
            const float sign = p < 0 ? -1.0f : 1.0f;
            path_origin_x += sign * dx;
            path_origin_y += sign * dy;
            path_position = p < 0 ? p + 1 : p - 1;
            break;
        }
        case 3:
            // Reflects the overshoot: 1.03 becomes 0.97. The speed's sign is set outright, not
            // flipped, so it points back into the path whatever it was.
            path_position = p < 0 ? -p : 2 - p;
            path_speed = p < 0 ? std::fabs(path_speed) : -std::fabs(path_speed);
            break;
        case 0:
            // An instance standing still at an end keeps its path; a moving one falls through and
            // leaves it.
            if (path_speed == 0) break;
            [[fallthrough]];
        default:
            path_position = 1;
            // The local data pointer is still used below, so the instance gets its last placement
            // although the index is cleared.
            path_index = -1;
            break;
        }
    }

    float tx, ty;
    data->GetPosition(path_position, px, py, factor);
    Orient(r, path_scale, px - data->GetX(0), py - data->GetY(0), tx, ty);
    tx += path_origin_x;
    ty += path_origin_y;
    // The speeds are differences from the old position, so they come before SetPosition. Zeroing
    // the speed afterwards leaves the path alone to move the instance.
    SetHSpeed(tx - x);
    SetVSpeed(ty - y);
    SetSpeed(0);
    SetPosition(tx, ty);
    NoteMotion();
    return ended;
}
