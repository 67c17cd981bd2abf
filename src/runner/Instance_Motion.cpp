// The per-step motion of an instance outside a physics world: friction, gravity, and (with the
// motion work) following a path.
#include <cmath>

#include "runner/Instance_Core.h"

namespace {
constexpr float kPi = 3.1415927410125732f;
}  // namespace

void CInstance::ApplyFrictionGravity() {
    if (friction != 0 && speed != 0) {
        const float slowed = speed > 0 ? speed - friction : speed + friction;
        // Friction stops an instance; it never turns it round.
        const bool reversed = (speed > 0 && slowed < 0) || (speed < 0 && slowed > 0);
        if (reversed || slowed != speed) {
            speed = reversed ? 0.0f : slowed;
            ComputeHVSpeed();
        }
    }
    if (gravity != 0) AddMotion(gravity_direction, gravity);
}

void CInstance::AddMotion(float degrees, float length) {
    const float r = degrees * kPi / 180.0f;
    hspeed += length * float(std::cos(double(r)));
    vspeed -= length * float(std::sin(double(r)));
    ComputeSpeedDirection();
}

// STAND-IN: paths come with the motion work, which replaces this with the walk along the path.
// Until then no path exists, so an instance never reaches a path's end.
bool CInstance::StepPath() { return false; }
