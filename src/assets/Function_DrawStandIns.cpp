// STAND-IN for the graphics builtins whose work comes later: draw_path;
// and the routine of the legacy tile rows until rooms give them theirs. Each is registered under
// its name, count and flag, does nothing and leaves the result undefined, so that the family's names and
// indices stand as they will. The work on each replaces its rows' routine.
#include "assets/Function_DrawArgs.h"
#include "assets/Function_DrawRoutines.h"

DRAW_ROUTINE(F_GraphicsStandIn) {}
