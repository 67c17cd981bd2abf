/*
 * Runs the four builtin registrations for layers, elements, tilemaps and tiles, in that fixed
 * order.
 */
#include "room/Room_Services.h"

#include "room/Function_Layer.h"
#include "room/Function_LayerElement.h"
#include "room/Function_Tilemap.h"

void Layer_InitFunctions() {
    Layer_RegisterLayerBuiltins();
    Layer_RegisterElementBuiltins();
    Layer_RegisterTilemapBuiltins();
    Layer_RegisterTileBuiltins();
}
