// The event builtins, the first names of the "Misc.." family.
#pragma once

// event_inherited, event_perform, event_user, event_perform_object.
void Event_RegisterFunctions();
