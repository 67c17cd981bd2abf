// Joins the modal dialogs (input) to the remote debugger (networking, above input): while a dialog
// waits, the debugger's poll thread keeps a connected debugger served.
#pragma once

void Runner_InstallModalHooks();
