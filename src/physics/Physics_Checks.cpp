/*
 * Turns numbers that would trip the library into reported refusals. The checks build on each
 * other: size and density start from the finite-and-bounded test and stop at the first failure, so
 * a call reports at most once. Callers need only test the answer.
 */
#include "physics/Physics_Checks.h"

#include <cmath>

#include "core/Error_Runtime.h"
#include "core/Format_Number.h"

namespace {

// Its answer is false in every case, so a check can end with "condition || Refused(...)".
bool Refused(const char* what, const char* why) {
    Physics_Refuse(Format_Printf("Physics: %s %s", what, why).c_str());
    return false;
}

}  // namespace

void Physics_Refuse(const char* text) { Error_ReportRuntime(text, false); }

bool Physics_CheckReal(std::initializer_list<double> values, const char* what) {
    for (double value : values) {
        // Tested before the magnitude, since a NaN compares false with everything and would pass
        // the next line.
        if (!std::isfinite(value)) return Refused(what, "must be a finite number");
        if (std::fabs(value) > PHYSICS_LARGEST) return Refused(what, "is too large");
    }
    return true;
}

bool Physics_CheckNotNegative(double value, const char* what) {
    if (!Physics_CheckReal({value}, what)) return false;
    return value >= 0 || Refused(what, "must not be negative");
}

bool Physics_CheckSize(double value, const char* what) {
    if (!Physics_CheckReal({value}, what)) return false;
    if (value <= 0) return Refused(what, "must be greater than 0");
    return value >= PHYSICS_SMALLEST_SIZE || Refused(what, "is too small");
}

bool Physics_CheckDensity(double value) {
    if (!Physics_CheckNotNegative(value, "a fixture's density")) return false;
    return value == 0 || value >= PHYSICS_SMALLEST_DENSITY || Refused("a fixture's density", "is too small");
}
