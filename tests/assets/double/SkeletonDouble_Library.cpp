// A skeleton plug-in for the tests: one small fixed skeleton behind the plug-in table, enough to
// test every rule of the runner's side.
//
// Skeleton texts must start with "double-skeleton"; anything else fails with an error text. The
// skeleton: bones "root" and "arm" (child of root, length 10 at x 5); slots "body" (root, region
// "body" 16 x 16), "hand" (arm, region "hand" 8 x 8; "hand_alt" also fits it, and "tri", a
// mesh of one triangle over the region "hand", its corners (-6, -6), (6, -6), (-6, 6)) and "hitbox"
// (root, a bounding box 20 x 20 around the bone); skins "default" (the default) and "red" (whose
// "body" is drawn from region "body_red"). Animations, linear and looping: "walk" (1 s) moves
// the arm's x from its setup value by 30 per second; "jump" (2 s) moves its y by 10 per second.
// Atlas texts: lines "page NAME" and "region NAME X Y WIDTH HEIGHT" (on the last page).
//
// Extra exports let tests see what the runner did: world-transform updates, the y-down switch and
// the mixes set.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/Skeleton_PluginApi.h"

// C linkage keeps the names unmangled so they can be looked up by plain name, and default
// visibility keeps them exported even when the library is built with hidden symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

// An attachment has one of two owners: a skin entry of the skeleton data, or the caller of
// CreateRegion, who gives it back through AttachmentDispose. Slots and bounds just point at it.
struct QxAttachment {
    std::string name;
    int32_t type = QX_ATTACHMENT_REGION;
    // Stays -1 when no atlas region matched, and for bounding boxes, which draw nothing.
    int32_t texture = -1;
    float width = 0, height = 0;
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;
    float uv[4] = {0, 0, 1, 1};  // left, top, right, bottom
    // These points are already in the bone's frame: the x, y, scale and rotation above are applied
    // to regions but not to meshes or boxes.
    std::vector<float> polygon;  // bounding boxes and meshes: local x/y pairs
    std::vector<float> meshUVs;
    std::vector<uint16_t> meshIndices;
};

struct Page {
    std::string name;
    int32_t texture = -1, width = 0, height = 0;
};
struct Region {
    std::string name;
    int32_t x, y, width, height;
    // An index into the atlas's pages, not a pointer, so it stays right when the page vector
    // grows.
    size_t page;
};
struct QxAtlas {
    std::vector<Page> pages;
    std::vector<Region> regions;
};

// Several entries may share a slot; the attachment's name tells them apart. The attachment is held
// by pointer, so its address stays the same when entries and skins are moved, and slots can keep
// plain pointers to it.
struct SkinEntry {
    int32_t slot;
    std::unique_ptr<QxAttachment> attachment;
};
struct Skin {
    std::string name;
    std::vector<SkinEntry> entries;
};
// The parent is an index into the same list, or -1 for a root. A parent must stand before its
// children, because UpdateWorldTransform goes through the list once.
struct BoneData {
    std::string name;
    int32_t parent;
    QxBoneSetup setup;
};
struct SlotData {
    std::string name;
    int32_t bone;
    // The name of the attachment shown in the setup pose. It points at a string literal, so
    // nothing has to free it.
    const char* attachment;
};
struct Animation {
    std::string name;
    float duration;
};

// Skeletons and state data keep plain pointers to this, and it owns the skins' attachments, so it
// has to outlive their use. Skin 0 is the default one that lookups fall back to.
struct QxSkelData {
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Skin> skins;
    std::vector<Animation> animations;
};

// The bones and slots run parallel to those of the data, index for index. A skin of -1 means none
// was chosen, and a null slot shows nothing.
struct QxSkeleton {
    QxSkelData* data;
    std::vector<QxBoneState> bones;
    std::vector<QxAttachment*> slots;
    int32_t skin = -1;
    float x = 0, y = 0;
    int32_t flipX = 0, flipY = 0;
};

struct QxStateData {
    QxSkelData* data;
};
// An animation of -1 marks an empty track, which StateApply skips. The time keeps growing and is
// wrapped only when applied.
struct Track {
    int32_t animation = -1;
    float time = 0;
};
struct QxState {
    QxStateData* stateData;
    std::vector<Track> tracks;
};
// Entry i of owners is the attachment that polygon i came from. The box is kept apart from them
// and may be older than the polygons, since BoundsUpdate renews it just on request.
struct QxBounds {
    std::vector<std::vector<float>> polygons;
    std::vector<const QxAttachment*> owners;
    float box[4] = {0, 0, 0, 0};
};

namespace {

// Set by Init, which must run before an atlas is made or disposed of or a file is read, as those
// go through the host.
const QxSkeletonHost* g_host = nullptr;
// Nothing here sets this back to 0, so a test should compare the count before and after an action.
// The list of mixes keeps growing in the same way.
int32_t g_worldUpdates = 0;
int32_t g_yDown = 0;
struct Mix {
    std::string from, to;
    float seconds;
};
std::vector<Mix> g_mixes;

// A caller may pass no buffer. Text that is too long is cut, and the result is still terminated.
void WriteError(char* error, int32_t size, const char* text) {
    if (error && size > 0) std::snprintf(error, size_t(size), "%s", text);
}

// The slash is kept, so a page name can be appended directly: "a/b/c.txt" gives "a/b/", and a path
// without a slash gives an empty folder.
std::string Folder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// ---- atlases ----

QxAtlas* AtlasCreate(const char* text, int32_t length, const char* folder) {
    auto* atlas = new QxAtlas();
    // Built from the given length, so the text needs no terminator. The copy also lets the caller
    // free its block as soon as the atlas is made.
    std::istringstream lines(std::string(text, size_t(length)));
    std::string kind;
    while (lines >> kind) {
        if (kind == "page") {
            Page page;
            lines >> page.name;
            // The host loads the texture and fills in the page's size, which RegionFrom later
            // divides by. The folder is joined as it is, so it must end in a slash or be empty.
            page.texture = g_host->create_page_texture((std::string(folder) + page.name).c_str(), &page.width,
                                                        &page.height);
            atlas->pages.push_back(page);
        } else if (kind == "region" && !atlas->pages.empty()) {
            Region region{};
            lines >> region.name >> region.x >> region.y >> region.width >> region.height;
            // A region belongs to the page read last. A region line before any page fails the test
            // above, and its words are then passed over one at a time.
            region.page = atlas->pages.size() - 1;
            atlas->regions.push_back(region);
        }
    }
    return atlas;
}

QxAtlas* AtlasCreateFromFile(const char* path) {
    int32_t length = 0;
    char* text = static_cast<char*>(g_host->read_file(path, &length));
    if (!text) return nullptr;
    // The folder of the atlas file becomes the folder of its pages. The temporary string lasts
    // until AtlasCreate returns, which is long enough as the path is used during the call.
    QxAtlas* atlas = AtlasCreate(text, length, Folder(path).c_str());
    g_host->free_block(text);
    return atlas;
}

void AtlasDispose(QxAtlas* atlas) {
    // Only textures that were really made go back to the host. Attachments built from this atlas
    // hold the texture's number and no pointer to the atlas, so they can outlive it, but the
    // number is then stale.
    for (const Page& page : atlas->pages)
        if (page.texture >= 0) g_host->dispose_page_texture(page.texture);
    delete atlas;
}

int32_t AtlasPageCount(const QxAtlas* atlas) { return int32_t(atlas->pages.size()); }
// The index must lie within the page count, as nothing here checks it, and the name belongs to the
// atlas. The other getters that take an index expect the same.
const char* AtlasPageName(const QxAtlas* atlas, int32_t page) { return atlas->pages[size_t(page)].name.c_str(); }
void AtlasPageSize(const QxAtlas* atlas, int32_t page, int32_t* width, int32_t* height) {
    *width = atlas->pages[size_t(page)].width;
    *height = atlas->pages[size_t(page)].height;
}
int32_t AtlasRegionCount(const QxAtlas* atlas) { return int32_t(atlas->regions.size()); }
const char* AtlasRegionName(const QxAtlas* atlas, int32_t region) {
    return atlas->regions[size_t(region)].name.c_str();
}
void AtlasRegionPlace(const QxAtlas* atlas, int32_t region, int32_t* x, int32_t* y) {
    *x = atlas->regions[size_t(region)].x;
    *y = atlas->regions[size_t(region)].y;
}

// ---- skeleton data ----

std::unique_ptr<QxAttachment> RegionFrom(const QxAtlas* atlas, const char* name, const char* region, float size) {
    // An attachment comes back even when the atlas has no such region: it then keeps texture -1
    // and the full 0 to 1 coordinates. If a region name occurs twice, the later one wins.
    auto attachment = std::make_unique<QxAttachment>();
    attachment->name = name;
    attachment->width = attachment->height = size;
    for (const Region& r : atlas->regions) {
        if (r.name != region) continue;
        const Page& page = atlas->pages[r.page];
        // A page whose size is not known counts as 1 wide or high, which avoids dividing by zero.
        const float w = page.width > 0 ? float(page.width) : 1, h = page.height > 0 ? float(page.height) : 1;
        attachment->texture = page.texture;
        // Pixels become fractions of the page: a region at x 16, 16 wide, on a page of 64, runs
        // from 0.25 to 0.5.
        attachment->uv[0] = float(r.x) / w;
        attachment->uv[1] = float(r.y) / h;
        attachment->uv[2] = float(r.x + r.width) / w;
        attachment->uv[3] = float(r.y + r.height) / h;
    }
    return attachment;
}

QxSkelData* DataRead(QxAtlas* atlas, const char* text, int32_t length, char* error, int32_t errorSize) {
    // The length is checked first so that the comparison stays inside the text; 15 is the length
    // of the marker. Whatever follows the marker is ignored.
    if (length < 15 || std::strncmp(text, "double-skeleton", 15) != 0) {
        WriteError(error, errorSize, "not a double skeleton");
        return nullptr;
    }
    auto* data = new QxSkelData();
    // Positions in these lists matter. StateApply moves bone 1 and takes animation 0 for "walk",
    // and the skin entries below name their slots by number.
    data->bones = {{"root", -1, {0, 0, 0, 0, 1, 1}}, {"arm", 0, {10, 5, 0, 0, 1, 1}}};
    data->slots = {{"body", 0, "body"}, {"hand", 1, "hand"}, {"hitbox", 0, "box"}};
    data->animations = {{"walk", 1.0f}, {"jump", 2.0f}};
    Skin standard{"default", {}};
    standard.entries.push_back({0, RegionFrom(atlas, "body", "body", 16)});
    standard.entries.push_back({1, RegionFrom(atlas, "hand", "hand", 8)});
    standard.entries.push_back({1, RegionFrom(atlas, "hand_alt", "hand", 8)});
    // A mesh made from a region attachment to get its texture and coordinates. The three corners
    // take the left top, right top and left bottom of the region, matching the order of the
    // polygon's points.
    std::unique_ptr<QxAttachment> tri = RegionFrom(atlas, "tri", "hand", 0);
    tri->type = QX_ATTACHMENT_MESH;
    tri->polygon = {-6, -6, 6, -6, -6, 6};
    tri->meshUVs = {tri->uv[0], tri->uv[1], tri->uv[2], tri->uv[1], tri->uv[0], tri->uv[3]};
    tri->meshIndices = {0, 1, 2};
    standard.entries.push_back({1, std::move(tri)});
    auto box = std::make_unique<QxAttachment>();
    box->name = "box";
    box->type = QX_ATTACHMENT_BOUNDING_BOX;
    box->polygon = {-10, -10, 10, -10, 10, 10, -10, 10};
    standard.entries.push_back({2, std::move(box)});
    Skin red{"red", {}};
    // This skin has just one entry. Any other name looked up under it falls back to the default
    // skin in AttachmentForSlot.
    red.entries.push_back({0, RegionFrom(atlas, "body", "body_red", 16)});
    // The default skin must go in first, since index 0 is fixed as the default elsewhere. Skins
    // are moved because their attachments have a single owner and cannot be copied.
    data->skins.push_back(std::move(standard));
    data->skins.push_back(std::move(red));
    return data;
}

QxSkelData* DataReadFile(QxAtlas* atlas, const char* path, char* error, int32_t errorSize) {
    int32_t length = 0;
    char* text = static_cast<char*>(g_host->read_file(path, &length));
    if (!text) {
        WriteError(error, errorSize, "cannot read the skeleton file");
        return nullptr;
    }
    // DataRead keeps no pointer into the text, so the block can be freed whether it succeeded or
    // not. If it failed, the error text is already written and the null is passed on.
    QxSkelData* data = DataRead(atlas, text, length, error, errorSize);
    g_host->free_block(text);
    return data;
}

// Frees the skins' attachments too, so a skeleton whose slots still point at them must not be used
// any more.
void DataDispose(QxSkelData* data) { delete data; }
int32_t AnimationCount(const QxSkelData* data) { return int32_t(data->animations.size()); }
const char* AnimationName(const QxSkelData* data, int32_t i) { return data->animations[size_t(i)].name.c_str(); }
float AnimationDuration(const QxSkelData* data, int32_t i) { return data->animations[size_t(i)].duration; }
int32_t FindAnimation(const QxSkelData* data, const char* name) {
    for (size_t i = 0; i < data->animations.size(); ++i)
        if (data->animations[i].name == name) return int32_t(i);
    return -1;
}
int32_t SkinCount(const QxSkelData* data) { return int32_t(data->skins.size()); }
const char* SkinName(const QxSkelData* data, int32_t i) { return data->skins[size_t(i)].name.c_str(); }
// Must agree with the skin that AttachmentForSlot falls back to.
int32_t DefaultSkin(const QxSkelData*) { return 0; }
int32_t SlotCount(const QxSkelData* data) { return int32_t(data->slots.size()); }
const char* SlotName(const QxSkelData* data, int32_t i) { return data->slots[size_t(i)].name.c_str(); }
int32_t SlotBone(const QxSkelData* data, int32_t i) { return data->slots[size_t(i)].bone; }
const char* SlotAttachment(const QxSkelData* data, int32_t i) { return data->slots[size_t(i)].attachment; }
int32_t BoneCount(const QxSkelData* data) { return int32_t(data->bones.size()); }
const char* BoneName(const QxSkelData* data, int32_t i) { return data->bones[size_t(i)].name.c_str(); }
int32_t BoneParent(const QxSkelData* data, int32_t i) { return data->bones[size_t(i)].parent; }
int32_t FindBone(const QxSkelData* data, const char* name) {
    for (size_t i = 0; i < data->bones.size(); ++i)
        if (data->bones[i].name == name) return int32_t(i);
    return -1;
}
void BoneGet(const QxSkelData* data, int32_t i, QxBoneSetup* out) { *out = data->bones[size_t(i)].setup; }
// Changes the setup pose, not skeletons that exist: those copied it when they were created.
// StateApply does read the setup values afresh, so an animation on the arm starts from the new
// place at once.
void BoneSet(QxSkelData* data, int32_t i, const QxBoneSetup* in) { data->bones[size_t(i)].setup = *in; }

// Slot and name must both match. The result still belongs to the skin, and the skin index must be
// a real one, which is why callers deal with -1 beforehand.
QxAttachment* SkinAttachment(const QxSkelData* data, int32_t skin, int32_t slot, const char* name) {
    for (const SkinEntry& entry : data->skins[size_t(skin)].entries)
        if (entry.slot == slot && entry.attachment->name == name) return entry.attachment.get();
    return nullptr;
}

// ---- attachments ----

QxAttachment* CreateRegion(QxSkelData*, const QxRegionInfo* info) {
    // The new attachment joins no skin, so lookups by name do not find it. It reaches a skeleton
    // through SlotSetAttachment and is the caller's to dispose of.
    auto* attachment = new QxAttachment();
    attachment->name = info->name;
    attachment->texture = info->texture;
    attachment->width = float(info->width);
    attachment->height = float(info->height);
    attachment->x = info->x;
    attachment->y = info->y;
    attachment->scaleX = info->scale_x;
    attachment->scaleY = info->scale_y;
    attachment->rotation = info->rotation;
    attachment->uv[0] = info->left_u;
    attachment->uv[1] = info->top_v;
    attachment->uv[2] = info->right_u;
    attachment->uv[3] = info->bottom_v;
    return attachment;
}
// For attachments from CreateRegion; those found in a skin are freed with the data, and deleting
// one here would free it twice.
void AttachmentDispose(QxAttachment* attachment) { delete attachment; }
const char* AttachmentName(const QxAttachment* a) { return a->name.c_str(); }
int32_t AttachmentType(const QxAttachment* a) { return a->type; }
int32_t AttachmentTexture(const QxAttachment* a) { return a->texture; }

// A point of a bone's frame in the world.
void ToWorld(const QxBoneState& bone, float lx, float ly, float& wx, float& wy) {
    // Scale first, then rotation, then the bone's place. With the bone at (10, 5) turned by 90
    // degrees, the local point (4, 0) lands on (10, 9).
    const double r = bone.world_rotation * M_PI / 180.0;
    const double sx = lx * bone.world_scale_x, sy = ly * bone.world_scale_y;
    wx = float(bone.world_x + sx * std::cos(r) - sy * std::sin(r));
    wy = float(bone.world_y + sx * std::sin(r) + sy * std::cos(r));
}

// A point of an attachment's own frame in its bone's.
void ToBone(const QxAttachment& a, float lx, float ly, float& bx, float& by) {
    // The same order of steps with the attachment's own values: at x 3 with scale 2 and no
    // rotation, a local x of 4 becomes 3 + 8 = 11.
    const double r = a.rotation * M_PI / 180.0;
    const double sx = lx * a.scaleX, sy = ly * a.scaleY;
    bx = float(a.x + sx * std::cos(r) - sy * std::sin(r));
    by = float(a.y + sx * std::sin(r) + sy * std::cos(r));
}

// The world values in here are those of the last UpdateWorldTransform, so that has to run before
// vertices or bounds are asked for.
const QxBoneState& SlotBoneState(const QxSkeleton* skeleton, int32_t slot) {
    return skeleton->bones[size_t(skeleton->data->slots[size_t(slot)].bone)];
}

// Corners bottom-left, top-left, top-right, bottom-right, with y growing downwards.
void RegionVertices(const QxSkeleton* skeleton, int32_t slot, const QxAttachment* a, float xy[8], float uv[8]) {
    const float hw = a->width / 2, hh = a->height / 2;
    // As y grows downwards, the bottom corners have the positive half height. The 16 x 16 body
    // gives (-8, 8), (-8, -8), (8, -8), (8, 8), and the texture coordinates below follow the same
    // order.
    const float corners[8] = {-hw, hh, -hw, -hh, hw, -hh, hw, hh};
    const float uvs[8] = {a->uv[0], a->uv[3], a->uv[0], a->uv[1], a->uv[2], a->uv[1], a->uv[2], a->uv[3]};
    for (int i = 0; i < 4; ++i) {
        float bx, by;
        // Two steps: out of the attachment's frame into the bone's, then from there into the
        // world.
        ToBone(*a, corners[2 * i], corners[2 * i + 1], bx, by);
        ToWorld(SlotBoneState(skeleton, slot), bx, by, xy[2 * i], xy[2 * i + 1]);
        uv[2 * i] = uvs[2 * i];
        uv[2 * i + 1] = uvs[2 * i + 1];
    }
}
int32_t MeshVertexCount(const QxAttachment* a) { return int32_t(a->meshUVs.size() / 2); }
int32_t MeshIndexCount(const QxAttachment* a) { return int32_t(a->meshIndices.size()); }
const uint16_t* MeshIndices(const QxAttachment* a) { return a->meshIndices.data(); }
const float* MeshUVs(const QxAttachment* a) { return a->meshUVs.data(); }
// The caller's array needs two floats for each vertex that MeshVertexCount reports. The points go
// straight through the bone, without ToBone.
void MeshWorldVertices(const QxSkeleton* skeleton, int32_t slot, const QxAttachment* a, float* xy) {
    for (size_t i = 0; i + 1 < a->polygon.size(); i += 2)
        ToWorld(SlotBoneState(skeleton, slot), a->polygon[i], a->polygon[i + 1], xy[i], xy[i + 1]);
}

// ---- skeletons ----

QxAttachment* AttachmentForSlot(const QxSkeleton* skeleton, int32_t slot, const char* name) {
    if (!name) return nullptr;
    // The chosen skin is asked first, then the default. With "red" set, "body" comes from "red",
    // while "hand", which it lacks, comes from the default.
    if (skeleton->skin >= 0)
        if (QxAttachment* a = SkinAttachment(skeleton->data, skeleton->skin, slot, name)) return a;
    return SkinAttachment(skeleton->data, 0, slot, name);
}

// Resolves names with the skin set at this moment, so after SetSkin the slots show the old
// attachments until this runs. It also drops whatever SlotSetAttachment had put in.
void SetSlotsToSetupPose(QxSkeleton* skeleton) {
    for (size_t slot = 0; slot < skeleton->slots.size(); ++slot)
        skeleton->slots[slot] =
            AttachmentForSlot(skeleton, int32_t(slot), skeleton->data->slots[slot].attachment);
}

// The local pose is copied from the setup pose, while the world values stay zero and the slots
// empty. SetSlotsToSetupPose and UpdateWorldTransform have to follow before there is anything to
// draw.
QxSkeleton* SkeletonCreate(QxSkelData* data) {
    auto* skeleton = new QxSkeleton{data, {}, {}, -1, 0, 0, 0, 0};
    for (const BoneData& bone : data->bones) {
        QxBoneState state{};
        state.x = bone.setup.x;
        state.y = bone.setup.y;
        state.rotation = bone.setup.rotation;
        state.scale_x = bone.setup.scale_x;
        state.scale_y = bone.setup.scale_y;
        skeleton->bones.push_back(state);
    }
    skeleton->slots.assign(data->slots.size(), nullptr);
    return skeleton;
}
void SkeletonDispose(QxSkeleton* skeleton) { delete skeleton; }

void UpdateWorldTransform(QxSkeleton* skeleton) {
    ++g_worldUpdates;
    // One pass is enough because a parent comes before its children and so is already up to date
    // when a child reads it.
    for (size_t i = 0; i < skeleton->bones.size(); ++i) {
        QxBoneState& bone = skeleton->bones[i];
        const int32_t parent = skeleton->data->bones[i].parent;
        if (parent < 0) {
            bone.world_x = skeleton->x + bone.x;
            bone.world_y = skeleton->y + bone.y;
            bone.world_rotation = bone.rotation;
            // A flip is a negative scale on the root, which children inherit through their parent.
            // With the skeleton at x 100 and the arm at local x 5, the arm is at 105, or at 95
            // when flipped.
            bone.world_scale_x = bone.scale_x * (skeleton->flipX ? -1.0f : 1.0f);
            bone.world_scale_y = bone.scale_y * (skeleton->flipY ? -1.0f : 1.0f);
            continue;
        }
        const QxBoneState& p = skeleton->bones[size_t(parent)];
        ToWorld(p, bone.x, bone.y, bone.world_x, bone.world_y);
        bone.world_rotation = p.world_rotation + bone.rotation;
        bone.world_scale_x = p.world_scale_x * bone.scale_x;
        bone.world_scale_y = p.world_scale_y * bone.scale_y;
    }
}

// An unknown name leaves the current skin as it was. The slots are not touched here.
void SetSkin(QxSkeleton* skeleton, const char* name) {
    for (size_t i = 0; i < skeleton->data->skins.size(); ++i)
        if (skeleton->data->skins[i].name == name) skeleton->skin = int32_t(i);
}
int32_t SkeletonSkin(const QxSkeleton* skeleton) { return skeleton->skin; }
void GetPlace(const QxSkeleton* s, float* x, float* y, int32_t* flipX, int32_t* flipY) {
    *x = s->x;
    *y = s->y;
    *flipX = s->flipX;
    *flipY = s->flipY;
}
// Bones do not move until the next UpdateWorldTransform.
void SetPlace(QxSkeleton* s, float x, float y, int32_t flipX, int32_t flipY) {
    s->x = x;
    s->y = y;
    s->flipX = flipX;
    s->flipY = flipY;
}
void SkeletonColour(const QxSkeleton*, float rgba[4]) {
    for (int i = 0; i < 4; ++i) rgba[i] = 1;
}
void SkeletonBoneGet(const QxSkeleton* s, int32_t bone, QxBoneState* out) { *out = s->bones[size_t(bone)]; }
void SkeletonBoneSet(QxSkeleton* s, int32_t bone, const QxBoneState* in) {
    QxBoneState& b = s->bones[size_t(bone)];
    // Just the local values are taken over. World values in the input are ignored, since
    // UpdateWorldTransform works them out again.
    b.x = in->x;
    b.y = in->y;
    b.rotation = in->rotation;
    b.scale_x = in->scale_x;
    b.scale_y = in->scale_y;
}
int32_t DrawOrder(const QxSkeleton*, int32_t order) { return order; }
void SlotColour(const QxSkeleton*, int32_t, float rgba[4]) {
    for (int i = 0; i < 4; ++i) rgba[i] = 1;
}
QxAttachment* SlotAttachmentOf(const QxSkeleton* s, int32_t slot) { return s->slots[size_t(slot)]; }
// The slot does not take ownership, so the attachment has to stay alive while it is shown. Null
// empties the slot.
void SlotSetAttachment(QxSkeleton* s, int32_t slot, QxAttachment* a) { s->slots[size_t(slot)] = a; }
void SetYDown(int32_t on) { g_yDown = on; }

// ---- animation ----

QxStateData* StateDataCreate(QxSkelData* data) { return new QxStateData{data}; }
// The mix is noted for the tests and has no effect on the pose; StateApply does not blend. The
// names are copied, so the caller's strings may go away.
void SetMix(QxStateData*, const char* from, const char* to, float seconds) { g_mixes.push_back({from, to, seconds}); }
void StateDataDispose(QxStateData* stateData) { delete stateData; }
QxState* StateCreate(QxStateData* stateData) { return new QxState{stateData, {}}; }
void StateDispose(QxState* state) { delete state; }
void SetAnimation(QxState* state, int32_t track, int32_t animation, int32_t) {
    // Tracks before the new one are created empty: setting track 2 on a fresh state gives three
    // tracks, the first two with animation -1.
    if (size_t(track) >= state->tracks.size()) state->tracks.resize(size_t(track) + 1);
    // Starts again from time 0. The last argument is ignored, as StateApply loops every animation.
    state->tracks[size_t(track)] = {animation, 0};
}
// Empties the track but keeps its place, so TrackCount does not shrink.
void ClearTrack(QxState* state, int32_t track) { state->tracks[size_t(track)] = {}; }
int32_t TrackCount(const QxState* state) { return int32_t(state->tracks.size()); }
int32_t TrackAnimation(const QxState* state, int32_t track) { return state->tracks[size_t(track)].animation; }
void StateUpdate(QxState* state, float seconds) {
    for (Track& track : state->tracks) track.time += seconds;
}
// Writes local values only, so UpdateWorldTransform must follow for the arm to move on screen. If
// two tracks play the same animation, the later track wins.
void StateApply(QxState* state, QxSkeleton* skeleton) {
    const QxSkelData& data = *state->stateData->data;
    for (const Track& track : state->tracks) {
        if (track.animation < 0) continue;
        const float duration = data.animations[size_t(track.animation)].duration;
        // Wraps the time to loop the animation. "walk" at 1.25 s is at 0.25 s, which adds 30 *
        // 0.25 = 7.5 to the arm's setup x.
        const float t = std::fmod(track.time, duration);
        QxBoneState& arm = skeleton->bones[1];
        // One animation moves x and the other y, so both can play on separate tracks without
        // disturbing each other. The offset starts from the setup value, so applying the state
        // twice gives the same pose.
        if (track.animation == 0) arm.x = data.bones[1].setup.x + 30 * t;
        else arm.y = data.bones[1].setup.y + 10 * t;
    }
}

// ---- bounds ----

QxBounds* BoundsCreate() { return new QxBounds(); }
void BoundsDispose(QxBounds* bounds) { delete bounds; }

void BoundsUpdate(QxBounds* bounds, const QxSkeleton* skeleton, int32_t withBox) {
    bounds->polygons.clear();
    bounds->owners.clear();
    // Starts inside out, so the first point sets all four sides.
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    for (size_t slot = 0; slot < skeleton->slots.size(); ++slot) {
        const QxAttachment* a = skeleton->slots[slot];
        if (!a || a->type != QX_ATTACHMENT_BOUNDING_BOX) continue;
        std::vector<float> world(a->polygon.size());
        for (size_t i = 0; i + 1 < a->polygon.size(); i += 2) {
            ToWorld(SlotBoneState(skeleton, int32_t(slot)), a->polygon[i], a->polygon[i + 1], world[i], world[i + 1]);
            box[0] = std::fmin(box[0], world[i]);
            box[1] = std::fmin(box[1], world[i + 1]);
            box[2] = std::fmax(box[2], world[i]);
            box[3] = std::fmax(box[3], world[i + 1]);
        }
        bounds->polygons.push_back(world);
        bounds->owners.push_back(a);
    }
    // The old box stays when none was asked for or when no slot shows a bounding box. With the
    // bone unscaled at (100, 50), the hitbox gives 90, 40, 110, 60.
    if (withBox && !bounds->polygons.empty()) std::memcpy(bounds->box, box, sizeof box);
}

bool PolygonContains(const std::vector<float>& p, float x, float y) {
    bool inside = false;
    const size_t n = p.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        // Counts the edges crossed by a ray going right from the point; an odd count means inside.
        // An edge is taken just when its ends lie on different sides of y, so a shared corner is
        // not counted twice and a level edge never leads to a division by zero.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// The sign tells on which side of the line from a to b the point c lies; zero means it is on the
// line.
double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
    const double d1 = Cross(x3, y3, x4, y4, x1, y1), d2 = Cross(x3, y3, x4, y4, x2, y2);
    const double d3 = Cross(x1, y1, x2, y2, x3, y3), d4 = Cross(x1, y1, x2, y2, x4, y4);
    // Each segment's ends must lie strictly on opposite sides of the other. Segments that only
    // touch, or lie along the same line, do not count as crossing.
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// Polygons are kept in slot order, so where boxes overlap, the one in the lowest slot is reported.
const QxAttachment* ContainsPoint(const QxBounds* bounds, float x, float y) {
    for (size_t i = 0; i < bounds->polygons.size(); ++i)
        if (PolygonContains(bounds->polygons[i], x, y)) return bounds->owners[i];
    return nullptr;
}

const QxAttachment* IntersectsSegment(const QxBounds* bounds, float x1, float y1, float x2, float y2) {
    for (size_t k = 0; k < bounds->polygons.size(); ++k) {
        const std::vector<float>& p = bounds->polygons[k];
        const size_t n = p.size() / 2;
        // The index j trails i by one and starts at the last point, which includes the closing
        // edge. A segment that lies wholly inside a box crosses no edge and so is not reported.
        for (size_t i = 0, j = n - 1; i < n; j = i++)
            if (SegmentsCross(x1, y1, x2, y2, p[2 * j], p[2 * j + 1], p[2 * i], p[2 * i + 1])) return bounds->owners[k];
    }
    return nullptr;
}

int32_t PolygonCount(const QxBounds* bounds) { return int32_t(bounds->polygons.size()); }
int32_t Polygon(const QxBounds* bounds, int32_t i, const float** xy) {
    *xy = bounds->polygons[size_t(i)].data();
    // The count is in points, not floats: the hitbox gives 4. The pointer handed out is good until
    // the next BoundsUpdate or until the bounds are disposed of.
    return int32_t(bounds->polygons[size_t(i)].size() / 2);
}
void BoundsBox(const QxBounds* bounds, float box[4]) { std::memcpy(box, bounds->box, sizeof bounds->box); }

int32_t Init(const QxSkeletonHost* host) {
    // Only the pointer is kept, so the host's table has to stay alive as long as the plug-in is in
    // use.
    g_host = host;
    return 1;
}

}  // namespace

// Built a second time with another version word, for the refusal test.
#ifdef SKELETON_DOUBLE_WRONG_VERSION
constexpr uint32_t kVersion = QX_SKELETON_PLUGIN_VERSION + 1;
#else
constexpr uint32_t kVersion = QX_SKELETON_PLUGIN_VERSION;
#endif

// The functions above are in an unnamed namespace and reach the runner through this table alone.
// The entries are matched to the fields by position, so their order must follow the struct in the
// plug-in header. The extern in EXPORT matters as well, since a const object at this level would
// otherwise not be visible outside.
EXPORT const QxSkeletonPlugin qx_skeleton_plugin = {
    kVersion,
    Init,
    AtlasCreate,
    AtlasCreateFromFile,
    AtlasDispose,
    AtlasPageCount,
    AtlasPageName,
    AtlasPageSize,
    AtlasRegionCount,
    AtlasRegionName,
    AtlasRegionPlace,
    DataRead,
    DataReadFile,
    DataDispose,
    AnimationCount,
    AnimationName,
    AnimationDuration,
    FindAnimation,
    SkinCount,
    SkinName,
    DefaultSkin,
    SlotCount,
    SlotName,
    SlotBone,
    SlotAttachment,
    BoneCount,
    BoneName,
    BoneParent,
    FindBone,
    BoneGet,
    BoneSet,
    SkinAttachment,
    CreateRegion,
    AttachmentDispose,
    AttachmentName,
    AttachmentType,
    AttachmentTexture,
    RegionVertices,
    MeshVertexCount,
    MeshIndexCount,
    MeshIndices,
    MeshUVs,
    MeshWorldVertices,
    SkeletonCreate,
    SkeletonDispose,
    UpdateWorldTransform,
    SetSlotsToSetupPose,
    SetSkin,
    SkeletonSkin,
    GetPlace,
    SetPlace,
    SkeletonColour,
    SkeletonBoneGet,
    SkeletonBoneSet,
    DrawOrder,
    SlotColour,
    SlotAttachmentOf,
    SlotSetAttachment,
    SetYDown,
    StateDataCreate,
    SetMix,
    StateDataDispose,
    StateCreate,
    StateDispose,
    SetAnimation,
    ClearTrack,
    TrackCount,
    TrackAnimation,
    StateUpdate,
    StateApply,
    BoundsCreate,
    BoundsDispose,
    BoundsUpdate,
    ContainsPoint,
    IntersectsSegment,
    PolygonCount,
    Polygon,
    BoundsBox,
};

EXPORT int32_t skeleton_double_world_updates() { return g_worldUpdates; }
EXPORT int32_t skeleton_double_y_down() { return g_yDown; }
EXPORT int32_t skeleton_double_mix_count() { return int32_t(g_mixes.size()); }
// An index out of range returns 0 and leaves the outputs alone. The names point into the list of
// mixes, so they should be read before another mix is set, which may move the list.
EXPORT int32_t skeleton_double_mix(int32_t i, const char** from, const char** to, float* seconds) {
    if (i < 0 || size_t(i) >= g_mixes.size()) return 0;
    *from = g_mixes[size_t(i)].from.c_str();
    *to = g_mixes[size_t(i)].to.c_str();
    *seconds = g_mixes[size_t(i)].seconds;
    return 1;
}
