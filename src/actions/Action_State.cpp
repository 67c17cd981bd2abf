/*
 * Maps the small type and emitter numbers used by actions to the ids of real particle objects, all
 * kept in one shared g_state. The particle system and the types are made when an action first
 * needs them, whereas an emitter must be created by its own action before it can burst or stream.
 * An id of -1 marks an empty slot or an absent system. Type settings go through WithType, which
 * finds or makes the type and then applies the change. Numbers outside the slots are ignored by
 * the type and emitter actions.
 */
#include "actions/Action_State.h"

#include <algorithm>

#include "assets/Asset_Services.h"
#include "core/Error_Runtime.h"

namespace {

ActionState g_state;

bool InSlots(int32_t n) { return n >= 0 && n < ACTION_PARTICLE_SLOTS; }

void EmptySlots() {
    std::fill(std::begin(g_state.types), std::end(g_state.types), -1);
    std::fill(std::begin(g_state.emitters), std::end(g_state.emitters), -1);
}

int32_t EnsureSystem() {
    // Any negative id means there is no system yet; later calls return the same one.
    if (g_state.system < 0) g_state.system = Particle_SystemCreate();
    return g_state.system;
}

// The particle type behind an action type number, made when its slot is empty.
int32_t EnsureType(int32_t n) {
    // Setting up a type therefore also brings the system into being. The slot number is not
    // checked here, so callers must test it with InSlots first, as WithType does.
    EnsureSystem();
    if (g_state.types[n] == -1) g_state.types[n] = Particle_TypeCreate();
    return g_state.types[n];
}

// Looks up without creating: an empty slot and a number out of range both give -1.
int32_t TypeOf(int32_t n) { return InSlots(n) ? g_state.types[n] : -1; }

// Runs `apply` on the particle type of a valid action type number.
template <typename Apply>
void WithType(int32_t n, Apply&& apply) {
    // The callable runs before this returns, so the lambdas below may capture their arguments by
    // reference.
    if (InSlots(n)) apply(EnsureType(n));
}

// The emitter of a valid action emitter number, after the system exists; -1 for an empty slot,
// reported.
int32_t CreatedEmitter(int32_t n) {
    // The slot number must already have passed InSlots. Creating the system first means callers
    // can read g_state.system once this has returned.
    EnsureSystem();
    const int32_t emitter = g_state.emitters[n];
    if (emitter == -1) Error_ReportRuntime("The particle emitter must first be created.", false);
    return emitter;
}

}  // namespace

// Refers to the live state, so a reader that keeps the reference sees later changes.
const ActionState& Action_State() { return g_state; }

void Action_ResetState() {
    g_state = ActionState{};
    // The slots need -1 to count as empty, so they are filled explicitly after the defaults are
    // assigned.
    EmptySlots();
}

void Action_SetCursorShown(bool shown) { g_state.cursorShown = shown; }

void Action_ParticleSystemCreate(float depth) {
    // An existing system is kept and reset instead of being replaced, so its id stays the same.
    // Emptying the slots afterwards makes later actions create new types and emitters.
    const int32_t system = EnsureSystem();
    ParticleSystem_Reset(system);
    ParticleSystem_SetDepth(system, depth);
    EmptySlots();
}

void Action_ParticleSystemDestroy() {
    if (g_state.system >= 0) ParticleSystem_Destroy(g_state.system);
    // With the id back at -1, a second destroy does nothing and the next action that needs a
    // system makes a new one.
    g_state.system = -1;
}

void Action_ParticleSystemClear() {
    if (g_state.system >= 0) ParticleSystem_ClearParticles(g_state.system);
}

void Action_ParticleTypeOld(int32_t type, int32_t shape, float sizeMin, float sizeMax, int32_t colour1,
                            int32_t colour2) {
    WithType(type, [&](int32_t t) {
        ParticleType_SetShape(t, shape);
        ParticleType_SetSize(t, sizeMin, sizeMax, 0, 0);
        ParticleType_SetColour2(t, colour1, colour2);
    });
}

void Action_ParticleTypeCreate(int32_t type, int32_t shape, int32_t sprite, float sizeMin, float sizeMax,
                               float sizeIncrement) {
    WithType(type, [&](int32_t t) {
        ParticleType_SetShape(t, shape);
        ParticleType_SetSprite(t, sprite, true, false, false);
        ParticleType_SetSize(t, sizeMin, sizeMax, sizeIncrement, 0);
    });
}

void Action_ParticleTypeColour(int32_t type, int32_t kind, int32_t colour1, int32_t colour2, float alpha1,
                               float alpha2) {
    WithType(type, [&](int32_t t) {
        // Only the way the two colours are used depends on the kind; both alphas are set in either
        // case.
        if (kind != 0)
            ParticleType_SetColour2(t, colour1, colour2);
        else
            ParticleType_SetColourMix(t, colour1, colour2);
        ParticleType_SetAlpha2(t, alpha1, alpha2);
    });
}

void Action_ParticleTypeLife(int32_t type, int32_t min, int32_t max) {
    WithType(type, [&](int32_t t) { ParticleType_SetLife(t, min, max); });
}

void Action_ParticleTypeSpeed(int32_t type, float speedMin, float speedMax, float directionMin, float directionMax,
                              float friction) {
    WithType(type, [&](int32_t t) {
        // Friction is passed as a negative change of speed: 0.1 goes in as -0.1, so the particles
        // slow down.
        ParticleType_SetSpeed(t, speedMin, speedMax, -friction, 0);
        ParticleType_SetDirection(t, directionMin, directionMax, 0, 0);
    });
}

void Action_ParticleTypeGravity(int32_t type, float amount, float direction) {
    WithType(type, [&](int32_t t) { ParticleType_SetGravity(t, amount, direction); });
}

void Action_ParticleTypeSecondary(int32_t type, int32_t stepType, int32_t stepNumber, int32_t deathType,
                                  int32_t deathNumber) {
    WithType(type, [&](int32_t t) {
        // The secondary types are looked up now and not created. A number whose type is set up
        // only later passes -1, and this setting does not follow when that slot is filled. A type
        // may name itself, since WithType has already made it.
        ParticleType_SetStep(t, stepNumber, TypeOf(stepType));
        ParticleType_SetDeath(t, deathNumber, TypeOf(deathType));
    });
}

void Action_EmitterCreate(int32_t emitter, int32_t shape, float xmin, float xmax, float ymin, float ymax) {
    if (!InSlots(emitter)) return;
    const int32_t system = EnsureSystem();
    // Repeating the action for a filled slot keeps the emitter and only sets its region and shape
    // again.
    if (g_state.emitters[emitter] == -1) g_state.emitters[emitter] = ParticleEmitter_Create(system);
    ParticleEmitter_SetRegion(system, g_state.emitters[emitter], xmin, xmax, ymin, ymax, shape, 0);
}

void Action_EmitterDestroy(int32_t emitter) {
    if (InSlots(emitter) && g_state.emitters[emitter] != -1)
        ParticleEmitter_Destroy(g_state.system, g_state.emitters[emitter]);
}

void Action_EmitterBurst(int32_t emitter, int32_t type, int32_t number) {
    if (!InSlots(emitter)) return;
    const int32_t e = CreatedEmitter(emitter);
    // An empty emitter slot has already been reported by CreatedEmitter, so it is just skipped
    // here. The type is not created on demand: an unused type number reaches the burst as -1.
    if (e != -1) ParticleEmitter_Burst(g_state.system, e, TypeOf(type), number);
}

void Action_EmitterStream(int32_t emitter, int32_t type, int32_t number) {
    if (!InSlots(emitter)) return;
    const int32_t e = CreatedEmitter(emitter);
    // Follows the same path as the burst, but sets the emitter's stream instead of emitting a
    // single batch.
    if (e != -1) ParticleEmitter_SetStream(g_state.system, e, TypeOf(type), number);
}
