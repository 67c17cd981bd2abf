#include "physics/Physics_Checks.h"

#include <cmath>

#include "core/Error_Runtime.h"
#include "core/Format_Number.h"

void Physics_Refuse(const char* text) { Error_ReportRuntime(text, false); }

bool Physics_CheckFinite(std::initializer_list<double> values, const char* what) {
    for (double value : values) {
        if (std::isfinite(value)) continue;
        Physics_Refuse(Format_Printf("Physics: %s must be a finite number", what).c_str());
        return false;
    }
    return true;
}

bool Physics_CheckPositive(double value, const char* what) {
    if (!Physics_CheckFinite({value}, what)) return false;
    if (value > 0) return true;
    Physics_Refuse(Format_Printf("Physics: %s must be greater than 0", what).c_str());
    return false;
}
