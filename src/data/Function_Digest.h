// Registration of the Base64, digest and network-state builtins of the platform family.
#pragma once

void Function_Digest_Init();
