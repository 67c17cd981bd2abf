// The camera and view builtins.
#pragma once

// Registers the 47 camera and view builtins in their order (start-up, before the image is read).
void Camera_InitFunctions();
