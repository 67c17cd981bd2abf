// STAND-IN for the layer builtins; see the header.
#include "room/Room_Services.h"

void Layer_InitFunctions() {}
