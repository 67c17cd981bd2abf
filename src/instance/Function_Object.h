// The object_* builtins, registered with the resource family.
#pragma once

// The depth pair (object_get_depth, object_set_depth) only for images of the older format.
void Object_RegisterFunctions();
