// Drawing a background through its page entry or its own texture.
#include "assets/Background_Table.h"

void CBackground::Draw(float, float) const {}
void CBackground::DrawExt(float, float, float, float, float, int32_t, float) const {}
void CBackground::DrawStretched(float, float, float, float, int32_t, float) const {}
void CBackground::DrawPart(float, float, float, float, float, float, float, float, int32_t, float) const {}
void CBackground::DrawGeneral(float, float, float, float, float, float, float, float, float, int32_t, int32_t, int32_t,
                              int32_t, float) const {}
void CBackground::DrawTiled(float, float, float, float, bool, bool, float, float, float, float, int32_t, float) const {}
