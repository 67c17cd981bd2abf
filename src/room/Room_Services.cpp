#include "room/Room_Services.h"

#include "room/Function_Layer.h"

void Layer_InitFunctions() { Layer_RegisterLayerBuiltins(); }
