/*
 * Shows the runtime error dialog through the OS layer, first giving pending window messages two
 * chances to be handled if a message box can appear.
 */
#include "input/IO_ErrorDialog.h"

#include "core/Run_State.h"
#include "os/OS_Clock.h"
#include "os/OS_ErrorDialog.h"
#include "os/OS_MessageBox.h"

namespace {
constexpr int64_t kSettleMicros = 100000;
}  // namespace

int ErrorDialog_Show(const char* text, bool allowIgnore) {
    if (OS_CanShowMessageBoxes()) {
        for (int i = 0; i < 2; ++i) {
            OS_SleepMicros(kSettleMicros);
            Runner_ProcessMessages();
        }
    }
    return OS_ErrorDialog_Show(text, allowIgnore);
}
