#include "core/Object_Services.h"

namespace {
int32_t NoSlot(const char*) { return -1; }
const char* UnknownName(int32_t) { return "<unknown variable>"; }
double DefaultEpsilon() { return 1e-10; }

ObjectServices g_services = ObjectServices_Defaults();
}  // namespace

ObjectServices ObjectServices_Defaults() {
    // Positional: the order must match the struct's fields, and the compiler won't notice two
    // swapped members of the same signature.
    return ObjectServices{NoSlot, NoSlot, UnknownName, NoSlot, DefaultEpsilon};
}

void ObjectServices_Install(const ObjectServices& services) {
    // A member left null keeps its default, so no call through a null pointer is possible.
    const ObjectServices defaults = ObjectServices_Defaults();
    // Replaces the whole set, so a member left null falls back to its default, not to the function
    // installed earlier.
    g_services = services;
    if (!g_services.findGlobalSlot) g_services.findGlobalSlot = defaults.findGlobalSlot;
    if (!g_services.findInstanceSlot) g_services.findInstanceSlot = defaults.findInstanceSlot;
    if (!g_services.nameOfId) g_services.nameOfId = defaults.nameOfId;
    if (!g_services.findGlobalName) g_services.findGlobalName = defaults.findGlobalName;
    if (!g_services.compareEpsilon) g_services.compareEpsilon = defaults.compareEpsilon;
}

// The reference is to the live set, so a holder sees later installs and resets.
const ObjectServices& ObjectServices_Get() { return g_services; }

void ObjectServices_Reset() { g_services = ObjectServices_Defaults(); }
