// The room builtins of the resource family: they edit the room resources, which take effect the
// next time a room is entered without a kept persistent copy.
#pragma once

// Registers the room builtins in their order; `room_get_camera` only for newer-format images.
void Room_RegisterBuiltins(bool newerFormat);
