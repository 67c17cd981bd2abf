// The drag-and-drop actions' own state: the action particle system with its sixteen particle-type
// slots and sixteen emitter slots, and whether the actions asked for the system cursor.
//
// Action type and emitter numbers index the slots directly; numbers outside 0-15 do nothing. A
// slot holds a particle type or emitter index, or -1 until something is made for it.
#pragma once
#include <cstdint>

constexpr int32_t ACTION_PARTICLE_SLOTS = 16;

struct ActionState {
    int32_t system = -1;
    int32_t types[ACTION_PARTICLE_SLOTS];
    int32_t emitters[ACTION_PARTICLE_SLOTS];
    bool cursorShown = true;
};

const ActionState& Action_State();
// No system, every slot empty, the cursor shown: what each registration of the family starts from.
void Action_ResetState();

void Action_SetCursorShown(bool shown);

// ---- the action particle system ----
// Made (and reset) when needed, given the depth, every slot emptied.
void Action_ParticleSystemCreate(float depth);
// Destroys the system; the slots keep their numbers.
void Action_ParticleSystemDestroy();
void Action_ParticleSystemClear();

// ---- particle types, by action type number ----
void Action_ParticleTypeOld(int32_t type, int32_t shape, float sizeMin, float sizeMax, int32_t colour1,
                            int32_t colour2);
void Action_ParticleTypeCreate(int32_t type, int32_t shape, int32_t sprite, float sizeMin, float sizeMax,
                               float sizeIncrement);
// kind non-zero: the colour changes from the first to the second; 0: a random mix of the two.
void Action_ParticleTypeColour(int32_t type, int32_t kind, int32_t colour1, int32_t colour2, float alpha1,
                               float alpha2);
void Action_ParticleTypeLife(int32_t type, int32_t min, int32_t max);
void Action_ParticleTypeSpeed(int32_t type, float speedMin, float speedMax, float directionMin, float directionMax,
                              float friction);
void Action_ParticleTypeGravity(int32_t type, float amount, float direction);
// The step and death types are action type numbers too.
void Action_ParticleTypeSecondary(int32_t type, int32_t stepType, int32_t stepNumber, int32_t deathType,
                                  int32_t deathNumber);

// ---- emitters, by action emitter number ----
void Action_EmitterCreate(int32_t emitter, int32_t shape, float xmin, float xmax, float ymin, float ymax);
void Action_EmitterDestroy(int32_t emitter);
// Reports "The particle emitter must first be created." for an empty slot.
void Action_EmitterBurst(int32_t emitter, int32_t type, int32_t number);
void Action_EmitterStream(int32_t emitter, int32_t type, int32_t number);
