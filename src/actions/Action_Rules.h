// The decisions of the drag-and-drop actions that need no instance: comparisons of the if-actions,
// the dice, grid alignment, the cells of the move pattern and the health bar's colours.
#pragma once
#include <cstdint>

struct ScriptValue;

// Two values by `op` (1 <, 2 >, 3 <=, 4 >=, any other =). Values of different kinds, or of a kind
// that has no order, report "Cannot compare arguments." and give false.
bool Action_CompareValues(const ScriptValue& a, const ScriptValue& b, int32_t op);
// A quantity against a value: op 1 smaller, 2 larger, any other equal.
bool Action_CompareQuantity(double quantity, double value, int32_t op);
// True about once in `sides` throws; always for sides <= 1.
bool Action_Dice(double sides);
// Whether (x, y) lies on the grid of each positive snap.
bool Action_Aligned(double x, double y, double hsnap, double vsnap);

// The move pattern is nine cells laid out like a numeric keypad read from its bottom row: cell 0
// down-left, cell 8 up-right, cell 4 the centre that stops.
constexpr int32_t ACTION_MOVE_CELLS = 9;
constexpr int32_t ACTION_MOVE_STOP_CELL = 4;
float Action_CellDirection(int32_t cell);

// The health bar's back colour by the action's selector, and its colours at 0, 50 and 100 health.
struct HealthBarColours {
    int32_t at0, at50, at100;
};
int32_t Action_HealthBackColour(int32_t selector);
HealthBarColours Action_HealthBarColours(int32_t selector);
