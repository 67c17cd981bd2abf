// What the object base and the property tables need from modules that sit above them: the
// variable name tables and the comparison epsilon of the math builtins. Each owner installs its
// functions at start-up; the defaults (no names known, epsilon 1e-10) serve until then and in
// tests.
#pragma once
#include <cstdint>

struct ObjectServices {
    // Slot of a global or an instance variable of that name, or -1 (empty table entries skipped).
    int32_t (*findGlobalSlot)(const char* name);
    int32_t (*findInstanceSlot)(const char* name);
    // Name under which a user variable id is saved, and the id a saved name loads back as
    // (100000 + position in the name table, or -1).
    const char* (*nameOfId)(int32_t id);
    int32_t (*findGlobalName)(const char* name);
    // Tolerance within which reals compare equal as property keys.
    double (*compareEpsilon)();
};

ObjectServices ObjectServices_Defaults();
// Installs a set; members left null keep their defaults.
void ObjectServices_Install(const ObjectServices& services);
const ObjectServices& ObjectServices_Get();
void ObjectServices_Reset();  // back to the defaults
