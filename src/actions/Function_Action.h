// The "Action.." builtin family: the run-time form of the editor's drag-and-drop actions.
#pragma once

// Registers the family's names in their fixed order and starts the actions' state afresh.
void Action_RegisterBuiltins();

// The runner's saving and loading, which the save and load actions ask for. Start-up installs
// them; until then those actions do nothing.
struct ActionGameServices {
    void (*saveToFile)(const char* name) = nullptr;
    void (*queueLoadFromFile)(const char* name) = nullptr;
};
void Action_InstallGameServices(const ActionGameServices& services);
