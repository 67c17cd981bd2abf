// Deactivating and activating instances. The flag changes at once, so queries skip a deactivated
// instance straight away; the room moves it between its active and deactivated lists after the
// frame stage. Each command first gathers its candidates from both lists, so the changes it makes
// cannot disturb its own walk.
#pragma once
#include <cstdint>

class CInstance;

// A rectangle of the room, edges included: [left, left + width] x [top, top + height].
struct ActivationRegion {
    float left, top, width, height;
};

// `notme`: the caller stays active.
void Instance_DeactivateAll(CInstance* self, bool notme);
// Target as for the other instance commands; self and other are deactivated without a test.
void Instance_DeactivateObject(CInstance* self, CInstance* other, int32_t target);
// Deactivates the instances outside the region, or inside it when `inside`.
void Instance_DeactivateRegion(CInstance* self, const ActivationRegion& region, bool inside, bool notme);
void Instance_ActivateAll();
void Instance_ActivateObject(CInstance* self, CInstance* other, int32_t target);
void Instance_ActivateRegion(const ActivationRegion& region, bool inside);
