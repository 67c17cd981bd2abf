// What the platform layer reaches above itself through hooks: the asynchronous results of native
// libraries' callbacks, and the GUI size that room drawing uses.
#pragma once

void Runner_InstallPlatformHooks();
