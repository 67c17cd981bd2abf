/*
 * Decides comparisons, dice throws and grid alignment, and looks up directions and colours,
 * keeping nothing between calls. Comparing two values first reduces them to one signed difference,
 * which Decide then tests against the operator. The two health-bar functions share one palette but
 * start it at different selectors. Selectors and cells outside the tables get a fixed fallback.
 */
#include "actions/Action_Rules.h"

#include <cmath>
#include <cstring>

#include "core/Code_Colours.h"
#include "core/Error_Runtime.h"
#include "core/Random_Well512.h"
#include "core/Value_Convert.h"
#include "core/Value_Script.h"

namespace {

// The twelve colours both health-bar tables end with, in their order.
constexpr int32_t kPalette[] = {c_maroon, c_green, c_olive, c_navy, c_purple, c_teal,
                                c_red,    c_lime,  c_yellow, c_blue, c_fuchsia, c_aqua};
// Bounds the selector ranges of both colour functions, so a colour added to the palette widens
// both.
constexpr int32_t kPaletteSize = int32_t(sizeof kPalette / sizeof kPalette[0]);

bool Numeric(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

// Call only for kinds that Numeric accepts: the default branch reads the real field, which also
// serves booleans.
double NumberOf(const ScriptValue& v) {
    switch (v.Kind()) {
        case VALUE_INT32: return v.i32;
        case VALUE_INT64: return double(v.i64);
        default: return v.real;
    }
}

// -1, 0 or 1; the same string object is equal to itself, and a string without text is above any.
int32_t CompareStrings(const ScriptValue& a, const ScriptValue& b) {
    if (a.str == b.str) return 0;
    const char* ta = a.GetText();
    const char* tb = b.GetText();
    if (!ta || !tb) return 1;
    const int32_t d = std::strcmp(ta, tb);
    // Reduces strcmp's result, whose size is unspecified, to its sign: 7 gives 1 - 0 = 1.
    return (d > 0) - (d < 0);
}

// For 3 against 5, d is -2, so operators 1 and 3 hold. A NaN difference fails every test.
bool Decide(double d, int32_t op) {
    switch (op) {
        case 1: return d < 0;
        case 2: return d > 0;
        case 3: return d <= 0;
        case 4: return d >= 0;
        default: return d == 0;
    }
}

}  // namespace

bool Action_CompareValues(const ScriptValue& a, const ScriptValue& b, int32_t op) {
    double d = 0;
    // The kinds must match and are not converted: a real 1 against an int32 1 takes the error
    // path.
    if (a.kind == b.kind && a.Kind() == VALUE_STRING) {
        d = CompareStrings(a, b);
    } else if (a.kind == b.kind && Numeric(a.Kind())) {
        // No epsilon applies, so reals that differ in their last bit are not equal.
        d = NumberOf(a) - NumberOf(b);
    } else {
        Error_ReportRuntime("Cannot compare arguments.", false);
        return false;
    }
    return Decide(d, op);
}

// Codes 3 and 4 mean equality here, unlike in Action_CompareValues.
bool Action_CompareQuantity(double quantity, double value, int32_t op) {
    if (op == 1) return quantity < value;
    if (op == 2) return quantity > value;
    return quantity == value;
}

bool Action_Dice(double sides) {
    if (sides <= 1) return true;
    // Scaling by 1000 lets fractional sides count: 2.5 gives n = 2500, so a throw succeeds about
    // 0.4 of the time.
    const int32_t n = Value_RealToInt32(std::nearbyint(sides * 1000));
    return Random_Int(n) < 1001;
}

bool Action_Aligned(double x, double y, double hsnap, double vsnap) {
    // Measures the distance to the nearest multiple of the snap: with snap 16, 47.9995 is 0.0005
    // from 48 and counts as aligned, while 47 is off by 1. A snap of zero or less leaves its axis
    // unchecked.
    auto off = [](double v, double snap) { return snap > 0 && std::fabs(v - std::nearbyint(v / snap) * snap) >= 0.001; };
    return !off(x, hsnap) && !off(y, vsnap);
}

float Action_CellDirection(int32_t cell) {
    // The 0 at the centre is only a filler, as Action_MovePattern handles the stop cell before
    // asking for a direction.
    static constexpr float kDirections[ACTION_MOVE_CELLS] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
    return cell >= 0 && cell < ACTION_MOVE_CELLS ? kDirections[cell] : 0;
}

int32_t Action_HealthBackColour(int32_t selector) {
    static constexpr int32_t kFirst[] = {c_black, c_black, c_gray, c_silver, c_white};
    if (selector >= 0 && selector < 5) return kFirst[selector];
    // The palette follows the five colours above, so selector 7 gives kPalette[2], c_olive.
    if (selector >= 5 && selector < 5 + kPaletteSize) return kPalette[selector - 5];
    return c_black;
}

HealthBarColours Action_HealthBarColours(int32_t selector) {
    switch (selector) {
        case 0: return {c_red, c_yellow, c_lime};
        case 1: return {c_black, c_gray, c_white};
        case 3: return {c_gray, c_gray, c_gray};
        case 4: return {c_silver, c_silver, c_silver};
        case 5: return {c_white, c_white, c_white};
        default: break;
    }
    // Here the palette starts at 6, one later than for the back colour: c_maroon is selector 6
    // here and 5 there. Selector 2 has no case and ends in the solid black below.
    if (selector >= 6 && selector < 6 + kPaletteSize) {
        const int32_t c = kPalette[selector - 6];
        return {c, c, c};
    }
    return {c_black, c_black, c_black};
}
