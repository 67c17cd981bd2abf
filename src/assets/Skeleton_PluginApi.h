/* The skeleton plug-in interface: what a shared library gives the runner so that skeleton sprites
 * load, animate, draw and collide. The runner ships no skeleton runtime; a plug-in adapts one.
 *
 * A plug-in exports one data symbol, QX_SKELETON_PLUGIN_SYMBOL, a QxSkeletonPlugin whose first
 * word is QX_SKELETON_PLUGIN_VERSION and whose function pointers are all set. The runner refuses a
 * table of another version or with a missing function, and then works without skeletons.
 *
 * Everything is opaque handles and getters. Indices (animation, skin, slot, bone) are those of the
 * skeleton data, from 0; -1 means none. Names are UTF-8, compared byte for byte; a returned name
 * stays valid while its owner lives. Texture values are the runner's texture slots, -1 none.
 * Positions are room pixels with y growing downwards once the y-down switch is on; angles degrees.
 * Plain C, so that a plug-in can be written in any language; main thread only. */
#ifndef QX_SKELETON_PLUGIN_API_H
#define QX_SKELETON_PLUGIN_API_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QX_SKELETON_PLUGIN_VERSION 0x00010000u
#define QX_SKELETON_PLUGIN_SYMBOL "qx_skeleton_plugin"

typedef struct QxAtlas QxAtlas;
typedef struct QxSkelData QxSkelData;
typedef struct QxSkeleton QxSkeleton;
typedef struct QxAttachment QxAttachment;
typedef struct QxStateData QxStateData;
typedef struct QxState QxState;
typedef struct QxBounds QxBounds;

enum { QX_ATTACHMENT_REGION = 0, QX_ATTACHMENT_BOUNDING_BOX = 1, QX_ATTACHMENT_MESH = 2, QX_ATTACHMENT_SKINNED_MESH = 3 };

/* What the runner does for the plug-in. */
typedef struct QxSkeletonHost {
    /* Makes the texture of an atlas page whose image file is `path` (or the image the runner holds
     * for the load in progress) and gives the page's size; -1 without a texture. */
    int32_t (*create_page_texture)(const char* path, int32_t* width, int32_t* height);
    void (*dispose_page_texture)(int32_t texture);
    /* A whole file through the runner's file layer, in a block the plug-in gives back with
     * free_block; null when it cannot be read. */
    void* (*read_file)(const char* path, int32_t* length);
    void (*free_block)(void* block);
} QxSkeletonHost;

/* Setup values of a bone. */
typedef struct QxBoneSetup {
    float length, x, y, rotation, scale_x, scale_y;
} QxBoneSetup;

/* A posed bone: local values, then world ones. */
typedef struct QxBoneState {
    float x, y, rotation, scale_x, scale_y;
    float world_x, world_y, world_rotation, world_scale_x, world_scale_y;
} QxBoneState;

/* An attachment made from a picture the runner already has: a one-region page over `texture`. */
typedef struct QxRegionInfo {
    const char* name;
    const char* page_name;
    int32_t texture, texture_width, texture_height;
    int32_t width, height;
    float left_u, top_v, right_u, bottom_v;
    float x, y, scale_x, scale_y, rotation;
} QxRegionInfo;

typedef struct QxSkeletonPlugin {
    uint32_t version;
    /* Called once after loading; non-zero when the plug-in can work. */
    int32_t (*init)(const QxSkeletonHost* host);

    /* ---- atlases: each page's texture comes from host->create_page_texture ---- */
    QxAtlas* (*atlas_create)(const char* text, int32_t length, const char* folder);
    QxAtlas* (*atlas_create_from_file)(const char* path);
    void (*atlas_dispose)(QxAtlas* atlas);
    int32_t (*atlas_page_count)(const QxAtlas* atlas);
    const char* (*atlas_page_name)(const QxAtlas* atlas, int32_t page);
    void (*atlas_page_size)(const QxAtlas* atlas, int32_t page, int32_t* width, int32_t* height);
    int32_t (*atlas_region_count)(const QxAtlas* atlas);
    const char* (*atlas_region_name)(const QxAtlas* atlas, int32_t region);
    void (*atlas_region_place)(const QxAtlas* atlas, int32_t region, int32_t* x, int32_t* y);

    /* ---- skeleton data, read over an atlas; a failed read writes its reason into `error` ---- */
    QxSkelData* (*data_read)(QxAtlas* atlas, const char* text, int32_t length, char* error, int32_t error_size);
    QxSkelData* (*data_read_file)(QxAtlas* atlas, const char* path, char* error, int32_t error_size);
    void (*data_dispose)(QxSkelData* data);
    int32_t (*data_animation_count)(const QxSkelData* data);
    const char* (*data_animation_name)(const QxSkelData* data, int32_t animation);
    float (*data_animation_duration)(const QxSkelData* data, int32_t animation);
    int32_t (*data_find_animation)(const QxSkelData* data, const char* name);
    int32_t (*data_skin_count)(const QxSkelData* data);
    const char* (*data_skin_name)(const QxSkelData* data, int32_t skin);
    int32_t (*data_default_skin)(const QxSkelData* data);
    int32_t (*data_slot_count)(const QxSkelData* data);
    const char* (*data_slot_name)(const QxSkelData* data, int32_t slot);
    int32_t (*data_slot_bone)(const QxSkelData* data, int32_t slot);
    /* The setup attachment's name; null for none. */
    const char* (*data_slot_attachment)(const QxSkelData* data, int32_t slot);
    int32_t (*data_bone_count)(const QxSkelData* data);
    const char* (*data_bone_name)(const QxSkelData* data, int32_t bone);
    int32_t (*data_bone_parent)(const QxSkelData* data, int32_t bone);
    int32_t (*data_find_bone)(const QxSkelData* data, const char* name);
    void (*data_bone_get)(const QxSkelData* data, int32_t bone, QxBoneSetup* out);
    void (*data_bone_set)(QxSkelData* data, int32_t bone, const QxBoneSetup* in);
    /* The attachment of that name for a slot in a skin; null when the skin has none. */
    QxAttachment* (*skin_get_attachment)(const QxSkelData* data, int32_t skin, int32_t slot, const char* name);

    /* ---- attachments ---- */
    QxAttachment* (*attachment_create_region)(QxSkelData* data, const QxRegionInfo* info);
    void (*attachment_dispose)(QxAttachment* attachment);
    const char* (*attachment_name)(const QxAttachment* attachment);
    int32_t (*attachment_type)(const QxAttachment* attachment);
    int32_t (*attachment_texture)(const QxAttachment* attachment);
    /* A region's four world corners and their texture coordinates, in the runtime's corner order. */
    void (*region_world_vertices)(const QxSkeleton* skeleton, int32_t slot, const QxAttachment* attachment,
                                  float xy[8], float uv[8]);
    int32_t (*mesh_vertex_count)(const QxAttachment* attachment);
    int32_t (*mesh_index_count)(const QxAttachment* attachment);
    const uint16_t* (*mesh_indices)(const QxAttachment* attachment);
    const float* (*mesh_uvs)(const QxAttachment* attachment);
    /* Two floats per vertex. */
    void (*mesh_world_vertices)(const QxSkeleton* skeleton, int32_t slot, const QxAttachment* attachment, float* xy);

    /* ---- skeletons ---- */
    QxSkeleton* (*skeleton_create)(QxSkelData* data);
    void (*skeleton_dispose)(QxSkeleton* skeleton);
    void (*skeleton_update_world_transform)(QxSkeleton* skeleton);
    void (*skeleton_set_slots_to_setup_pose)(QxSkeleton* skeleton);
    /* A name not found changes nothing. */
    void (*skeleton_set_skin)(QxSkeleton* skeleton, const char* name);
    int32_t (*skeleton_skin)(const QxSkeleton* skeleton);
    void (*skeleton_get_place)(const QxSkeleton* skeleton, float* x, float* y, int32_t* flip_x, int32_t* flip_y);
    void (*skeleton_set_place)(QxSkeleton* skeleton, float x, float y, int32_t flip_x, int32_t flip_y);
    void (*skeleton_colour)(const QxSkeleton* skeleton, float rgba[4]);
    void (*skeleton_bone_get)(const QxSkeleton* skeleton, int32_t bone, QxBoneState* out);
    /* Sets the local x, y, rotation and scales. */
    void (*skeleton_bone_set)(QxSkeleton* skeleton, int32_t bone, const QxBoneState* in);
    /* The slot drawn at place `order`. */
    int32_t (*skeleton_draw_order)(const QxSkeleton* skeleton, int32_t order);
    void (*slot_colour)(const QxSkeleton* skeleton, int32_t slot, float rgba[4]);
    QxAttachment* (*slot_attachment)(const QxSkeleton* skeleton, int32_t slot);
    void (*slot_set_attachment)(QxSkeleton* skeleton, int32_t slot, QxAttachment* attachment);
    void (*set_y_down)(int32_t on);

    /* ---- animation ---- */
    QxStateData* (*state_data_create)(QxSkelData* data);
    void (*state_data_set_mix)(QxStateData* state_data, const char* from, const char* to, float seconds);
    void (*state_data_dispose)(QxStateData* state_data);
    QxState* (*state_create)(QxStateData* state_data);
    void (*state_dispose)(QxState* state);
    void (*state_set_animation)(QxState* state, int32_t track, int32_t animation, int32_t loop);
    void (*state_clear_track)(QxState* state, int32_t track);
    int32_t (*state_track_count)(const QxState* state);
    int32_t (*state_track_animation)(const QxState* state, int32_t track);
    void (*state_update)(QxState* state, float seconds);
    void (*state_apply)(QxState* state, QxSkeleton* skeleton);

    /* ---- bounding-box attachments ---- */
    QxBounds* (*bounds_create)(void);
    void (*bounds_dispose)(QxBounds* bounds);
    void (*bounds_update)(QxBounds* bounds, const QxSkeleton* skeleton, int32_t with_box);
    const QxAttachment* (*bounds_contains_point)(const QxBounds* bounds, float x, float y);
    const QxAttachment* (*bounds_intersects_segment)(const QxBounds* bounds, float x1, float y1, float x2, float y2);
    int32_t (*bounds_polygon_count)(const QxBounds* bounds);
    /* The polygon's x/y pairs; its vertex count. */
    int32_t (*bounds_polygon)(const QxBounds* bounds, int32_t polygon, const float** xy);
    /* min x, min y, max x, max y */
    void (*bounds_box)(const QxBounds* bounds, float box[4]);
} QxSkeletonPlugin;

#ifdef __cplusplus
}
#endif
#endif
