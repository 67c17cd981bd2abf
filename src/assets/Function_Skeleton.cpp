// The skeleton builtins: the calling instance's skeleton state (its animation tracks, skin,
// attachments and bones), drawing a skeleton sprite, and listing a sprite's animations, skins and
// slots. They read and check arguments; the work is the skeleton state's (Skeleton_Instance.h).
#include "assets/Function_Skeleton.h"

#include <string>

#include "assets/Function_DrawArgs.h"
#include "assets/Skeleton_Instance.h"
#include "assets/Skeleton_Sprite.h"
#include "assets/Sprite_Table.h"
#include "core/Error_Runtime.h"
#include "data/DS_List.h"
#include "data/DS_Pool.h"

namespace {

// Instance builtins answer this without a skeleton state, unless their row says otherwise.
constexpr double kNoState = -1;

CSkeletonInstance* StateOf(CInstance* self) {
    const auto skeleton = Skeleton_Hooks().instanceSkeleton;
    return self && skeleton ? skeleton(self) : nullptr;
}

// Runs `work` on the caller's state and answers `done`; answers kNoState without one.
template <typename Work>
void WithState(ScriptValue& result, CInstance* self, double done, Work work) {
    CSkeletonInstance* state = StateOf(self);
    Draw_SetReal(result, state ? done : kNoState);
    if (state) work(*state);
}

// A text answer: empty without a state.
template <typename Read>
void TextOf(ScriptValue& result, CInstance* self, Read read) {
    CSkeletonInstance* state = StateOf(self);
    result.SetString(state ? read(*state).c_str() : "");
}

// A bone builtin: 1 when the bone and map exist, else 0.
template <typename Work>
void BoneCall(ScriptValue& result, CInstance* self, Work work) {
    CSkeletonInstance* state = StateOf(self);
    Draw_SetReal(result, state ? (work(*state) ? 1 : 0) : kNoState);
}

// An empty name means none: the first animation, or the default skin.
const char* NameOrNone(const char* name) { return name && *name ? name : nullptr; }

CSkeletonSprite* SkeletonOf(const DrawArgs& a) { return Skeleton_SpriteOf(Sprite_Get(a.I(0))); }

// The sprite's skeleton and the list to fill, after the reports of a missing one.
template <typename Fill>
void ListInto(const DrawArgs& a, const char* routine, Fill fill) {
    const CSkeletonSprite* skeleton = SkeletonOf(a);
    if (!skeleton) return Error_ReportRuntime((std::string(routine) + ": Sprite is not a Skeleton").c_str(), false);
    CDS_List* list = g_DS.lists.Get(a.I(1));
    if (!list) return Error_ReportRuntime(DS_MISSING, false);
    fill(*skeleton, *list);
}

}  // namespace

DRAW_ROUTINE(F_SkeletonAnimationSet) {
    CSkeletonInstance* state = StateOf(self);
    Draw_SetReal(result, state ? 1 : 0);
    if (!state) return;
    state->SetAnimation(a.S(0));
    if (Skeleton_Hooks().setImageIndex) Skeleton_Hooks().setImageIndex(self, 0);
}

// Also skeleton_animation_get_ext: the track is read only when one argument is passed.
DRAW_ROUTINE(F_SkeletonAnimationGet) {
    const int32_t track = a.argc == 1 ? a.I(0) : 0;
    TextOf(result, self, [&](CSkeletonInstance& s) { return s.GetAnimationName(track); });
}

DRAW_ROUTINE(F_SkeletonAnimationGetDuration) {
    CSkeletonInstance* state = StateOf(self);
    Draw_SetReal(result, state ? state->GetAnimationDuration(a.S(0)) : 0);
}

DRAW_ROUTINE(F_SkeletonAnimationClear) {
    WithState(result, self, 0, [&](CSkeletonInstance& s) { s.ClearTrack(a.I(0)); });
}

DRAW_ROUTINE(F_SkeletonAnimationMix) {
    WithState(result, self, 1, [&](CSkeletonInstance& s) { s.SetMix(a.S(0), a.S(1), a.F(2)); });
}

DRAW_ROUTINE(F_SkeletonAnimationSetExt) {
    WithState(result, self, 1, [&](CSkeletonInstance& s) { s.SetAnimationTrack(a.S(0), a.I(1)); });
}

DRAW_ROUTINE(F_SkeletonSkinSet) {
    WithState(result, self, 1, [&](CSkeletonInstance& s) { s.SetSkin(a.S(0)); });
}

DRAW_ROUTINE(F_SkeletonSkinGet) {
    TextOf(result, self, [](CSkeletonInstance& s) { return s.GetSkinName(); });
}

// A real second argument names a sprite, whose name is the attachment's; an invalid index clears
// the slot.
DRAW_ROUTINE(F_SkeletonAttachmentSet) {
    WithState(result, self, 1, [&](CSkeletonInstance& s) {
        const ScriptValue* which = a.Value(1);
        const char* attachment = nullptr;
        if (which && which->Kind() == VALUE_REAL) {
            const CSprite* sprite = Sprite_Get(a.I(1));
            attachment = sprite ? sprite->m_pName : nullptr;
        } else {
            attachment = a.S(1);
        }
        s.SetAttachment(a.S(0), attachment);
    });
}

DRAW_ROUTINE(F_SkeletonAttachmentGet) {
    TextOf(result, self, [&](CSkeletonInstance& s) { return s.GetAttachmentName(a.S(0)); });
}

DRAW_ROUTINE(F_SkeletonAttachmentCreate) {
    Draw_SetReal(result, kNoState);
    CSkeletonInstance* state = StateOf(self);
    const CSprite* sprite = Sprite_Get(a.I(1));
    const int32_t frame = a.I(2);
    if (!state || !sprite || frame < 0) return;
    state->CreateAttachmentFromSprite(a.S(0), *sprite, frame, a.F(3), a.F(4), a.F(5), a.F(6), a.F(7));
    Draw_SetReal(result, 1);
}

DRAW_ROUTINE(F_SkeletonCollisionDrawSet) {
    WithState(result, self, 1, [&](CSkeletonInstance& s) { s.m_drawCollision = a.B(0); });
}

DRAW_ROUTINE(F_SkeletonBoneDataGet) {
    BoneCall(result, self, [&](CSkeletonInstance& s) { return s.GetBoneData(a.S(0), a.I(1)); });
}

DRAW_ROUTINE(F_SkeletonBoneDataSet) {
    BoneCall(result, self, [&](CSkeletonInstance& s) { return s.SetBoneData(a.S(0), a.I(1)); });
}

DRAW_ROUTINE(F_SkeletonBoneStateGet) {
    BoneCall(result, self, [&](CSkeletonInstance& s) { return s.GetBoneState(a.S(0), a.I(1)); });
}

DRAW_ROUTINE(F_SkeletonBoneStateSet) {
    BoneCall(result, self, [&](CSkeletonInstance& s) { return s.SetBoneState(a.S(0), a.I(1)); });
}

DRAW_ROUTINE(F_DrawSkeleton) {
    Draw_SetReal(result, kNoState);
    if (CSkeletonSprite* skeleton = SkeletonOf(a))
        skeleton->Draw(NameOrNone(a.S(1)), NameOrNone(a.S(2)), a.I(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8),
                       uint32_t(a.I(9)), a.F(10), self);
}

DRAW_ROUTINE(F_DrawSkeletonTime) {
    Draw_SetReal(result, kNoState);
    if (CSkeletonSprite* skeleton = SkeletonOf(a))
        skeleton->DrawAtTime(NameOrNone(a.S(1)), NameOrNone(a.S(2)), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8),
                             uint32_t(a.I(9)), a.F(10));
}

// The bounds are drawn in the draw colour; the colour argument is read and not used.
DRAW_ROUTINE(F_DrawSkeletonCollision) {
    Draw_SetReal(result, kNoState);
    if (CSkeletonSprite* skeleton = SkeletonOf(a))
        skeleton->DrawCollision(NameOrNone(a.S(1)), a.I(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7));
}

DRAW_ROUTINE(F_SkeletonAnimationList) {
    Draw_SetReal(result, kNoState);
    ListInto(a, "skeleton_animation_list", [](const CSkeletonSprite& s, CDS_List& l) { s.ListAnimations(l); });
}

DRAW_ROUTINE(F_SkeletonSkinList) {
    Draw_SetReal(result, kNoState);
    ListInto(a, "skeleton_skin_list", [](const CSkeletonSprite& s, CDS_List& l) { s.ListSkins(l); });
}

DRAW_ROUTINE(F_SkeletonSlotData) {
    Draw_SetReal(result, kNoState);
    ListInto(a, "skeleton_slot_map", [](const CSkeletonSprite& s, CDS_List& l) { s.ListSlots(l); });
}
