// The background and sprite element builtins. Elements are found by id in the target room; one
// that is missing or of another kind leaves the default answer without a message.
#include "room/Function_LayerElement.h"

#include "core/Code_Builtins.h"
#include "room/Layer_BuiltinArgs.h"
#include "room/Layer_BuiltinOps.h"
#include "room/Layer_Core.h"
#include "room/Layer_Room.h"

namespace {

using Args = ScriptValue*;
// Expands to a plain function header, so a template line may stand before it. The two instance
// parameters have no names: a body written with this macro works from its arguments alone and
// cannot reach the calling instance.
#define ELEMENT_ROUTINE(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args)

// ---- backgrounds ----

LayerBackgroundData* BackgroundData(const ScriptValue* args) {
    // A background's fields lie in a data block behind the element, not in the element itself.
    // Null therefore covers two cases for the setters and getters below: no such background
    // element, and an element whose data pointer is null.
    auto* element = LayerBuiltin_ElementArgOf<CLayerBackgroundElement>(args);
    return element ? element->data : nullptr;
}

// (layer): the search goes by kind alone, so the script passes no element name, unlike
// F_SpriteGetId.
ELEMENT_ROUTINE(F_BackgroundGetId) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1)) return;
    Result_SetReal(result, LayerBuiltin_LayerNamedElement(LayerBuiltin_LayerArg(args), LAYERELEMENT_BACKGROUND));
}

// One body serves both kinds. The kind is a template argument because a table row holds a bare
// function pointer, which has no place for extra data.
template <int32_t Kind>
ELEMENT_ROUTINE(F_ExistsOnLayer) {
    // The answer is set before the checks, so a wrong argument count or a missing layer leaves 0.
    Result_SetReal(result, 0);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    if (CLayer* layer = LayerBuiltin_LayerArg(args))
        Result_SetBool(result, LayerBuiltin_HasElementOfKind(layer, Arg_GetInt32(args, 1), Kind));
}

// (layer, sprite)
ELEMENT_ROUTINE(F_BackgroundCreate) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    // The creating routines find their layer with LayerBuiltin_CreatorLayer, not the
    // LayerBuiltin_LayerArg of the lookups. The element goes into the target room, the one the
    // layer builtins act on.
    if (CLayer* layer = LayerBuiltin_CreatorLayer(args))
        Result_SetReal(result, Layer_NewBackgroundElement(Layer_GetTargetRoom(), layer, Arg_GetInt32(args, 1)));
}

// Builds a setter at compile time: BackgroundData finds the struct, Member picks the field and
// Read converts the script value. Read has to suit the type of the field.
template <auto Member, auto Read>
constexpr BuiltinRoutine SetBackground = LayerBuiltin_SetField<BackgroundData, Member, Read>;
// Default is the answer when BackgroundData gives null. Answer can be replaced for a field that
// needs another conversion, as the blend row does.
template <auto Member, int Default, auto Answer = kLayerAnswer>
constexpr BuiltinRoutine GetBackground = LayerBuiltin_GetField<BackgroundData, Member, Default, Answer>;

// ---- sprites ----

CLayerSpriteElement* SpriteArg(const ScriptValue* args) {
    // Sprite fields are members of the element itself, so the element pointer serves directly
    // where backgrounds need their data block.
    return LayerBuiltin_ElementArgOf<CLayerSpriteElement>(args);
}

// (layer, element name)
ELEMENT_ROUTINE(F_SpriteGetId) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    CLayer* layer = LayerBuiltin_LayerArg(args);
    if (!layer) return;
    // The lookup by name takes no kind, so the kind is tested afterwards: a name that leads to a
    // background leaves -1.
    const CLayerElement* element = Layer_FindElementByName(layer, Arg_GetString(args, 1));
    if (element && element->kind == LAYERELEMENT_SPRITE) Result_SetReal(result, element->id);
}

// (layer, x, y, sprite)
ELEMENT_ROUTINE(F_SpriteCreate) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 4)) return;
    CLayer* layer = LayerBuiltin_CreatorLayer(args);
    if (!layer) return;
    const int32_t id = Layer_NewSpriteElement(Layer_GetTargetRoom(), layer, Arg_GetFloat(args, 1),
                                              Arg_GetFloat(args, 2), Arg_GetInt32(args, 3));
    Result_SetReal(result, id);
}

// Works as SetBackground does, with SpriteArg as the lookup.
template <auto Member, auto Read>
constexpr BuiltinRoutine SetSprite = LayerBuiltin_SetField<SpriteArg, Member, Read>;
// Has no Answer parameter, so layer_sprite_get_blend uses the default conversion while
// layer_background_get_blend names LayerAnswer_Signed.
template <auto Member, int Default>
constexpr BuiltinRoutine GetSprite = LayerBuiltin_GetField<SpriteArg, Member, Default>;

using Data = LayerBackgroundData;
using Sprite = CLayerSpriteElement;

// Each row's first number equals the argument count its routine expects, so change both together.
// The number inside a getter is its answer for a missing element and differs by field: 1 for a
// scale, 0 for alpha, -1 for a sprite or an image index. Both destroy rows share one routine and
// pass it no kind.
const BuiltinRegistration kElementBuiltins[] = {
    {"layer_background_get_id", F_BackgroundGetId, 1, 1},
    {"layer_background_exists", F_ExistsOnLayer<LAYERELEMENT_BACKGROUND>, 2, 1},
    {"layer_background_create", F_BackgroundCreate, 2, 1},
    {"layer_background_destroy", LayerBuiltin_DestroyElement, 1, 1},
    {"layer_background_visible", SetBackground<&Data::visible, LayerRead_Bool>, 2, 1},
    {"layer_background_get_visible", GetBackground<&Data::visible, 1>, 1, 1},
    {"layer_background_change", SetBackground<&Data::sprite, LayerRead_Int>, 2, 1},
    {"layer_background_get_sprite", GetBackground<&Data::sprite, -1>, 1, 1},
    {"layer_background_htiled", SetBackground<&Data::htiled, LayerRead_Bool>, 2, 1},
    {"layer_background_get_htiled", GetBackground<&Data::htiled, 0>, 1, 1},
    {"layer_background_vtiled", SetBackground<&Data::vtiled, LayerRead_Bool>, 2, 1},
    {"layer_background_get_vtiled", GetBackground<&Data::vtiled, 0>, 1, 1},
    {"layer_background_xscale", SetBackground<&Data::xscale, LayerRead_Float>, 2, 1},
    {"layer_background_get_xscale", GetBackground<&Data::xscale, 1>, 1, 1},
    {"layer_background_yscale", SetBackground<&Data::yscale, LayerRead_Float>, 2, 1},
    {"layer_background_get_yscale", GetBackground<&Data::yscale, 1>, 1, 1},
    {"layer_background_blend", SetBackground<&Data::blend, LayerRead_IntBits>, 2, 1},
    {"layer_background_get_blend", GetBackground<&Data::blend, 0, LayerAnswer_Signed>, 1, 1},
    {"layer_background_alpha", SetBackground<&Data::alpha, LayerRead_Float>, 2, 1},
    {"layer_background_get_alpha", GetBackground<&Data::alpha, 0>, 1, 1},
    {"layer_background_index", SetBackground<&Data::imageIndex, LayerRead_Float>, 2, 1},
    {"layer_background_get_index", GetBackground<&Data::imageIndex, -1>, 1, 1},
    {"layer_background_speed", SetBackground<&Data::imageSpeed, LayerRead_Float>, 2, 1},
    {"layer_background_get_speed", GetBackground<&Data::imageSpeed, 0>, 1, 1},

    {"layer_sprite_get_id", F_SpriteGetId, 2, 1},
    {"layer_sprite_exists", F_ExistsOnLayer<LAYERELEMENT_SPRITE>, 2, 1},
    {"layer_sprite_create", F_SpriteCreate, 4, 1},
    {"layer_sprite_destroy", LayerBuiltin_DestroyElement, 1, 1},
    {"layer_sprite_change", SetSprite<&Sprite::sprite, LayerRead_Int>, 2, 1},
    {"layer_sprite_get_sprite", GetSprite<&Sprite::sprite, -1>, 1, 1},
    {"layer_sprite_index", SetSprite<&Sprite::imageIndex, LayerRead_Float>, 2, 1},
    {"layer_sprite_get_index", GetSprite<&Sprite::imageIndex, -1>, 1, 1},
    {"layer_sprite_speed", SetSprite<&Sprite::imageSpeed, LayerRead_Float>, 2, 1},
    {"layer_sprite_get_speed", GetSprite<&Sprite::imageSpeed, 0>, 1, 1},
    {"layer_sprite_xscale", SetSprite<&Sprite::xscale, LayerRead_Float>, 2, 1},
    {"layer_sprite_get_xscale", GetSprite<&Sprite::xscale, 1>, 1, 1},
    {"layer_sprite_yscale", SetSprite<&Sprite::yscale, LayerRead_Float>, 2, 1},
    {"layer_sprite_get_yscale", GetSprite<&Sprite::yscale, 1>, 1, 1},
    {"layer_sprite_angle", SetSprite<&Sprite::angle, LayerRead_Float>, 2, 1},
    {"layer_sprite_get_angle", GetSprite<&Sprite::angle, 0>, 1, 1},
    {"layer_sprite_blend", SetSprite<&Sprite::blend, LayerRead_IntBits>, 2, 1},
    {"layer_sprite_get_blend", GetSprite<&Sprite::blend, 0>, 1, 1},
    {"layer_sprite_alpha", SetSprite<&Sprite::alpha, LayerRead_Float>, 2, 1},
    {"layer_sprite_get_alpha", GetSprite<&Sprite::alpha, 0>, 1, 1},
    {"layer_sprite_x", SetSprite<&Sprite::x, LayerRead_Float>, 2, 1},
    {"layer_sprite_get_x", GetSprite<&Sprite::x, 0>, 1, 1},
    {"layer_sprite_y", SetSprite<&Sprite::y, LayerRead_Float>, 2, 1},
    {"layer_sprite_get_y", GetSprite<&Sprite::y, 0>, 1, 1},
};

}  // namespace

// The table is local to this file, so this call is the one way its rows reach the builtin list.
void Layer_RegisterElementBuiltins() { Code_Function_AddAll(kElementBuiltins); }
