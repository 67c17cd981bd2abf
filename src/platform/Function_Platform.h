// The registration of the platform builtin family, its constants and its builtin variables.
#pragma once

// The family, at start-up in each pass: the achievement cache is emptied and reloaded, the
// achievements flag set, then every name registered in the family's fixed order (the digest and
// network-state builtins of the runtime core among them).
void InitTarrowFunctions();
// The names of the other platform's tile, bar, share and charm services: each answers 0 and
// prints "Windows8 functionality not supported".
void InitWin8Functions();
// The four push-notification names, which this platform does not offer.
void InitPushFunctions();
// The platform's real constants (os_, device_, browser_, asset_, ds_type_, ...), added at the end
// of the builtin constants.
void Platform_RegisterConstants();
// The read-only builtin variables os_type, os_device, os_version, os_browser, browser_width and
// browser_height, added at the end of the global list.
void Platform_RegisterVariables();
