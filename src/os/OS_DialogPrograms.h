// The argument vectors that put a dialog on screen through zenity or kdialog, and the answer read
// back from what they printed. A dialog may take several programs in turn (kdialog asks a login's
// name and password one after the other).
#pragma once
#include <string>
#include <vector>

#include "os/OS_Dialogs.h"

using OS_DialogSteps = std::vector<std::vector<std::string>>;

OS_DialogSteps OS_ZenitySteps(const OS_DialogRequest& request);
OS_DialogSteps OS_KDialogSteps(const OS_DialogRequest& request);

// The accepted answer made of each step's output (zenity's login form prints the name and the
// password on two lines; kdialog's two steps print one each).
OS_DialogAnswer OS_AnswerFromOutputs(const OS_DialogRequest& request, const std::vector<std::string>& outputs);
