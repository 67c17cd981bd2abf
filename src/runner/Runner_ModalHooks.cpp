/*
 * Gives the dialogs the debugger's begin and end functions, in order.
 */
#include "runner/Runner_ModalHooks.h"

#include "input/IO_Services.h"
#include "net/Debug_Link.h"

void Runner_InstallModalHooks() { Debug_InstallModalHooks({DebugLink_BeginModal, DebugLink_EndModal}); }
