// Registration of the Base64 and digest builtins of the platform family.
#pragma once

void Function_Digest_Init();
