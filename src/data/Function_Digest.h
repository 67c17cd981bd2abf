// Registration of the Base64, digest and network-state builtins of the platform family, then
// load_csv, whose own family is not built yet.
#pragma once

void Function_Digest_Init();
