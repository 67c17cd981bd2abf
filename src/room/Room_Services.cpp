#include "room/Room_Services.h"

#include "room/Function_Layer.h"
#include "room/Function_LayerElement.h"

void Layer_InitFunctions() {
    Layer_RegisterLayerBuiltins();
    Layer_RegisterElementBuiltins();
}
