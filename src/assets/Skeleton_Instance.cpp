/*
 * Holds a runtime skeleton with its animation state and turns requests for frames, animations,
 * skins, attachments and bones into plug-in calls. Make builds a state through Setup and rejects
 * an incomplete one; Create and Clone build on it and hand the caller an owning pointer. Pose is
 * the centre: it compares the wanted pose with the skeleton's, advances the animation by the
 * frames passed, writes the root bone, then updates world transform and bounds, which drawing
 * reads. Bone setup data belongs to the sprite and is shared by its states, while bone state
 * belongs to one skeleton.
 */
#include "assets/Skeleton_Instance.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "assets/Skeleton_BackEnd.h"
#include "assets/Skeleton_Sprite.h"
#include "assets/Sprite_Resource.h"
#include "core/Console.h"
#include "core/Timing_Clock.h"
#include "core/Value_Convert.h"
#include "data/DS_Map.h"
#include "render/GR_Texture.h"
#include "render/GR_TPage.h"
#include "render/GR_Transform.h"

namespace {

// State shared by all skeletons. The hooks are null until installed, so code here tests one before
// calling it.
struct SkeletonModule {
    SkeletonHooks hooks;
    CInstance* drawnInstance = nullptr;
};
SkeletonModule g_skeleton;

const QxSkeletonPlugin& Api() { return *Skeleton_Api(); }

// Names from scripts or the runtime may be null, while strcmp and std::string need a real string.
const char* OrEmpty(const char* text) { return text ? text : ""; }

// The number stored under `key`, when the map has one.
bool MapNumber(const CDS_Map& map, const char* key, float& out) {
    ScriptValue k;
    k.InitString(key);
    DS_MapEntry* entry = map.Find(k);
    // The key's payload is released by hand, ahead of both returns so that neither path leaks it.
    k.FreePayload();
    if (!entry) return false;
    out = float(entry->value.AsReal());
    return true;
}

// A key missing from the map leaves its field as it was, so callers fill the fields with current
// values first.
void ReadNumbers(const CDS_Map& map, std::initializer_list<std::pair<const char*, float*>> fields) {
    for (const auto& [key, field] : fields) MapNumber(map, key, *field);
}

void WriteNumbers(CDS_Map& map, std::initializer_list<std::pair<const char*, float>> fields) {
    for (const auto& [key, value] : fields) map.AddPair(key, value, nullptr);
}

// The bone's index and the ds map; false when either is missing.
bool FindBoneAndMap(const QxSkelData* data, const char* bone, int32_t map, int32_t& index, CDS_Map*& found) {
    // A null bone name is looked up as an empty one. Both outputs are written even on failure, so
    // callers must test the result before using them.
    index = Api().data_find_bone(data, OrEmpty(bone));
    found = DS_GetMap(map);
    return index >= 0 && found;
}

// The root bone has no parent and gets no key.
void WriteParent(CDS_Map& map, const QxSkelData* data, int32_t bone) {
    const int32_t parent = Api().data_bone_parent(data, bone);
    // The parent is stored by name, in the string argument, not as a bone index.
    if (parent >= 0) map.AddPair("parent", 0, OrEmpty(Api().data_bone_name(data, parent)));
}

}  // namespace

void Skeleton_InstallHooks(const SkeletonHooks& hooks) { g_skeleton.hooks = hooks; }
const SkeletonHooks& Skeleton_Hooks() { return g_skeleton.hooks; }

int32_t Skeleton_FramesPerSecond() {
    if (Layers_InUse) return Value_RealToInt32(g_GameTimer.GetRate());
    double speed;
    // A missing hook and a hook that reports no room both fall through to 30; `speed` is read only
    // after the hook returned true.
    if (g_skeleton.hooks.roomSpeed && g_skeleton.hooks.roomSpeed(speed)) return Value_RealToInt32(speed);
    return 30;
}

void Skeleton_SetDrawnInstance(CInstance* instance) { g_skeleton.drawnInstance = instance; }
CInstance* Skeleton_DrawnInstance() { return g_skeleton.drawnInstance; }

// ---- life ----

std::unique_ptr<CSkeletonInstance> CSkeletonInstance::Make(CSkeletonSprite& sprite) {
    // The constructor is private, which std::make_unique could not reach, hence the plain new.
    std::unique_ptr<CSkeletonInstance> state(new CSkeletonInstance(sprite));
    // Bounds are the last thing Setup makes, so having them proves that skeleton, state data and
    // state exist too. A partial state is cleaned up by its destructor.
    if (!state->m_bounds) return nullptr;
    return state;
}

CSkeletonInstance* CSkeletonInstance::Create(const CSprite* sprite) {
    CSkeletonSprite* skeleton = Skeleton_SpriteOf(sprite);
    if (!skeleton) return nullptr;
    std::unique_ptr<CSkeletonInstance> state = Make(*skeleton);
    // Shares ownership of the sprite's skeleton. A state taken straight from Make has no such
    // share and must not outlive its sprite.
    if (state) state->m_owner = sprite->m_skeleton;
    // Ownership passes to the caller, who has to delete the state.
    return state.release();
}

// The skeleton data is borrowed from the sprite; the destructor does not dispose of it.
CSkeletonInstance::CSkeletonInstance(CSkeletonSprite& sprite) : m_sprite(sprite), m_data(sprite.Data()) { Setup(); }

// Each step stops the set-up when the runtime gives nothing; the state then has no bounds and
// Make refuses it.
void CSkeletonInstance::Setup() {
    const QxSkeletonPlugin& api = Api();
    m_skeleton = api.skeleton_create(m_data);
    if (!m_skeleton) return;
    QxBoneState root;
    // Bone 0 is the root. Its scale is saved before any pose because Pose overwrites it with base
    // times requested scale; reading it later would compound the factors. A base of 0.5 posed at 2
    // gives 1.
    api.skeleton_bone_get(m_skeleton, 0, &root);
    m_baseScaleX = root.scale_x;
    m_baseScaleY = root.scale_y;
    m_stateData = api.state_data_create(m_data);
    if (!m_stateData) return;
    m_state = api.state_create(m_stateData);
    if (!m_state) return;
    // Without animations m_currentAnimation stays -1, which AnimationDuration reports as 0
    // seconds.
    if (api.data_animation_count(m_data) > 0) SetTrackAnimation(0, 0);
    const int32_t skin = api.data_default_skin(m_data);
    if (skin >= 0) api.skeleton_set_skin(m_skeleton, api.data_skin_name(m_data, skin));
    // Comes after the skin so that the slots pick up that skin's attachments.
    api.skeleton_set_slots_to_setup_pose(m_skeleton);
    m_bounds = api.bounds_create();
}

CSkeletonInstance::~CSkeletonInstance() {
    // Without the plug-in there is no table to call through, so nothing is disposed of.
    if (!Skeleton_Api()) return;
    const QxSkeletonPlugin& api = Api();
    // Users go before what they use: the state before its state data, and the skeleton before the
    // created attachments its slots may still point to.
    if (m_state) api.state_dispose(m_state);
    if (m_stateData) api.state_data_dispose(m_stateData);
    if (m_bounds) api.bounds_dispose(m_bounds);
    if (m_skeleton) api.skeleton_dispose(m_skeleton);
    for (const CreatedAttachment& created : m_created) api.attachment_dispose(created.attachment);
}

CSkeletonInstance* CSkeletonInstance::Clone() const {
    std::unique_ptr<CSkeletonInstance> copy = Make(m_sprite);
    if (!copy) return nullptr;
    // The copy shares ownership as well, so it can outlive both this state and the sprite.
    copy->m_owner = m_owner;
    copy->CopyFrom(*this);
    return copy.release();
}

// The copy starts from fresh animation state data: no mix durations of the source come along.
void CSkeletonInstance::CopyFrom(const CSkeletonInstance& other) {
    const QxSkeletonPlugin& api = Api();
    // Only track 0 is carried over. If it is empty in the source, the first animation is taken; if
    // the source has no tracks, the choice made by Setup stands.
    if (api.state_track_count(other.m_state) > 0) {
        const int32_t theirs = api.state_track_animation(other.m_state, 0);
        const int32_t animation = theirs >= 0 ? theirs : (api.data_animation_count(m_data) > 0 ? 0 : -1);
        if (animation >= 0) SetTrackAnimation(0, animation);
    }
    // Both states use the same sprite's data, so a skin or slot index means the same in each.
    const int32_t skin = api.skeleton_skin(other.m_skeleton);
    if (skin >= 0) api.skeleton_set_skin(m_skeleton, api.data_skin_name(m_data, skin));
    api.skeleton_set_slots_to_setup_pose(m_skeleton);
    // Attachments are remade, not shared, because each state disposes of its own. This must
    // precede the slot loop, where SetAttachment finds them by name.
    for (const CreatedAttachment& created : other.m_created)
        if (api.attachment_type(created.attachment) == QX_ATTACHMENT_REGION) CreateAttachment(created.Info());
    for (int32_t slot = 0; slot < api.data_slot_count(m_data); ++slot)
        if (const QxAttachment* attachment = api.slot_attachment(other.m_skeleton, slot))
            SetAttachment(api.data_slot_name(m_data, slot), api.attachment_name(attachment));
    m_drawCollision = other.m_drawCollision;
    float x, y;
    int32_t flipX, flipY;
    api.skeleton_get_place(other.m_skeleton, &x, &y, &flipX, &flipY);
    float ownX, ownY;
    int32_t ownFlipX, ownFlipY;
    api.skeleton_get_place(m_skeleton, &ownX, &ownY, &ownFlipX, &ownFlipY);
    // A place the pose below is sure to differ from, so that it poses.
    api.skeleton_set_place(m_skeleton, -x, ownY, ownFlipX, ownFlipY);
    QxBoneState root;
    api.skeleton_bone_get(other.m_skeleton, 0, &root);
    Pose({other.m_lastFrame, x, y, root.scale_x, root.scale_y, root.rotation});
}

// ---- posing ----

void CSkeletonInstance::Pose(const SkeletonPose& pose, CInstance* instance) {
    const QxSkeletonPlugin& api = Api();
    // The root bone gets the size of the scale and the flip flags get its sign: a base of 2 with
    // xscale -1.5 gives scale 3 and a horizontal flip.
    const float sx = std::fabs(pose.xscale * m_baseScaleX), sy = std::fabs(m_baseScaleY * pose.yscale);
    float x, y;
    int32_t flipX, flipY;
    // The comparison uses what the runtime holds, not a cached pose, so a root bone scaled or
    // turned since then also counts as a change.
    api.skeleton_get_place(m_skeleton, &x, &y, &flipX, &flipY);
    QxBoneState root;
    api.skeleton_bone_get(m_skeleton, 0, &root);
    const bool changed = pose.frame != m_lastFrame || pose.x != x || pose.y != y || sx != root.scale_x ||
                         sy != root.scale_y || pose.angle != root.rotation;
    if (changed) {
        const double duration = AnimationDuration();
        // The animation's length in whole frames; adding 0.5 rounds to the nearest. At 30 frames a
        // second, 0.99 seconds is 29.7, giving 30.
        const int32_t n = Value_RealToInt32(Skeleton_FramesPerSecond() * duration + 0.5);
        // With no animation, or one shorter than half a frame, time does not advance, but the
        // skeleton is still placed below.
        if (n > 0) {
            const int32_t f = pose.frame % n, l = m_lastFrame % n;
            // Time only runs forward, wrapping at the loop. With n = 30, going from frame 28 to 2
            // is -26 + 30 = 4 steps, and going from 5 to 4 is 29.
            const int64_t steps = int64_t(f) - l + (f < l ? n : 0);
            // Steps become seconds as a share of the real duration, so n steps make exactly one
            // loop even though n was rounded.
            api.state_update(m_state, float(steps) / float(n) * float(duration));
            api.state_apply(m_state, m_skeleton);
        }
        // Kept unwrapped, because the change test above compares it with the frame as the caller
        // gave it.
        m_lastFrame = pose.frame;
        api.skeleton_set_place(m_skeleton, pose.x, pose.y, pose.xscale * m_baseScaleX < 0,
                               m_baseScaleY * pose.yscale < 0);
        // Read again because applying the animation may have altered the root. Only scale and
        // rotation are replaced, so the pose wins there and the root's other values stay animated.
        api.skeleton_bone_get(m_skeleton, 0, &root);
        root.scale_x = sx;
        root.scale_y = sy;
        root.rotation = pose.angle;
        api.skeleton_bone_set(m_skeleton, 0, &root);
    }
    // Nothing moved and no event can change a bone, so the earlier world transform and bounds
    // still hold.
    if (!changed && !instance) return;
    // Runs after the animation is applied and before the world transform, so bones the event sets
    // override the animation and reach this pose.
    if (instance && g_skeleton.hooks.performPoseEvent) g_skeleton.hooks.performPoseEvent(instance);
    api.skeleton_update_world_transform(m_skeleton);
    // The bounds are computed from the transformed bones, so this has to follow the world
    // transform.
    api.bounds_update(m_bounds, m_skeleton, 1);
}

void CSkeletonInstance::PoseAtTime(float time, float x, float y, float xscale, float yscale, float angle) {
    const double duration = AnimationDuration();
    const double frames = double(Value_RealToInt32(Skeleton_FramesPerSecond() * duration + 0.5));
    // Time becomes a share of the frame count, rounded to a whole frame: 0.5 seconds into a 2
    // second animation of 60 frames is frame 15.
    Pose({Value_RealToInt32(frames * (time / duration) + 0.5), x, y, xscale, yscale, angle});
}

// ---- animations, skins, attachments ----

void CSkeletonInstance::SetTrackAnimation(int32_t track, int32_t animation) {
    // Track 0 alone decides the length that frames are counted against. Its last frame returns to
    // 0 so that the next Pose counts steps from the new animation's start.
    if (track == 0) {
        m_currentAnimation = animation;
        m_lastFrame = 0;
    }
    Api().state_set_animation(m_state, track, animation, 1);
}

void CSkeletonInstance::SetAnimation(const char* name) { SetAnimationTrack(name, 0); }

void CSkeletonInstance::SetAnimationTrack(const char* name, int32_t track) {
    if (track < 0 || track >= SKELETON_MAX_TRACKS) return;
    const QxSkeletonPlugin& api = Api();
    // Stays -1 for an unknown name, and for a null name on any track but 0; the track then keeps
    // what it was playing.
    int32_t animation = -1;
    if (name) animation = api.data_find_animation(m_data, name);
    else if (track == 0 && api.data_animation_count(m_data) > 0) animation = 0;
    if (animation >= 0) SetTrackAnimation(track, animation);
}

void CSkeletonInstance::ClearTrack(int32_t track) {
    // The runtime's own track count is the limit here, since a track never set has nothing to
    // clear.
    if (track >= 0 && track < Api().state_track_count(m_state)) Api().state_clear_track(m_state, track);
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float seconds) {
    if (from && to) Api().state_data_set_mix(m_stateData, from, to, seconds);
}

void CSkeletonInstance::SetSkin(const char* name) {
    const QxSkeletonPlugin& api = Api();
    // A null name becomes the default skin. If the data has none, the skin stays as it is and only
    // the slots are reset.
    if (!name) {
        const int32_t skin = api.data_default_skin(m_data);
        if (skin >= 0) name = api.data_skin_name(m_data, skin);
    }
    if (name) api.skeleton_set_skin(m_skeleton, name);
    // Also replaces attachments set earlier by SetAttachment, so those must be set again after a
    // skin change.
    api.skeleton_set_slots_to_setup_pose(m_skeleton);
}

void CSkeletonInstance::SetSlotsToSetupPose() { Api().skeleton_set_slots_to_setup_pose(m_skeleton); }

// Compares names exactly, in slot order, and gives -1 for a null or unknown name.
int32_t CSkeletonInstance::FindSlot(const char* name) const {
    if (!name) return -1;
    const QxSkeletonPlugin& api = Api();
    for (int32_t slot = 0; slot < api.data_slot_count(m_data); ++slot)
        if (std::strcmp(OrEmpty(api.data_slot_name(m_data, slot)), name) == 0) return slot;
    return -1;
}

// The skins in their order first, then the attachments made from sprites.
QxAttachment* CSkeletonInstance::FindAttachment(int32_t slot, const char* name) const {
    const QxSkeletonPlugin& api = Api();
    // Searches every skin, not just the one worn, so an attachment of another skin can be put on a
    // slot.
    for (int32_t skin = 0; skin < api.data_skin_count(m_data); ++skin)
        if (QxAttachment* found = api.skin_get_attachment(m_data, skin, slot, name)) return found;
    // Created attachments are matched by name alone and fit any slot. One that shares its name
    // with a skin's attachment in that slot is never reached, and of two with the same name the
    // first made wins.
    for (const CreatedAttachment& created : m_created)
        if (created.name == name) return created.attachment;
    return nullptr;
}

void CSkeletonInstance::SetAttachment(const char* slot, const char* attachment) {
    const int32_t index = FindSlot(slot);
    if (index < 0) return;
    if (!attachment) return Api().slot_set_attachment(m_skeleton, index, nullptr);
    // An unknown attachment name leaves the slot unchanged; only a null name empties it.
    if (QxAttachment* found = FindAttachment(index, attachment)) Api().slot_set_attachment(m_skeleton, index, found);
}

// The returned names point into this entry's strings, so use the result before the entry is moved
// or destroyed, for example when m_created grows.
QxRegionInfo CSkeletonInstance::CreatedAttachment::Info() const {
    QxRegionInfo out = info;
    out.name = name.c_str();
    out.page_name = pageName.c_str();
    return out;
}

void CSkeletonInstance::CreateAttachment(const QxRegionInfo& info) {
    QxAttachment* attachment = Api().attachment_create_region(m_data, &info);
    if (!attachment) return;
    // Copies both names into strings, so neither pointer in `info` may be null.
    CreatedAttachment created{attachment, info, info.name, info.page_name};
    // The caller's name pointers may not outlive the call; they are cleared here and Info()
    // supplies fresh ones.
    created.info.name = created.info.page_name = nullptr;
    m_created.push_back(std::move(created));
}

void CSkeletonInstance::CreateAttachmentFromSprite(const char* name, const CSprite& sprite, int32_t frame, float x,
                                                   float y, float xscale, float yscale, float rotation) {
    const SpriteFrameRef ref = sprite.GetTexture(frame);
    // Only a frame stored as a texture page entry has a rectangle on a page to take coordinates
    // from; other kinds are refused below.
    const TexturePageEntry* entry = ref.kind == SpriteFrameRef::PAGE_ENTRY ? GR_TPE_Get(ref.value) : nullptr;
    if (!sprite.HasPageEntries() || !entry) {
        dbg_printf("ERROR: Sprite '%s' is not valid for use as an attachment\n", OrEmpty(sprite.m_pName));
        return;
    }
    const int32_t texture = GR_TPE_PageSlot(*entry);
    const TextureEntry* page = GR_Texture_Get(texture);
    // Coordinates over the page's image, as the runtime gives them; drawing scales them to the
    // device texture, which may be larger.
    const float us = page && page->width > 0 ? 1.0f / float(page->width) : 1.0f;
    const float vs = page && page->height > 0 ? 1.0f / float(page->height) : 1.0f;
    QxRegionInfo info{};
    // Null names become empty strings because CreateAttachment builds std::string copies from
    // them.
    info.name = OrEmpty(name);
    info.page_name = OrEmpty(sprite.m_pName);
    info.texture = texture;
    info.texture_width = page ? page->width : 0;
    info.texture_height = page ? page->height : 0;
    info.width = sprite.m_width;
    info.height = sprite.m_height;
    // Page pixels become fractions of the page: an entry at x 256, 128 wide, on a 1024 wide page
    // spans 0.25 to 0.375.
    info.left_u = float(entry->x) * us;
    info.top_v = float(entry->y) * vs;
    info.right_u = float(entry->x + entry->width) * us;
    info.bottom_v = float(entry->y + entry->height) * vs;
    info.x = x;
    info.y = y;
    info.scale_x = xscale;
    info.scale_y = yscale;
    info.rotation = rotation;
    CreateAttachment(info);
}

// ---- getters ----

std::string CSkeletonInstance::GetAnimationName(int32_t track) const {
    const QxSkeletonPlugin& api = Api();
    // The track number is checked against the runtime's count before it is used as an index.
    if (track < 0 || track >= api.state_track_count(m_state)) return {};
    const int32_t animation = api.state_track_animation(m_state, track);
    return animation >= 0 ? OrEmpty(api.data_animation_name(m_data, animation)) : "";
}

double CSkeletonInstance::GetAnimationDuration(const char* name) const {
    const int32_t animation = Api().data_find_animation(m_data, OrEmpty(name));
    if (animation >= 0) return Api().data_animation_duration(m_data, animation);
    dbg_printf("WARNING: Could not find animation \"%s\"\n", OrEmpty(name));
    return 0;
}

double CSkeletonInstance::AnimationDuration() const {
    return m_currentAnimation >= 0 ? Api().data_animation_duration(m_data, m_currentAnimation) : 0.0;
}

std::string CSkeletonInstance::GetSkinName() const {
    // A negative index means no skin is worn, which is reported as an empty name.
    const int32_t skin = Api().skeleton_skin(m_skeleton);
    return skin >= 0 ? OrEmpty(Api().data_skin_name(m_data, skin)) : "";
}

std::string CSkeletonInstance::GetAttachmentName(const char* slot) const {
    const int32_t index = FindSlot(slot);
    // An unknown slot and an empty one look the same to the caller: both give an empty name.
    const QxAttachment* attachment = index >= 0 ? Api().slot_attachment(m_skeleton, index) : nullptr;
    return attachment ? OrEmpty(Api().attachment_name(attachment)) : "";
}

// ---- bones ----

bool CSkeletonInstance::GetBoneData(const char* bone, int32_t map) const {
    const QxSkeletonPlugin& api = Api();
    int32_t index;
    CDS_Map* out;
    if (!FindBoneAndMap(m_data, bone, map, index, out)) return false;
    QxBoneSetup b;
    // Reads the setup values in the sprite's shared data, not this skeleton's current pose.
    api.data_bone_get(m_data, index, &b);
    WriteNumbers(*out, {{"length", b.length}, {"x", b.x}, {"y", b.y}, {"angle", b.rotation}, {"xscale", b.scale_x},
                        {"yscale", b.scale_y}});
    WriteParent(*out, m_data, index);
    return true;
}

bool CSkeletonInstance::SetBoneData(const char* bone, int32_t map) {
    const QxSkeletonPlugin& api = Api();
    int32_t index;
    CDS_Map* in;
    if (!FindBoneAndMap(m_data, bone, map, index, in)) return false;
    QxBoneSetup b;
    // Loads the current values first, so a map holding only "angle" changes the angle and nothing
    // else. A "parent" key is ignored.
    api.data_bone_get(m_data, index, &b);
    ReadNumbers(*in, {{"length", &b.length}, {"x", &b.x}, {"y", &b.y}, {"angle", &b.rotation},
                      {"xscale", &b.scale_x}, {"yscale", &b.scale_y}});
    // Writes to data shared with other states of the same sprite, so the change is not limited to
    // this one.
    api.data_bone_set(m_data, index, &b);
    return true;
}

bool CSkeletonInstance::GetBoneState(const char* bone, int32_t map) const {
    const QxSkeletonPlugin& api = Api();
    int32_t index;
    CDS_Map* out;
    if (!FindBoneAndMap(m_data, bone, map, index, out)) return false;
    QxBoneState b;
    // The world values are those of the last world transform; local changes made since then do not
    // show in them.
    api.skeleton_bone_get(m_skeleton, index, &b);
    WriteNumbers(*out, {{"x", b.x},
                        {"y", b.y},
                        {"angle", b.rotation},
                        {"xscale", b.scale_x},
                        {"yscale", b.scale_y},
                        {"worldX", b.world_x},
                        {"worldY", b.world_y},
                        {"worldAngle", b.world_rotation},
                        {"worldScaleX", b.world_scale_x},
                        {"worldScaleY", b.world_scale_y}});
    WriteParent(*out, m_data, index);
    return true;
}

bool CSkeletonInstance::SetBoneState(const char* bone, int32_t map) {
    const QxSkeletonPlugin& api = Api();
    int32_t index;
    CDS_Map* in;
    if (!FindBoneAndMap(m_data, bone, map, index, in)) return false;
    QxBoneState b;
    api.skeleton_bone_get(m_skeleton, index, &b);
    // Only local values are read back. World values are results of the transform, so those keys in
    // the map have no effect.
    ReadNumbers(*in, {{"x", &b.x}, {"y", &b.y}, {"angle", &b.rotation}, {"xscale", &b.scale_x},
                      {"yscale", &b.scale_y}});
    // The new values reach drawing and bounds at the next world transform, which is why the pose
    // event is the natural place to set them.
    api.skeleton_bone_set(m_skeleton, index, &b);
    return true;
}
