// The particle builtins: types, systems, particles, emitters and effects. Each reads its
// arguments and calls one operation of the particle module or the effects.
#include "assets/Effect_Main.h"
#include "assets/Particle_Main.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"

namespace {

using Args = ScriptValue*;

// Short forms of the argument readers, so that a routine below stays a single call. `i` is the
// zero-based place in the script call: I(a, 0) is the first argument. No count is available here
// to check `i` against.
int32_t I(Args a, int32_t i) { return Arg_GetInt32(a, i); }
float F(Args a, int32_t i) { return Arg_GetFloat(a, i); }
bool B(Args a, int32_t i) { return Arg_GetBool(a, i); }
// Answers leave this file as reals: ids and counts are converted to double, and the exists tests
// are turned into 1 or 0 before they get here.
void Real(ScriptValue& result, double value) { result = ScriptValue::FromReal(value); }

// Gives a routine the signature the registration rows expect. Both instances and the argument
// count are left unnamed, so a body cannot use them: it relies on its row in kParticleBuiltins for
// how many arguments it may read. Routines that do not call Real leave `result` as the caller
// prepared it.
#define PARTICLE_ROUTINE(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t, Args a)

// ---- types ----
PARTICLE_ROUTINE(F_PartTypeCreate) { Real(result, Particle_TypeCreate()); }
// The id goes to the particle module unchecked, as in the other routines here; what happens with
// an unknown id is decided there, not in this file.
PARTICLE_ROUTINE(F_PartTypeDestroy) { ParticleType_Destroy(I(a, 0)); }
PARTICLE_ROUTINE(F_PartTypeExists) { Real(result, ParticleType_Exists(I(a, 0)) ? 1 : 0); }
PARTICLE_ROUTINE(F_PartTypeClear) { ParticleType_Reset(I(a, 0)); }
PARTICLE_ROUTINE(F_PartTypeShape) { ParticleType_SetShape(I(a, 0), I(a, 1)); }
// The sprite index is an integer, the last three arguments are flags read through B, not numbers.
PARTICLE_ROUTINE(F_PartTypeSprite) { ParticleType_SetSprite(I(a, 0), I(a, 1), B(a, 2), B(a, 3), B(a, 4)); }
PARTICLE_ROUTINE(F_PartTypeSize) { ParticleType_SetSize(I(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4)); }
PARTICLE_ROUTINE(F_PartTypeScale) { ParticleType_SetScale(I(a, 0), F(a, 1), F(a, 2)); }
// Life, step and death read integers throughout, while size, speed and direction read floats after
// the id. Keep the reader that matches the module's parameter when changing one of these.
PARTICLE_ROUTINE(F_PartTypeLife) { ParticleType_SetLife(I(a, 0), I(a, 1), I(a, 2)); }
PARTICLE_ROUTINE(F_PartTypeStep) { ParticleType_SetStep(I(a, 0), I(a, 1), I(a, 2)); }
PARTICLE_ROUTINE(F_PartTypeDeath) { ParticleType_SetDeath(I(a, 0), I(a, 1), I(a, 2)); }
PARTICLE_ROUTINE(F_PartTypeSpeed) { ParticleType_SetSpeed(I(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4)); }
PARTICLE_ROUTINE(F_PartTypeDirection) { ParticleType_SetDirection(I(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4)); }
// The same four floats as speed and direction, followed by a flag at index 5, which is why this
// row registers six arguments and theirs five.
PARTICLE_ROUTINE(F_PartTypeOrientation) {
    ParticleType_SetOrientation(I(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), B(a, 5));
}
PARTICLE_ROUTINE(F_PartTypeGravity) { ParticleType_SetGravity(I(a, 0), F(a, 1), F(a, 2)); }
PARTICLE_ROUTINE(F_PartTypeColourMix) { ParticleType_SetColourMix(I(a, 0), I(a, 1), I(a, 2)); }
// The id and six integer components, read in script order from index 1 to 6; the HSV routine has
// the same layout, so only the operation called tells the two apart.
PARTICLE_ROUTINE(F_PartTypeColourRGB) {
    ParticleType_SetColourRGB(I(a, 0), I(a, 1), I(a, 2), I(a, 3), I(a, 4), I(a, 5), I(a, 6));
}
PARTICLE_ROUTINE(F_PartTypeColourHSV) {
    ParticleType_SetColourHSV(I(a, 0), I(a, 1), I(a, 2), I(a, 3), I(a, 4), I(a, 5), I(a, 6));
}
// The digit in the name is the number of colours after the id: one, two or three, giving rows of
// 2, 3 and 4 arguments. The alpha routines follow the same pattern with floats.
PARTICLE_ROUTINE(F_PartTypeColour1) { ParticleType_SetColour1(I(a, 0), I(a, 1)); }
PARTICLE_ROUTINE(F_PartTypeColour2) { ParticleType_SetColour2(I(a, 0), I(a, 1), I(a, 2)); }
PARTICLE_ROUTINE(F_PartTypeColour3) { ParticleType_SetColour3(I(a, 0), I(a, 1), I(a, 2), I(a, 3)); }
PARTICLE_ROUTINE(F_PartTypeAlpha1) { ParticleType_SetAlpha1(I(a, 0), F(a, 1)); }
PARTICLE_ROUTINE(F_PartTypeAlpha2) { ParticleType_SetAlpha2(I(a, 0), F(a, 1), F(a, 2)); }
PARTICLE_ROUTINE(F_PartTypeAlpha3) { ParticleType_SetAlpha3(I(a, 0), F(a, 1), F(a, 2), F(a, 3)); }
PARTICLE_ROUTINE(F_PartTypeBlend) { ParticleType_SetBlend(I(a, 0), B(a, 1)); }

// ---- systems and particles ----
PARTICLE_ROUTINE(F_PartSystemCreate) { Real(result, Particle_SystemCreate()); }
PARTICLE_ROUTINE(F_PartSystemDestroy) { ParticleSystem_Destroy(I(a, 0)); }
PARTICLE_ROUTINE(F_PartSystemExists) { Real(result, ParticleSystem_Exists(I(a, 0)) ? 1 : 0); }
// Resets the system through the module, a different operation from part_particles_clear below,
// which calls ParticleSystem_ClearParticles.
PARTICLE_ROUTINE(F_PartSystemClear) { ParticleSystem_Reset(I(a, 0)); }
PARTICLE_ROUTINE(F_PartSystemDrawOrder) { ParticleSystem_SetDrawOrder(I(a, 0), B(a, 1)); }
PARTICLE_ROUTINE(F_PartSystemDepth) { ParticleSystem_SetDepth(I(a, 0), F(a, 1)); }
PARTICLE_ROUTINE(F_PartSystemPosition) { ParticleSystem_SetPosition(I(a, 0), F(a, 1), F(a, 2)); }
PARTICLE_ROUTINE(F_PartSystemAutomaticUpdate) { ParticleSystem_SetAutoUpdate(I(a, 0), B(a, 1)); }
PARTICLE_ROUTINE(F_PartSystemAutomaticDraw) { ParticleSystem_SetAutoDraw(I(a, 0), B(a, 1)); }
// Updating and drawing happen at once, inside the script's call. A script that turns off the
// automatic update or draw with the two routines above drives the system through these.
PARTICLE_ROUTINE(F_PartSystemUpdate) { ParticleSystem_Update(I(a, 0)); }
PARTICLE_ROUTINE(F_PartSystemDrawit) { ParticleSystem_Render(I(a, 0)); }
PARTICLE_ROUTINE(F_PartParticlesCreate) { Particle_CreateParticles(I(a, 0), F(a, 1), F(a, 2), I(a, 3), I(a, 4)); }
// Takes one more integer than F_PartParticlesCreate. The arguments are forwarded in script order,
// so the extra one must keep its place in both the call and the module's parameter list.
PARTICLE_ROUTINE(F_PartParticlesCreateColour) {
    Particle_CreateParticlesColour(I(a, 0), F(a, 1), F(a, 2), I(a, 3), I(a, 4), I(a, 5));
}
PARTICLE_ROUTINE(F_PartParticlesClear) { ParticleSystem_ClearParticles(I(a, 0)); }
PARTICLE_ROUTINE(F_PartParticlesCount) { Real(result, ParticleSystem_ParticleCount(I(a, 0))); }

// ---- emitters ----
PARTICLE_ROUTINE(F_PartEmitterCreate) { Real(result, ParticleEmitter_Create(I(a, 0))); }
// An emitter is addressed by two ids: the system in argument 0 and the emitter in argument 1.
// Swapping them still compiles, since both are plain integers.
PARTICLE_ROUTINE(F_PartEmitterDestroy) { ParticleEmitter_Destroy(I(a, 0), I(a, 1)); }
// Needs the system id only, as it names no single emitter.
PARTICLE_ROUTINE(F_PartEmitterDestroyAll) { ParticleEmitter_DestroyAll(I(a, 0)); }
PARTICLE_ROUTINE(F_PartEmitterExists) { Real(result, ParticleEmitter_Exists(I(a, 0), I(a, 1)) ? 1 : 0); }
PARTICLE_ROUTINE(F_PartEmitterClear) { ParticleEmitter_Clear(I(a, 0), I(a, 1)); }
// Four floats lie between the two ids and two closing integers, so the highest index read is 7 and
// the row must register 8 arguments.
PARTICLE_ROUTINE(F_PartEmitterRegion) {
    ParticleEmitter_SetRegion(I(a, 0), I(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), I(a, 6), I(a, 7));
}
PARTICLE_ROUTINE(F_PartEmitterBurst) { ParticleEmitter_Burst(I(a, 0), I(a, 1), I(a, 2), I(a, 3)); }
PARTICLE_ROUTINE(F_PartEmitterStream) { ParticleEmitter_SetStream(I(a, 0), I(a, 1), I(a, 2), I(a, 3)); }

// ---- effects ----
PARTICLE_ROUTINE(F_EffectCreateBelow) { Effect_Create(false, I(a, 0), F(a, 1), F(a, 2), I(a, 3), I(a, 4)); }
// Shares Effect_Create with the routine for below; the leading true or false is the whole
// difference between them.
PARTICLE_ROUTINE(F_EffectCreateAbove) { Effect_Create(true, I(a, 0), F(a, 1), F(a, 2), I(a, 3), I(a, 4)); }
PARTICLE_ROUTINE(F_EffectClear) { Effect_Clear(); }

#undef PARTICLE_ROUTINE

// Each row holds the script name, the routine and the argument count. The count has to be at least
// the highest index the routine reads plus one: F_PartTypeColourRGB reads up to index 6 and so has
// 7. American and British spellings are separate rows on one routine, and the names without a
// digit, such as part_type_color and part_type_alpha, lead to the three-value forms.
constexpr BuiltinRegistration kParticleBuiltins[] = {
    {"part_type_create", F_PartTypeCreate, 0, 1},
    {"part_type_destroy", F_PartTypeDestroy, 1, 1},
    {"part_type_exists", F_PartTypeExists, 1, 1},
    {"part_type_clear", F_PartTypeClear, 1, 1},
    {"part_type_shape", F_PartTypeShape, 2, 1},
    {"part_type_sprite", F_PartTypeSprite, 5, 1},
    {"part_type_size", F_PartTypeSize, 5, 1},
    {"part_type_scale", F_PartTypeScale, 3, 1},
    {"part_type_life", F_PartTypeLife, 3, 1},
    {"part_type_step", F_PartTypeStep, 3, 1},
    {"part_type_death", F_PartTypeDeath, 3, 1},
    {"part_type_speed", F_PartTypeSpeed, 5, 1},
    {"part_type_direction", F_PartTypeDirection, 5, 1},
    {"part_type_orientation", F_PartTypeOrientation, 6, 1},
    {"part_type_gravity", F_PartTypeGravity, 3, 1},
    {"part_type_color_mix", F_PartTypeColourMix, 3, 1},
    {"part_type_colour_mix", F_PartTypeColourMix, 3, 1},
    {"part_type_color_rgb", F_PartTypeColourRGB, 7, 1},
    {"part_type_colour_rgb", F_PartTypeColourRGB, 7, 1},
    {"part_type_color_hsv", F_PartTypeColourHSV, 7, 1},
    {"part_type_colour_hsv", F_PartTypeColourHSV, 7, 1},
    {"part_type_color1", F_PartTypeColour1, 2, 1},
    {"part_type_colour1", F_PartTypeColour1, 2, 1},
    {"part_type_color2", F_PartTypeColour2, 3, 1},
    {"part_type_colour2", F_PartTypeColour2, 3, 1},
    {"part_type_color3", F_PartTypeColour3, 4, 1},
    {"part_type_color", F_PartTypeColour3, 4, 1},
    {"part_type_colour3", F_PartTypeColour3, 4, 1},
    {"part_type_colour", F_PartTypeColour3, 4, 1},
    {"part_type_alpha1", F_PartTypeAlpha1, 2, 1},
    {"part_type_alpha2", F_PartTypeAlpha2, 3, 1},
    {"part_type_alpha3", F_PartTypeAlpha3, 4, 1},
    {"part_type_alpha", F_PartTypeAlpha3, 4, 1},
    {"part_type_blend", F_PartTypeBlend, 2, 1},
    {"part_system_create", F_PartSystemCreate, 0, 1},
    {"part_system_destroy", F_PartSystemDestroy, 1, 1},
    {"part_system_exists", F_PartSystemExists, 1, 1},
    {"part_system_clear", F_PartSystemClear, 1, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2, 1},
    {"part_system_depth", F_PartSystemDepth, 2, 1},
    {"part_system_position", F_PartSystemPosition, 3, 1},
    {"part_system_automatic_update", F_PartSystemAutomaticUpdate, 2, 1},
    {"part_system_automatic_draw", F_PartSystemAutomaticDraw, 2, 1},
    {"part_system_update", F_PartSystemUpdate, 1, 1},
    {"part_system_drawit", F_PartSystemDrawit, 1, 1},
    {"part_particles_create", F_PartParticlesCreate, 5, 1},
    {"part_particles_create_color", F_PartParticlesCreateColour, 6, 1},
    {"part_particles_create_colour", F_PartParticlesCreateColour, 6, 1},
    {"part_particles_clear", F_PartParticlesClear, 1, 1},
    {"part_particles_count", F_PartParticlesCount, 1, 1},
    {"part_emitter_create", F_PartEmitterCreate, 1, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2, 1},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1, 1},
    {"part_emitter_exists", F_PartEmitterExists, 2, 1},
    {"part_emitter_clear", F_PartEmitterClear, 2, 1},
    {"part_emitter_region", F_PartEmitterRegion, 8, 1},
    {"part_emitter_burst", F_PartEmitterBurst, 4, 1},
    {"part_emitter_stream", F_PartEmitterStream, 4, 1},
    {"effect_create_below", F_EffectCreateBelow, 5, 1},
    {"effect_create_above", F_EffectCreateAbove, 5, 1},
    {"effect_clear", F_EffectClear, 0, 1},
};
// Stops the build when a row is lost or added by accident: 34 type rows, 16 for systems and
// particles, 8 for emitters and 3 for effects make 61. Change the number together with the table.
static_assert(std::size(kParticleBuiltins) == 61);

}  // namespace

// Hands over the whole table in one call. The table has static storage, so its rows outlive the
// call.
void Particle_RegisterBuiltins() { Code_Function_AddAll(kParticleBuiltins); }
