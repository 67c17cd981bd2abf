// STAND-IN for the Steam layer; see the header.
#include "platform/Steam_Services.h"

void InitSteamFunctions() {}
void Steam_Update() {}
void Steam_Shutdown() {}
