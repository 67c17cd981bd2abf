// What the platform layer reaches above itself through hooks: the asynchronous results of native
// libraries' callbacks. (The GUI size goes with the window's hooks, Runner_WindowHooks.h.)
#pragma once

void Runner_InstallPlatformHooks();
