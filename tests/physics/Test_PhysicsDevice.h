// The recording device and a sprite for particles to be drawn with; nothing here needs the test
// framework, so the fuzz target uses it too.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Table.h"
#include "core/Options_Runner.h"
#include "os/OS_Gfx.h"
#include "os/OS_GfxRecord.h"
#include "render/GR_Device.h"
#include "render/GR_Services.h"
#include "render/GR_Texture.h"
#include "render/GR_Window.h"

namespace physicstest {

// A device on the recording back end for 640 x 480, as start-up makes it, with the log of its
// making dropped; false when it could not be made.
inline bool StartRecordingDevice() {
    OS_Gfx_UseBackend(OS_GfxBackend::Record);
    OS_GfxRecord_Reset();
    Runner_ResetOptions();
    GR_ResetState();
    g_GRWindow.baseWidth = 640;
    g_GRWindow.baseHeight = 480;
    const bool made = GR_D3D_Init(640, 480, 0);
    OS_GfxRecord_TakeLog();
    return made;
}

// A white 8 x 8 sprite of one frame with its origin at the centre; its index.
inline int32_t AddParticleSprite() {
    const std::vector<uint32_t> pixels(64, 0xFFFFFFFF);
    auto sprite = std::make_unique<CSprite>();
    sprite->m_numb = 1;
    sprite->m_width = sprite->m_height = 8;
    sprite->m_xOrigin = sprite->m_yOrigin = 4;
    sprite->m_textures = {GR_Texture_Create(8, 8, pixels.data(), uint32_t(pixels.size() * 4))};
    return Sprite_Add(std::move(sprite), "spr_particle");
}

}  // namespace physicstest
