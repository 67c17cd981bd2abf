// The game's description (content/game.json) and the asset manifest it names, read into the
// writer's records. The data image is made from nothing else: the pictures, glyph tables and
// sounds the manifest lists (the streamed sounds by their file names only), the header, options, scripts, objects (each event naming the code index of its
// compiled routine) and rooms the description gives.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "writer/Writer_Assets.h"
#include "writer/Writer_Audio.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
#include "writer/Writer_Objects.h"
#include "writer/Writer_Pages.h"
#include "writer/Writer_Room.h"

namespace gameimage {

// Pictures as their files hold them; each becomes one texture-page entry.
struct SpriteAsset {
    qxwriter::SpriteInfo info;  // frames still empty
    std::vector<qxwriter::Picture> frames;
};
struct BackgroundAsset {
    qxwriter::BackgroundInfo info;
    qxwriter::Picture picture;
};
struct FontAsset {
    qxwriter::FontInfo info;
    qxwriter::Picture page;
};

struct GameDescription {
    qxwriter::HeaderInfo header;
    qxwriter::OptionsInfo options;
    std::vector<std::optional<qxwriter::ScriptInfo>> scripts;
    std::vector<std::optional<qxwriter::ObjectInfo>> objects;
    std::vector<std::optional<qxwriter::RoomInfo>> rooms;
    std::vector<SpriteAsset> sprites;
    std::vector<BackgroundAsset> backgrounds;
    std::vector<FontAsset> fonts;
    std::vector<std::optional<qxwriter::SoundInfo>> sounds;
    std::vector<std::optional<std::vector<uint8_t>>> audio;  // the WAV sounds' data, by audio index
};

// DescriptionError (with where) for anything missing, misspelt or out of range, and for a picture
// whose size differs from what the manifest says.
GameDescription Description_Read(const std::filesystem::path& gameJson);

}  // namespace gameimage
