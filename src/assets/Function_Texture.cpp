// The texture builtins. A texture value is a texture-page entry's handle when the page-entry table
// says it names a live entry, else a texture slot number: the two ranges never meet (slots stay
// below the first handle), and a stale or made-up handle is never followed, only taken as a
// slot, which no slot in use has.
#include <cmath>
#include <string>

#include "assets/Background_Table.h"
#include "assets/Font_Table.h"
#include "assets/Function_Draw.h"
#include "assets/Function_DrawArgs.h"
#include "assets/Function_DrawRoutines.h"
#include "assets/Sprite_Table.h"
#include "core/Error_Runtime.h"
#include "core/Value_Internal.h"
#include "render/GR_State.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"

namespace {

constexpr const char* kNoSprite = "Trying to get texture from non-existing sprite.";
constexpr const char* kNoBackground = "Trying to get texture from non-existing background.";
constexpr const char* kNoFont = "trying to get texture from non-existing font";

void Report(const char* text) { Error_ReportRuntime(text, false); }

void SetHandle(ScriptValue& result, int64_t handle) {
    result = ScriptValue::FromPointer(reinterpret_cast<void*>(intptr_t(handle)));
}

// A slot in use, or -1.
int32_t SlotInUse(intptr_t handle) {
    if (GR_TPE_Get(handle) || handle < 0 || handle >= GR_TEXTURE_MAX_SLOTS) return -1;
    return GR_Texture_Exists(int32_t(handle)) ? int32_t(handle) : -1;
}

// The four or eight UV values of a handle: a page entry's place in its page, else the whole
// texture.
void ReturnUVs(ScriptValue& result, intptr_t handle, bool eight) {
    const TexturePageEntry* p = GR_TPE_Get(handle);
    if (!p) {
        if (eight) return Graphics_ReturnRealArray(result, {0, 0, 1, 1, 0, 0, 1, 1});
        return Graphics_ReturnRealArray(result, {0, 0, 1, 1});
    }
    const TextureEntry* page = GR_Texture_Get(GR_TPE_PageSlot(*p));
    const double tw = page ? page->invWidth : 1.0, th = page ? page->invHeight : 1.0;
    const double u0 = p->x * tw, v0 = p->y * th, u1 = (p->x + p->cropWidth) * tw, v1 = (p->y + p->cropHeight) * th;
    if (!eight) return Graphics_ReturnRealArray(result, {u0, v0, u1, v1});
    const auto ratio = [](int16_t part, int16_t whole) { return whole != 0 ? double(part) / double(whole) : 0.0; };
    Graphics_ReturnRealArray(result, {u0, v0, u1, v1, double(p->xOffset), double(p->yOffset),
                                      ratio(p->width, p->untrimmedWidth), ratio(p->height, p->untrimmedHeight)});
}

// A sprite frame's handle (a frame below 0 is the instance's frame); false after the report
// when there is no bitmap frame to give.
bool SpriteFrameHandle(CInstance* self, const DrawArgs& a, const char* routine, bool anyKindReportsVector,
                       ScriptValue& result, int64_t& handle) {
    const CSprite* sprite = Sprite_Get(a.I(0));
    if (!sprite) {
        Report(kNoSprite);
        return false;
    }
    if (sprite->m_kind != SPRITE_KIND_BITMAP) {
        const bool skeleton = sprite->m_kind == SPRITE_KIND_SKELETON && !anyKindReportsVector;
        Report((std::string(routine) +
                (skeleton ? ": not supported for skeleton based sprites" : ": not supported for vector sprites"))
                   .c_str());
        if (!anyKindReportsVector) SetHandle(result, -1);
        return false;
    }
    int32_t frame = a.I(1);
    DrawInstancePose pose;
    if (frame < 0 && self && Draw_Hooks().instancePose && Draw_Hooks().instancePose(self, pose))
        frame = int32_t(std::floor(pose.imageIndex));
    const SpriteFrameRef ref = sprite->GetTexture(frame);
    handle = ref.kind == SpriteFrameRef::NONE ? -1 : ref.value;
    return true;
}

// A background's or font's page entry while it names one, else its own texture slot.
int64_t PageOrSlot(int32_t page, int32_t slot) { return GR_TPE_Get(page) ? page : slot; }
int64_t HandleOf(const CBackground& background) {
    return PageOrSlot(background.GetPageHandle(), background.GetTextureSlot());
}
int64_t HandleOf(const CFontVn& font) { return PageOrSlot(font.GetPageHandle(), font.GetTexture()); }

// The handle of a background or font, or its four UVs; the report when there is none.
template <typename Asset>
void AssetTexture(ScriptValue& result, const Asset* asset, const char* missing, bool uvs) {
    if (!asset) return Report(missing);
    if (uvs) return ReturnUVs(result, intptr_t(HandleOf(*asset)), false);
    SetHandle(result, HandleOf(*asset));
}

bool PowerOfTwo(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }

}  // namespace

void Graphics_ReturnRealArray(ScriptValue& result, const std::vector<double>& values) {
    result.FreePayload();
    result = ScriptValue::OfKind(VALUE_ARRAY);
    result.arr = ScriptArray_Create(&result);
    Array_GrowRows(result.arr, 1);
    Array_GrowRow(result.arr->rows[0], int32_t(values.size()));
    int32_t i = 0;
    for (double value : values) result.arr->rows[0].items[i++] = ScriptValue::FromReal(value);
}

DRAW_ROUTINE(F_SpriteGetTexture) {
    int64_t handle = -1;
    if (SpriteFrameHandle(self, a, "sprite_get_texture", false, result, handle)) SetHandle(result, handle);
}

DRAW_ROUTINE(F_SpriteGetUVs) {
    int64_t handle = -1;
    if (SpriteFrameHandle(self, a, "sprite_get_uvs", true, result, handle)) ReturnUVs(result, intptr_t(handle), true);
}

DRAW_ROUTINE(F_BackgroundGetTexture) { AssetTexture(result, Background_Get(a.I(0)), kNoBackground, false); }
DRAW_ROUTINE(F_BackgroundGetUVs) { AssetTexture(result, Background_Get(a.I(0)), kNoBackground, true); }
DRAW_ROUTINE(F_FontGetTexture) { AssetTexture(result, Font_Get(a.I(0)), kNoFont, false); }
DRAW_ROUTINE(F_FontGetUVs) { AssetTexture(result, Font_Get(a.I(0)), kNoFont, true); }

DRAW_ROUTINE(F_TextureGetUVs) { ReturnUVs(result, a.P(0), true); }
DRAW_ROUTINE(F_TextureExists) { Draw_SetReal(result, SlotInUse(a.P(0)) >= 0 ? 1 : 0); }

DRAW_ROUTINE(F_TextureGetWidth) {
    const int32_t slot = SlotInUse(a.P(0));
    Draw_SetReal(result, slot >= 0 ? GR_Texture_GetWidthFraction(slot) : 1.0);
}

DRAW_ROUTINE(F_TextureGetHeight) {
    const int32_t slot = SlotInUse(a.P(0));
    Draw_SetReal(result, slot >= 0 ? GR_Texture_GetHeightFraction(slot) : 1.0);
}

DRAW_ROUTINE(F_TextureSetInterpolation) { GR_State_SetInterpolation(a.B(0)); }
DRAW_ROUTINE(F_TextureSetInterpolationExt) { GR_State_SetInterpolationExt(a.I(0), a.B(1)); }
DRAW_ROUTINE(F_TextureSetBlending) { GR_State_SetTextureBlending(a.B(0)); }
DRAW_ROUTINE(F_TextureSetRepeat) { GR_State_SetRepeat(a.B(0)); }
DRAW_ROUTINE(F_TextureSetRepeatExt) { GR_State_SetRepeatExt(a.I(0), a.B(1)); }

DRAW_ROUTINE(F_TexturePreload) {
    const int32_t slot = SlotInUse(a.P(0));
    if (slot >= 0) GR_Texture_Preload(slot);
}

DRAW_ROUTINE(F_TextureSetPriority) {
    const int32_t slot = SlotInUse(a.P(0));
    if (slot >= 0) GR_Texture_SetPriority(slot, uint32_t(a.I(1)));
}

DRAW_ROUTINE(F_TextureGlobalScale) {
    const int32_t scale = a.I(0);
    // A scale that is not a power of two is refused even when the error returns (capture mode).
    if (!PowerOfTwo(scale))
        return Runtime_Error("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
    GR_Texture_SetGlobalScale(scale);
}
