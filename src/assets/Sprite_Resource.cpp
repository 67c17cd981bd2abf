/*
 * Loads sprites from their entries in the data image, tells drawing where a frame's pixels are,
 * and computes the collision box and bounding radius. LoadFromChunk first resets the sprite
 * through Clear, then reads the fields in stored order and branches on the kind. Bitmap sprites
 * end up with page-entry handles and a copy of their packed masks, which ExpandMasks unpacks
 * later. The m_ownPageEntries flag ties the parts together: it decides whether DropPageEntries
 * frees the handles and whether GetTexture answers with a page entry or a texture slot.
 */
#include "assets/Sprite_Resource.h"

#include <algorithm>
#include <cmath>

#include "assets/Sprite_Vector.h"
#include "image/Image_Reader.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"

namespace {

// Found where the frame count would stand, this value announces the longer layout with a format
// word and a kind.
constexpr uint32_t kExtendedLayout = 0xFFFFFFFF;
constexpr uint32_t kPageEntrySize = 22;

}  // namespace

CSprite::CSprite() { Clear(); }

CSprite::~CSprite() { Clear(); }

void CSprite::Clear() {
    FreeVectorData();
    m_vectorData = m_vectorDataLength = 0;
    m_skeletonText = m_skeletonTextLength = m_atlasText = m_atlasTextLength = 0;
    m_atlasImage = m_atlasImageLength = m_atlasWidth = m_atlasHeight = 0;
    m_skeleton.reset();
    // Has to run while m_ownPageEntries still tells whether the handles are this sprite's to free.
    DropPageEntries();
    m_bitmaps.clear();
    // The slots are freed while m_textures still lists them; clearing the vector first would lose
    // them.
    FreeTextures();
    m_textures.clear();
    m_numb = 0;
    m_bboxLeft = m_bboxTop = m_bboxRight = m_bboxBottom = 0;
    m_width = m_height = 1;
    m_transparent = true;
    m_smooth = false;
    m_preload = true;
    m_bboxMode = SPRITE_BBOX_AUTOMATIC;
    m_preciseCollision = true;
    m_xOrigin = m_yOrigin = 0;
    FreeMasks();
    m_kind = SPRITE_KIND_BITMAP;
}

void CSprite::DropPageEntries() {
    // Shared handles are only forgotten, because the data image or another sprite still uses them.
    if (m_ownPageEntries)
        for (const int32_t handle : m_pageEntries) GR_TPE_Free(handle);
    m_ownPageEntries = false;
    m_pageEntries.clear();
}

void CSprite::FreeTextures() {
    for (int32_t& slot : m_textures) {
        if (slot >= 0) GR_Texture_Free(slot);
        // Marking the slot makes a second call harmless, and the vector keeps its length so that
        // frame indices still match.
        slot = -1;
    }
}

bool CSprite::ReadPackedMasks(ImageReader& entry) {
    const uint32_t count = entry.U32();
    // Worked out in 64 bits so that a damaged size cannot wrap. A frame of 10 by 16 takes 2 bytes
    // a row and 32 bytes a mask.
    const uint64_t rowBytes = m_width > 0 ? (uint64_t(m_width) + 7) / 8 : 0;
    const uint64_t maskBytes = rowBytes * uint64_t(std::max(m_height, 0));
    // Masks of a sprite without pixels take no bytes; counting each as one still bounds their
    // number by the chunk.
    if (!entry.Ok() || !entry.Fits(count, uint32_t(std::clamp<uint64_t>(maskBytes, 1, UINT32_MAX)), "sprite masks"))
        return false;
    m_packedMaskCount = int32_t(count);
    // Position and Begin count from the same base, so their difference is the cursor's distance
    // from the reader's first byte.
    const uint8_t* first = entry.Bytes() + (entry.Position() - entry.Begin());
    m_packedMasks.assign(first, first + count * maskBytes);
    m_separateMasks = m_packedMaskCount == m_numb;
    return true;
}

void CSprite::LoadFromChunk(ImageReader& entry, bool newerFormat) {
    Clear();
    // Clear keeps the packed masks, so those of an earlier load must be dropped here.
    m_packedMaskCount = 0;
    m_packedMasks.clear();
    entry.Skip(4);  // the name: the table keeps it
    m_width = entry.I32();
    m_height = entry.I32();
    // The entry stores the box as left, right, bottom, top, which differs from the order used
    // elsewhere; these reads must not be rearranged.
    m_bboxLeft = entry.I32();
    m_bboxRight = entry.I32();
    m_bboxBottom = entry.I32();
    m_bboxTop = entry.I32();
    m_transparent = entry.U32() != 0;
    m_smooth = entry.U32() != 0;
    m_preload = entry.U32() != 0;
    m_bboxMode = entry.I32();
    m_preciseCollision = entry.U32() != 0;
    m_xOrigin = entry.I32();
    m_yOrigin = entry.I32();
    uint32_t frames = entry.U32();
    bool bitmapFrames = frames != kExtendedLayout;
    if (!bitmapFrames) {
        entry.Skip(4);  // the format word
        m_kind = entry.I32();
        if (newerFormat) m_playbackSpeed = entry.F32();
        // The marker must not be taken for a count. In the older format a bitmap sprite with this
        // layout keeps 0 frames.
        frames = 0;
        if (m_kind == SPRITE_KIND_BITMAP) {
            bitmapFrames = true;
            if (newerFormat) frames = entry.U32();
        } else if (m_kind == SPRITE_KIND_VECTOR) {
            entry.Skip(4);
            m_vectorFromImage = true;
            m_vectorData = entry.Position();
            m_vectorDataLength = entry.Remaining();
            ImageReader data = entry.Rest();
            LoadVectorData(data, m_xOrigin, m_yOrigin);
        } else if (m_kind == SPRITE_KIND_SKELETON) {
            entry.Skip(4);
            m_skeletonTextLength = entry.U32();
            m_atlasTextLength = entry.U32();
            m_atlasImageLength = entry.U32();
            m_atlasWidth = entry.U32();
            m_atlasHeight = entry.U32();
            // The three blocks lie back to back: with the text at 5000 and lengths of 100 and 40,
            // the atlas text starts at 5100 and the image at 5140.
            m_skeletonText = entry.Position();
            m_atlasText = m_skeletonText + m_skeletonTextLength;
            m_atlasImage = m_atlasText + m_atlasTextLength;
            // Added in 64 bits so that three large lengths cannot wrap to a small sum. The result
            // is not used here; a misfit is recorded on the reader.
            entry.Fits(uint64_t(m_skeletonTextLength) + m_atlasTextLength + m_atlasImageLength, 1, "skeleton data");
            m_numb = SPRITE_SKELETON_FRAMES;
        }
    }
    // Each frame needs a 4-byte offset, so the check bounds the count before anything is allocated
    // for it.
    if (!bitmapFrames || !entry.Ok() || !entry.Fits(frames, 4, "sprite frames")) return;
    m_numb = int32_t(frames);
    m_pageEntries.assign(frames, -1);
    // Frame offsets count from the start of the whole image, not from this entry.
    const ImageReader image = entry.Whole();
    for (int32_t& page : m_pageEntries) {
        const uint32_t offset = entry.U32();
        // An offset of 0 or an entry that does not fit leaves the handle at -1, and GetTexture
        // then reports no texture for that frame.
        if (offset != 0 && image.View(offset, kPageEntrySize, "texture page entry").Ok())
            page = GR_TPE_FromImage(offset);
    }
    // The box from the entry is kept; only the radius is derived, from the size and origin just
    // read.
    if (ReadPackedMasks(entry)) ComputeBoundingRadius();
}

int32_t CSprite::WrapFrame(int32_t frame) const {
    if (m_numb <= 0) return 0;
    // With 4 frames, 5 becomes 1 and -1 becomes 3.
    const int32_t wrapped = frame % m_numb;
    return wrapped < 0 ? wrapped + m_numb : wrapped;
}

SpriteFrameRef CSprite::GetTexture(int32_t frame) const {
    if (m_kind == SPRITE_KIND_VECTOR || m_numb <= 0) return {};
    const auto index = size_t(WrapFrame(frame));
    // A sprite with its own page entries goes on to the texture slots below, although
    // m_pageEntries is not empty.
    if (!m_pageEntries.empty() && !m_ownPageEntries) {
        if (index >= m_pageEntries.size() || m_pageEntries[index] < 0) return {};
        return {SpriteFrameRef::PAGE_ENTRY, m_pageEntries[index]};
    }
    if (index >= m_textures.size() || m_textures[index] < 0) return {};
    return {SpriteFrameRef::SLOT, m_textures[index]};
}

void CSprite::SetBoundingBoxMode(int32_t mode) {
    if (mode < SPRITE_BBOX_AUTOMATIC || mode > SPRITE_BBOX_MANUAL || mode == m_bboxMode) return;
    m_bboxMode = mode;
    // When the new mode is manual the current box is kept, and SetBoundingBox can change it from
    // then on.
    ComputeBoundingBox();
}

void CSprite::SetBoundingBox(const SpriteBox& box) {
    if (m_bboxMode != SPRITE_BBOX_MANUAL) return;
    // Stored as given, without limiting it to the frame; BuildFrameMask does its own clipping.
    m_bboxLeft = box.left;
    m_bboxTop = box.top;
    m_bboxRight = box.right;
    m_bboxBottom = box.bottom;
}

void CSprite::ComputeBoundingRadius() {
    float largest = 0;
    // Tries the four corners of the frame and keeps the farthest from the origin. A 32 by 32 frame
    // with origin (16, 16) gives the root of 512, about 22.6, rounded up to 23.
    for (const int64_t cx : {int64_t(0), int64_t(m_width)}) {
        for (const int64_t cy : {int64_t(0), int64_t(m_height)}) {
            // Squares in double: exact for every frame a texture can hold, and defined for the
            // sizes and origins a damaged entry may give.
            const auto dx = double(cx - m_xOrigin), dy = double(cy - m_yOrigin);
            largest = std::max(largest, std::ceil(std::sqrt(float(dx * dx) + float(dy * dy))));
        }
    }
    // Limited before the cast, since converting a float beyond the integer range is undefined.
    m_boundingRadius = int32_t(std::min(double(largest), 2147483647.0));
}

void CSprite::ComputeBoundingBox() {
    // Comes before the manual check, so the radius is refreshed in every mode.
    ComputeBoundingRadius();
    if (m_bboxMode == SPRITE_BBOX_MANUAL) return;
    SpriteBox box{0, 0, m_width - 1, m_height - 1};
    if (m_transparent && m_bboxMode != SPRITE_BBOX_FULL) {
        if (m_numb <= 0) {
            box = {};
        } else if (m_kind == SPRITE_KIND_VECTOR && m_vector) {
            box = Vector_Box(m_vector->left, m_vector->top, m_vector->right, m_vector->bottom);
        } else if (m_bitmaps.empty()) {
            return;  // data-image and skeleton sprites keep the box they came with
        } else {
            // Starts reversed so that the first frame with opaque pixels sets all four sides.
            // Bounds of 4..10 and 2..8 across two frames join to 2..10.
            box = {m_width - 1, m_height - 1, 0, 0};
            for (const CBitmap32& bitmap : m_bitmaps) {
                const auto [left, top, right, bottom] = bitmap.GetOpaqueBounds();
                // A blank frame is skipped, as its reversed bounds would distort the joined box.
                if (!bitmap.IsValid() || left > right || top > bottom) continue;
                box = {std::min(box.left, left), std::min(box.top, top), std::max(box.right, right),
                       std::max(box.bottom, bottom)};
            }
        }
    }
    m_bboxLeft = box.left;
    m_bboxTop = box.top;
    m_bboxRight = box.right;
    m_bboxBottom = box.bottom;
}

TexturePageEntry* CSprite::FramePageEntry(int32_t frame) const {
    // A negative frame turns into a huge index and fails the size check.
    const auto index = size_t(frame);
    return index < m_pageEntries.size() ? GR_TPE_Get(m_pageEntries[index]) : nullptr;
}

SpriteBox CSprite::GetFrameBounds(int32_t frame) const {
    if (frame < 0 || frame >= m_numb) return {};
    // Page entries, shared or own, take precedence over frame bitmaps.
    if (!m_pageEntries.empty()) {
        const TexturePageEntry* entry = FramePageEntry(frame);
        if (!entry) return {};
        return {entry->xOffset, entry->yOffset, entry->xOffset + entry->width, entry->yOffset + entry->height};
    }
    if (m_kind == SPRITE_KIND_VECTOR && m_vector && size_t(frame) < m_vector->frames.size()) {
        const VectorFrame& f = m_vector->frames[size_t(frame)];
        return Vector_Box(f.left, f.top, f.right, f.bottom);
    }
    if (m_kind == SPRITE_KIND_BITMAP && size_t(frame) < m_bitmaps.size()) {
        const auto [left, top, right, bottom] = m_bitmaps[size_t(frame)].GetOpaqueBounds();
        return {left, top, right, bottom};
    }
    return {};
}
