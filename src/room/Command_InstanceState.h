// The instance commands' state, kept in one place so that one reset empties it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "instance/Instance_Core.h"

struct CommandInstanceState {
    // The candidates an activation or deactivation command gathers before it changes any flag.
    std::vector<CInstance*> gathered;
    // The text of the last Command_ErrorText.
    std::string errorText;
};

CommandInstanceState& Command_InstanceState();

// Neither destroyed nor deactivated: the instances the commands count and find.
inline bool Command_IsLive(const CInstance* instance) { return !instance->marked && !instance->deactivated; }
// Whether the instance's object is `object` or one below it.
bool Command_IsOfObject(const CInstance* instance, int32_t object);
