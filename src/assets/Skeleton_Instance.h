// The skeleton state of one instance whose sprite is a skeleton sprite (or of one draw): its
// skeleton, animation tracks and mixes, skin, attachments (also ones made from sprite frames),
// bones, bounding-box attachments and the frame it was last posed for. Animation time advances
// only when the skeleton is posed for another frame: one frame is 1/s seconds, s the game's frame
// rate. Collisions test the bounding-box attachments (Skeleton_Collision.cpp). Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/Skeleton_PluginApi.h"

class CInstance;
class CSkeletonSprite;
class CSprite;
struct SpritePose;

// Animation tracks a script may use: a runtime keeps an entry for every track up to the highest
// one set, so a track number from a script is bounded before it gets there.
inline constexpr int32_t SKELETON_MAX_TRACKS = 1024;

// How a skeleton is posed: its frame, position, scales and angle (degrees).
struct SkeletonPose {
    int32_t frame;
    float x, y, xscale, yscale, angle;
};

// What the skeleton state needs from the instances above it; installed at start-up.
struct SkeletonHooks {
    // The instance's skeleton state (made on first need), null when its sprite is no skeleton.
    class CSkeletonInstance* (*instanceSkeleton)(CInstance* instance) = nullptr;
    void (*setImageIndex)(CInstance* instance, double index) = nullptr;
    // The instance's "other" event 58, run before the world transform of a pose it asked for.
    void (*performPoseEvent)(CInstance* instance) = nullptr;
    // The current room's speed; false without a room.
    bool (*roomSpeed)(double& speed) = nullptr;
};
void Skeleton_InstallHooks(const SkeletonHooks& hooks);
const SkeletonHooks& Skeleton_Hooks();

// Frames per second of skeleton animation: the game timer's rate (truncated) in the layer format,
// else the room's speed, else 30.
int32_t Skeleton_FramesPerSecond();

// The instance whose own sprite is being drawn (default drawing and draw_self set it around the
// draw), so that the sprite draws with that instance's skeleton state; null otherwise.
void Skeleton_SetDrawnInstance(CInstance* instance);
CInstance* Skeleton_DrawnInstance();
// The drawn instance for the scope's life; the one before it comes back after.
class SkeletonDrawnScope {
public:
    explicit SkeletonDrawnScope(CInstance* instance) : m_previous(Skeleton_DrawnInstance()) {
        Skeleton_SetDrawnInstance(instance);
    }
    ~SkeletonDrawnScope() { Skeleton_SetDrawnInstance(m_previous); }
    SkeletonDrawnScope(const SkeletonDrawnScope&) = delete;
    SkeletonDrawnScope& operator=(const SkeletonDrawnScope&) = delete;

private:
    CInstance* m_previous;
};

class CSkeletonInstance {
public:
    // A fresh state for the sprite's skeleton (first animation, default skin); null when it has
    // none or the runtime cannot make one.
    static CSkeletonInstance* Create(const CSprite* sprite);
    static std::unique_ptr<CSkeletonInstance> Make(CSkeletonSprite& sprite);
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;
    // A state set up like this one, for instance_copy.
    CSkeletonInstance* Clone() const;

    // Poses the skeleton for a frame; with an instance its pose event runs before the world
    // transform, which is recomputed only when the pose changed or an instance is given.
    void Pose(const SkeletonPose& pose, CInstance* instance = nullptr);
    // The frame `time` seconds into the current animation.
    void PoseAtTime(float time, float x, float y, float xscale, float yscale, float angle);

    // Null names mean the first animation, or the default skin. A track outside
    // 0..SKELETON_MAX_TRACKS-1 changes nothing.
    void SetAnimation(const char* name);
    void SetAnimationTrack(const char* name, int32_t track);
    void ClearTrack(int32_t track);
    void SetMix(const char* from, const char* to, float seconds);
    void SetSkin(const char* name);
    void SetSlotsToSetupPose();
    // Null `attachment` clears the slot.
    void SetAttachment(const char* slot, const char* attachment);
    void CreateAttachmentFromSprite(const char* name, const CSprite& sprite, int32_t frame, float x, float y,
                                    float xscale, float yscale, float rotation);

    // "" when the track has no animation.
    std::string GetAnimationName(int32_t track) const;
    // 0, with a console warning, for a name not found.
    double GetAnimationDuration(const char* name) const;
    std::string GetSkinName() const;
    std::string GetAttachmentName(const char* slot) const;
    // Seconds of the current animation; 0 without one.
    double AnimationDuration() const;

    // The ds map `map` filled from, or read into, the bone; false when the bone or map is missing.
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(const char* bone, int32_t map) const;
    bool SetBoneState(const char* bone, int32_t map);

    // ---- bounds and collision (Skeleton_Collision.cpp); each poses the skeleton first ----
    // The posed box {left, top, right, bottom}, rounded; false, without posing, when the previous
    // pose found no bounding-box polygon (or there was none yet).
    bool GetBoundingBox(const SkeletonPose& pose, int32_t box[4]);
    bool CollidePoint(const SkeletonPose& pose, double px, double py);
    bool CollideLine(const SkeletonPose& pose, double x1, double y1, double x2, double y2);
    bool CollideRectangle(const SkeletonPose& pose, double x1, double y1, double x2, double y2);
    bool CollideEllipse(const SkeletonPose& pose, double x1, double y1, double x2, double y2);
    bool CollideInstance(const SkeletonPose& pose, CSkeletonInstance& other, const SkeletonPose& otherPose);
    bool CollideSprite(const SkeletonPose& pose, const CSprite& other, const SpritePose& otherPose);

    // ---- drawing (Skeleton_Draw.cpp) ----
    void DrawSlots(uint32_t colour, float alpha) const;
    void DrawBounds() const;

    bool m_drawCollision = false;

    QxSkeleton* Skeleton() const { return m_skeleton; }
    QxBounds* Bounds() const { return m_bounds; }
    int32_t LastFrame() const { return m_lastFrame; }

private:
    // An attachment made from a sprite frame, with what remakes it in a copy.
    struct CreatedAttachment {
        QxAttachment* attachment;
        QxRegionInfo info;  // without its names, which are kept below
        std::string name, pageName;
        QxRegionInfo Info() const;
    };

    explicit CSkeletonInstance(CSkeletonSprite& sprite);
    void Setup();
    void SetTrackAnimation(int32_t track, int32_t animation);
    int32_t FindSlot(const char* name) const;
    QxAttachment* FindAttachment(int32_t slot, const char* name) const;
    void CreateAttachment(const QxRegionInfo& info);
    void CopyFrom(const CSkeletonInstance& other);

    CSkeletonSprite& m_sprite;
    // Keeps the sprite's skeleton data and atlas alive when the sprite is deleted or replaced while
    // an instance still wears this state; released after the destructor disposed of the state.
    std::shared_ptr<CSkeletonSprite> m_owner;
    QxSkelData* m_data;
    int32_t m_lastFrame = 0;
    float m_baseScaleX = 1, m_baseScaleY = 1;
    std::vector<CreatedAttachment> m_created;
    QxSkeleton* m_skeleton = nullptr;
    QxBounds* m_bounds = nullptr;
    int32_t m_currentAnimation = -1;
    QxState* m_state = nullptr;
    QxStateData* m_stateData = nullptr;
};
