// The routines of the graphics builtin family, shared by the files that define them and the
// table that registers them.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"

// The parameter list must stay the same as the one DRAW_ROUTINE defines in Function_DrawArgs.h. If
// the two drift apart, the declaration names a different overload and the program fails at link
// time, not here. The macro is undefined again at the end, so it does not leak into the files that
// include this header.
#define DRAW_DECLARE(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args)

// From here to F_DrawGetSwfAALevel the routines are in Function_DrawColour.cpp.
DRAW_DECLARE(F_DrawSetColour);
DRAW_DECLARE(F_DrawSetAlpha);
DRAW_DECLARE(F_DrawGetColour);
DRAW_DECLARE(F_DrawGetAlpha);
DRAW_DECLARE(F_MakeColour);
DRAW_DECLARE(F_MakeColourHSV);
DRAW_DECLARE(F_ColourGetRed);
DRAW_DECLARE(F_ColourGetGreen);
DRAW_DECLARE(F_ColourGetBlue);
DRAW_DECLARE(F_ColourGetHue);
DRAW_DECLARE(F_ColourGetSaturation);
DRAW_DECLARE(F_ColourGetValue);
DRAW_DECLARE(F_MergeColour);
DRAW_DECLARE(F_DrawSetBlendMode);
DRAW_DECLARE(F_DrawSetBlendModeExt);
DRAW_DECLARE(F_DrawSetColourWriteEnable);
DRAW_DECLARE(F_DrawSetAlphaTest);
DRAW_DECLARE(F_DrawSetAlphaTestRefValue);
DRAW_DECLARE(F_DrawGetAlphaTest);
DRAW_DECLARE(F_DrawGetAlphaTestRefValue);
DRAW_DECLARE(F_DrawClear);
DRAW_DECLARE(F_DrawClearAlpha);
DRAW_DECLARE(F_ShaderEnableCornerId);
DRAW_DECLARE(F_DrawEnableDrawEvent);
DRAW_DECLARE(F_DrawEnableSwfAA);
DRAW_DECLARE(F_DrawSetSwfAALevel);
DRAW_DECLARE(F_DrawGetSwfAALevel);
// From here to F_DrawVertexTextureColour the routines are in Function_DrawPrimitive.cpp.
DRAW_DECLARE(F_DrawPoint);
DRAW_DECLARE(F_DrawPointColour);
DRAW_DECLARE(F_DrawLine);
DRAW_DECLARE(F_DrawLineColour);
DRAW_DECLARE(F_DrawLineWidth);
DRAW_DECLARE(F_DrawLineWidthColour);
DRAW_DECLARE(F_DrawRectangle);
DRAW_DECLARE(F_DrawRectangleColour);
DRAW_DECLARE(F_DrawRoundRect);
DRAW_DECLARE(F_DrawRoundRectExt);
DRAW_DECLARE(F_DrawRoundRectColour);
DRAW_DECLARE(F_DrawRoundRectColourExt);
DRAW_DECLARE(F_DrawTriangle);
DRAW_DECLARE(F_DrawTriangleColour);
DRAW_DECLARE(F_DrawCircle);
DRAW_DECLARE(F_DrawCircleColour);
DRAW_DECLARE(F_DrawEllipse);
DRAW_DECLARE(F_DrawEllipseColour);
DRAW_DECLARE(F_DrawArrow);
DRAW_DECLARE(F_DrawButton);
DRAW_DECLARE(F_DrawHealthbar);
DRAW_DECLARE(F_DrawSetCirclePrecision);
DRAW_DECLARE(F_DrawPrimitiveBegin);
DRAW_DECLARE(F_DrawPrimitiveBeginTexture);
DRAW_DECLARE(F_DrawPrimitiveEnd);
DRAW_DECLARE(F_DrawVertex);
DRAW_DECLARE(F_DrawVertexColour);
DRAW_DECLARE(F_DrawVertexTexture);
DRAW_DECLARE(F_DrawVertexTextureColour);
// From here to F_DrawTextExtTransformedColour the routines are in Function_DrawText.cpp. The Ext
// forms read a separation and a width from the script; the others pass -1 for both.
DRAW_DECLARE(F_DrawSetFont);
DRAW_DECLARE(F_DrawSetHAlign);
DRAW_DECLARE(F_DrawSetVAlign);
DRAW_DECLARE(F_StringWidth);
DRAW_DECLARE(F_StringHeight);
DRAW_DECLARE(F_StringWidthExt);
DRAW_DECLARE(F_StringHeightExt);
DRAW_DECLARE(F_DrawText);
DRAW_DECLARE(F_DrawTextExt);
DRAW_DECLARE(F_DrawTextTransformed);
DRAW_DECLARE(F_DrawTextExtTransformed);
DRAW_DECLARE(F_DrawTextColour);
DRAW_DECLARE(F_DrawTextTransformedColour);
DRAW_DECLARE(F_DrawTextExtColour);
DRAW_DECLARE(F_DrawTextExtTransformedColour);
// From here to F_DrawBackgroundTiledExt the routines are in Function_DrawSprite.cpp. This one
// reads no arguments: all it draws comes from the calling instance's pose.
DRAW_DECLARE(F_DrawSelf);
DRAW_DECLARE(F_DrawSprite);
DRAW_DECLARE(F_DrawSpriteExt);
DRAW_DECLARE(F_DrawSpritePos);
DRAW_DECLARE(F_DrawSpriteStretched);
DRAW_DECLARE(F_DrawSpriteStretchedExt);
DRAW_DECLARE(F_DrawSpritePart);
DRAW_DECLARE(F_DrawSpritePartExt);
DRAW_DECLARE(F_DrawSpriteGeneral);
// The tiled forms, for sprites and backgrounds alike, cover the room and so depend on the roomSize
// hook.
DRAW_DECLARE(F_DrawSpriteTiled);
DRAW_DECLARE(F_DrawSpriteTiledExt);
// The background forms draw a sprite or a CBackground, depending on Layers_InUse.
DRAW_DECLARE(F_DrawBackground);
DRAW_DECLARE(F_DrawBackgroundExt);
DRAW_DECLARE(F_DrawBackgroundStretched);
DRAW_DECLARE(F_DrawBackgroundStretchedExt);
DRAW_DECLARE(F_DrawBackgroundPart);
DRAW_DECLARE(F_DrawBackgroundPartExt);
DRAW_DECLARE(F_DrawBackgroundGeneral);
DRAW_DECLARE(F_DrawBackgroundTiled);
DRAW_DECLARE(F_DrawBackgroundTiledExt);

// STAND-IN for the builtins whose work comes later (Function_DrawStandIns.cpp).
DRAW_DECLARE(F_GraphicsStandIn);

#undef DRAW_DECLARE
