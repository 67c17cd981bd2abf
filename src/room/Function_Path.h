// The path builtins of the resource family: queries, points, transformations and the list; and
// the routine of draw_path.
#pragma once

// Registers them in their order, and gives draw_path (registered by the graphics family) its
// routine.
void Path_RegisterBuiltins();
