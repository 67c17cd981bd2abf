// The load_csv builtin. It belongs to the file family's table; that family is not built yet, so
// the platform family's registration calls this after its own names (Function_Digest_Init).
#pragma once

void Function_Csv_Init();
