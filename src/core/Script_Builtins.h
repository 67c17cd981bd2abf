// The script builtins: script_exists, script_get_name (and script_name), script_get_text and
// script_execute. The resource family registers them with the rest of its builtins.
#pragma once

void Script_RegisterBuiltins();
