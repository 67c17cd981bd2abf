// The sprite resource: a strip of equally sized frames with an origin, a collision box, optional
// per-pixel collision masks and a playback speed. Bitmap sprites draw their frames from page
// entries of the data image or from their own textures; vector and skeleton sprites keep the data
// their own drawing reads. The masks and the precise tests are in Sprite_Mask.cpp, drawing in
// Sprite_Draw.cpp. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/GR_Bitmap32.h"

class IBitmapLoader;
class ImageReader;
class TBitmap;
struct TexturePageEntry;
struct VectorSprite;
class CSkeletonSprite;

// Frees a vector sprite's items and timeline (Sprite_VectorLoad.cpp).
struct VectorSpriteDelete {
    void operator()(VectorSprite* vector) const;
};
// Frees a skeleton sprite's skeleton data and atlas (Skeleton_Sprite.cpp).
struct SkeletonSpriteDelete {
    void operator()(CSkeletonSprite* skeleton) const;
};

inline constexpr int32_t SPRITE_KIND_BITMAP = 0, SPRITE_KIND_VECTOR = 1, SPRITE_KIND_SKELETON = 2;
inline constexpr int32_t SPRITE_BBOX_AUTOMATIC = 0, SPRITE_BBOX_FULL = 1, SPRITE_BBOX_MANUAL = 2;
// Shapes of CSprite::BuildFrameMask.
inline constexpr int32_t SPRITE_MASK_PRECISE = 0, SPRITE_MASK_RECTANGLE = 1, SPRITE_MASK_ELLIPSE = 2,
                         SPRITE_MASK_DIAMOND = 3;
// The frame count of a skeleton sprite: its frames are animation frames and never wrap.
inline constexpr int32_t SPRITE_SKELETON_FRAMES = 2147483647;

// Where a frame's pixels are: a texture slot, or the handle of a texture-page entry
// (render/GR_TPage.h). Users check the kind before they use the value, and the value when they use
// it: a handle names nothing once its entry is freed.
struct SpriteFrameRef {
    enum Kind : uint8_t { NONE, SLOT, PAGE_ENTRY };
    Kind kind = NONE;
    int32_t value = -1;
};

// Where a mask is placed for a precise test: the frame, the instance's box (inclusive, room
// pixels), its position in whole pixels, and its scales and angle (degrees, counter-clockwise).
struct SpritePose {
    int32_t frame;
    int32_t left, top, right, bottom;
    int32_t x, y;
    float xscale, yscale, angle;
};

// A box {left, top, right, bottom}, inclusive.
struct SpriteBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// How image data becomes frames (sprites made at run time): the frame count the strip is cut
// into, the flags, the origin, and whether the image keeps its own alpha (no background removal,
// no smoothing) or goes the opaque way with the background removed when transparent.
struct SpriteLoadOptions {
    int32_t frames = 1;
    bool precise = false, transparent = false, smooth = false;
    int32_t xOrigin = 0, yOrigin = 0;
    bool keepFileAlpha = false;
};

// The encoded image kinds a run-time sprite decodes, told apart by their first bytes.
enum class SpriteImageKind { Unknown, Png, Jpeg, Gif };
SpriteImageKind Sprite_SniffImage(const uint8_t* bytes, size_t size);

// Whether (px, py) lies inside the ellipse inscribed in the integer rectangle; centre and radii by
// integer division. A radius of 0 (a rectangle two pixels across) holds only its centre line.
bool Ellipse_ContainsPoint(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, double px, double py);

class CSprite {
public:
    CSprite();
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Frees what the sprite owns and restores the defaults; the playback speed, the separate-masks
    // flag, the packed masks and the vector-from-image flag stay, and so do the name and index,
    // which belong to the table's slot.
    void Clear();
    // One "SPRT" entry; `entry` starts at it and may see the rest of its chunk. A count or length
    // that leaves the chunk records a fault on the reader.
    void LoadFromChunk(ImageReader& entry, bool newerFormat);

    // The frame modulo the frame count (a negative remainder plus the count); 0 without frames.
    int32_t WrapFrame(int32_t frame) const;
    // None for vector sprites and sprites without frames; the page entry when the sprite draws
    // from the data image's pages, else the frame's texture slot.
    SpriteFrameRef GetTexture(int32_t frame) const;
    void SetBoundingBoxMode(int32_t mode);
    // Only in manual mode.
    void SetBoundingBox(const SpriteBox& box);
    void ComputeBoundingBox();
    void ComputeBoundingRadius();
    // The part of the frame that shows: the page entry's trimmed rectangle, or the opaque bounds of
    // the frame bitmap; zeros for a frame outside 0..count-1.
    SpriteBox GetFrameBounds(int32_t frame) const;
    bool HasPageEntries() const { return !m_pageEntries.empty(); }
    // Page entries shared with the data image (or with the sprite they were copied from).
    bool DrawsFromSharedPages() const { return HasPageEntries() && !m_ownPageEntries; }

    // ---- sprites made at run time (Sprite_RuntimeFrames.cpp) ----
    // A ".json" file that makes a skeleton, else the file's bytes as an image (JPEG or GIF by their
    // first bytes, anything else as PNG); the name is a script-level one (save area first, then
    // the program's folder). False, the sprite as it was, when nothing could be loaded.
    bool LoadFromFile(const char* name, const SpriteLoadOptions& options);
    // Decodes image bytes of the given kind and cuts them into frames; false, the sprite as it
    // was, when the decode fails.
    bool LoadEncoded(SpriteImageKind kind, const uint8_t* bytes, uint32_t size, const SpriteLoadOptions& options);
    // 0xAARRGGBB pixels cut into frames, with textures, page entries, box and masks.
    void LoadFromPixels(const uint32_t* pixels, int32_t width, int32_t height, const SpriteLoadOptions& options);
    // Cuts the loader's first image into `frames` equal frames side by side; columns right of the
    // last frame are not used. The count is at least 1 and at most the image's width, so every
    // frame is at least one pixel wide.
    void LoadStrip(const IBitmapLoader& loader, bool transparent, bool smooth, int32_t frames, bool keepFileAlpha);
    // One frame from a captured bitmap; `alphaPath` keeps the bitmap's alpha.
    void CreateFromBitmap(const TBitmap& bitmap, bool precise, bool transparent, bool smooth, bool preload,
                          int32_t xOrigin, int32_t yOrigin, bool alphaPath);
    // Appends a frame, resized to the sprite's size (nearest neighbour). A sprite that draws from
    // the data image's pages reads its frames back first; when that fails nothing changes.
    void AddFrameFromBitmap(const TBitmap& bitmap, bool removeBack, bool smooth, bool alphaPath);
    // A copy of a bitmap sprite (nothing for other kinds): shared page entries stay shared,
    // frame bitmaps are copied and get textures of their own.
    void CopyFrom(const CSprite& source);
    // Frame bitmaps read from the page textures, each the untrimmed size with the trimmed margins
    // 0; false, nothing changed, when a frame cannot be read.
    bool ReadBackFrames();
    // Frames read back from the pages replace the shared page entries with own ones; false when
    // the sprite does not draw from shared pages or a frame cannot be read.
    bool TakeOwnFrames();
    // Appends the source's frames resized to this sprite's size; both must hold frame bitmaps.
    void Merge(const CSprite& source);
    // Alpha of every frame from the brightness of the source's frame (index modulo its count).
    void SetAlphaFromSprite(const CSprite& source);
    // Nothing for a sprite that draws from shared pages.
    void CreateTextures();
    void MakePageEntries();
    void FreeTextures();
    // Textures, page entries, bounding box and precise masks made anew from the frame bitmaps.
    void RebuildFromBitmaps();
    // A copy of frame `frame` (0..count-1) as a 32-bit bitmap of bytes red, green, blue, alpha,
    // ready for PNG writing; null without a frame bitmap there.
    std::unique_ptr<TBitmap> GetFrameBitmap(int32_t frame) const;
    const std::vector<CBitmap32>& FrameBitmaps() const { return m_bitmaps; }

    // ---- collision masks (Sprite_Mask.cpp) ----
    // Expands the packed masks of the data image once.
    void ExpandMasks() const;
    void FreeMasks();
    void BuildPreciseMasks();
    void SetPrecise(bool precise);
    void BuildCollisionMasks(bool separate, int32_t bboxMode, const SpriteBox& box, int32_t kind, int32_t tolerance);
    void BuildFrameMask(const std::vector<uint8_t>* previous, std::vector<uint8_t>& mask, const CBitmap32& bitmap,
                        int32_t kind, int32_t tolerance) const;
    // Masks of a vector sprite from run-length bytes: each byte b writes (b & 0x7F) + 1 bytes of
    // b >> 7, and no mask is written past its end.
    void SetVectorMasks(const std::vector<std::vector<uint8_t>>& runs);
    bool MasksReady() const { return m_masksReady; }
    bool SeparateMasks() const { return m_separateMasks; }
    int32_t MaskCount() const { return int32_t(m_masks.size()); }
    // The mask of a frame (the frame modulo the mask count); null without masks.
    const std::vector<uint8_t>* FrameMask(int32_t frame) const;

    // Precise tests against the mask of a posed frame, in room pixels. The callers have already
    // found the boxes meeting. Without masks each answers true.
    bool CollidePoint(const SpritePose& pose, int32_t px, int32_t py) const;
    bool CollideRectangle(const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // The ellipse inscribed in the rectangle.
    bool CollideEllipse(const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // A segment clipped to the instance box.
    bool CollideLine(const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // Whether this posed mask and the other's overlap; a sprite without masks is solid.
    bool PreciseCollision(const SpritePose& pose, const CSprite& other, const SpritePose& otherPose) const;

    // ---- drawing (Sprite_Draw.cpp) ----
    // Colours are 0xBBGGRR, angles degrees counter-clockwise.
    void Draw(int32_t frame, float x, float y);
    void DrawExt(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                 float alpha);
    void DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                  float yscale, uint32_t colour, float alpha);
    void DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                     uint32_t colour4, float alpha);
    void DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour, float alpha);
    void DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                   float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha);
    void DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha);

    // ---- vector sprites (Sprite_Vector*.cpp) ----
    // Reads vector data at the reader's cursor (Sprite_Vector.h) and makes this a vector sprite
    // with that origin; false, with a fault on the reader, when the data is damaged.
    bool LoadVectorData(ImageReader& data, int32_t xOrigin, int32_t yOrigin);
    // A ".qxs" file read whole (save area first, then the program's folder) as vector data; false
    // when it cannot be read or its data is damaged.
    bool LoadVectorFile(const char* name, int32_t xOrigin, int32_t yOrigin);
    void FreeVectorData();
    const VectorSprite* GetVectorData() const { return m_vector.get(); }
    // A frame (wrapped) placed at (x, y) with its origin, scales, angle (degrees) and colour.
    void DrawVector(int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha);
    void DrawVectorTiled(int32_t frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                         float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                         float alpha);

    int32_t m_bboxMode = SPRITE_BBOX_AUTOMATIC;
    int32_t m_bboxLeft = 0, m_bboxTop = 0, m_bboxRight = 0, m_bboxBottom = 0;
    int32_t m_numb = 0;  // frames
    int32_t m_width = 1, m_height = 1;
    int32_t m_xOrigin = 0, m_yOrigin = 0;
    int32_t m_boundingRadius = 0;
    bool m_preciseCollision = true;
    bool m_transparent = true;
    bool m_smooth = false;
    bool m_preload = true;
    bool m_ownPageEntries = false;
    // Frame bitmaps of sprites made at run time, and the texture slots made from them (-1 freed).
    std::vector<CBitmap32> m_bitmaps;
    std::vector<int32_t> m_textures;
    // One per frame, the handle of its texture-page entry; -1 for a frame without one.
    std::vector<int32_t> m_pageEntries;
    const char* m_pName = nullptr;  // the table's text
    int32_t m_index = 0;
    float m_playbackSpeed = 30.0f;  // frames per second of the sprite's own animation
    int32_t m_kind = SPRITE_KIND_BITMAP;
    bool m_vectorFromImage = false;
    // Data that the vector and skeleton drawing read: image offset and byte count of the vector
    // data, and of the skeleton's texts and atlas image with the atlas page size.
    uint32_t m_vectorData = 0, m_vectorDataLength = 0;
    uint32_t m_skeletonText = 0, m_skeletonTextLength = 0;
    uint32_t m_atlasText = 0, m_atlasTextLength = 0;
    uint32_t m_atlasImage = 0, m_atlasImageLength = 0;
    uint32_t m_atlasWidth = 0, m_atlasHeight = 0;
    // The skeleton of a skeleton sprite (Skeleton_Sprite.h). One from the data image is loaded on
    // first need, a lazy fill that may happen under a const sprite; it stays, invalid, when the
    // load fails, so that the load is tried once.
    // Shared with the skeleton states made from it, which keep it alive when the sprite is cleared.
    mutable std::shared_ptr<CSkeletonSprite> m_skeleton;

private:
    // Mask bytes, one per frame pixel (0 or 1). Expanding the packed masks is a lazy cache fill,
    // so it may happen under a const sprite.
    mutable std::vector<std::vector<uint8_t>> m_masks;
    mutable bool m_masksReady = false;
    mutable bool m_separateMasks = true;
    // The bit-packed masks of the data image, copied out of it: count, then the rows.
    int32_t m_packedMaskCount = 0;
    std::vector<uint8_t> m_packedMasks;

    std::unique_ptr<VectorSprite, VectorSpriteDelete> m_vector;

    bool ReadPackedMasks(ImageReader& entry);
    // Frees the own page entries and forgets every page entry.
    void DropPageEntries();
    // The largest distance from the origin to a corner of the box, truncated.
    void ComputeVectorRadius();
    // The live page entry of frame `frame` (0..count-1); null when it has none.
    TexturePageEntry* FramePageEntry(int32_t frame) const;
    // Draws a bitmap frame (wrapped) through the page-entry routine when the sprite has page
    // entries, else through the texture-slot routine, with the same further arguments; a routine
    // that fails writes the drawing error.
    template <typename OnEntry, typename OnSlot, typename... Args>
    void DrawBitmapFrame(int32_t frame, OnEntry onEntry, OnSlot onSlot, Args... args) const;
    void ReportDrawFailure() const;
    // One mask per frame from its bitmap (or shape), as BuildCollisionMasks describes.
    void BuildCollisionMasksFrom(bool separate, int32_t kind, int32_t tolerance);
};

// How many times packed masks were expanded.
int32_t Sprite_MaskExpansions();
