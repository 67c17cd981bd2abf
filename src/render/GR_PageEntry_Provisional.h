// PROVISIONAL until the fonts and backgrounds take their entries through handles: the record as
// the data image holds it.
#pragma once
#include "render/GR_TPage.h"

static_assert(sizeof(TexturePageEntry) == 22);
