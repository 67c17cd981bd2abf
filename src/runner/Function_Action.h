// The "Action.." builtin family: the run-time form of the editor's drag-and-drop actions.
#pragma once

// Registers the family's names in their fixed order and starts the actions' state afresh.
void Action_RegisterBuiltins();
