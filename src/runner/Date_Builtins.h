// Registration of the date and time builtins (date_*), for start-up's builtin pass.
#pragma once

// Appends every date builtin to the builtin registry, all with flag 0.
void Function_Date_Init();
