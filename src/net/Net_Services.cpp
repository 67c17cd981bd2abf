// STAND-IN for the built-in images; see the header.
#include "net/Net_Services.h"

void BuiltinImages_Register() {}
