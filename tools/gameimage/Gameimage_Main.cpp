// gameimage <game.json> <out.win>: builds the game's data image from its description and the
// asset manifest it names. The build embeds the result in `typewords`.
#include <cstdio>
#include <string>

#include "gameimage/Gameimage_Description.h"
#include "writer/Writer_File.h"

namespace {

using namespace qxwriter;

// A table chunk that holds no entries: its count alone.
void AddEmptyTable(ImageWriter& image, const char* tag) { image.AddChunk(tag).U32(0); }

// The chunks in the order the runner's own images have them. The game has no extensions, audio
// groups besides the default, paths, shaders, time lines or bytecode: their tables are empty, and
// the code chunks are empty bodies.
std::vector<uint8_t> BuildImage(const gameimage::GameDescription& game) {
    ImageWriter image;
    TexturePacker pages(image);
    std::vector<std::optional<SpriteInfo>> sprites;
    for (const gameimage::SpriteAsset& sprite : game.sprites) {
        SpriteInfo info = sprite.info;
        for (const Picture& frame : sprite.frames) info.frames.push_back(pages.Add(frame));
        sprites.push_back(info);
    }
    std::vector<std::optional<BackgroundInfo>> backgrounds;
    for (const gameimage::BackgroundAsset& background : game.backgrounds) {
        BackgroundInfo info = background.info;
        info.page = pages.Add(background.picture);
        backgrounds.push_back(info);
    }
    std::vector<std::optional<FontInfo>> fonts;
    for (const gameimage::FontAsset& font : game.fonts) {
        FontInfo info = font.info;
        info.page = pages.Add(font.page);
        fonts.push_back(info);
    }

    AddHeaderChunk(image, game.header);
    AddOptionsChunk(image, game.options);
    AddLanguageChunk(image, {}, {});
    AddEmptyTable(image, "EXTN");
    AddSoundChunk(image, game.sounds);
    AddAudioGroupChunk(image, {});
    AddSpriteChunk(image, sprites);
    AddBackgroundChunk(image, backgrounds);
    AddEmptyTable(image, "PATH");
    AddScriptChunk(image, game.scripts);
    AddGlobalInitChunk(image, {});
    AddEmptyTable(image, "SHDR");
    AddFontChunk(image, fonts);
    AddEmptyTable(image, "TMLN");
    AddObjectChunk(image, game.objects, game.header.version);
    AddRoomChunk(image, game.rooms, game.header.version);
    image.AddChunk("DAFL");
    pages.AddPageEntryChunk();
    for (const char* tag : {"CODE", "VARI", "FUNC"}) image.AddChunk(tag);
    image.AddStringChunk();
    pages.AddTextureChunk();
    AddAudioChunk(image, game.audio);
    return image.Build();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: gameimage <game.json> <out.win>\n", stderr);
        return 2;
    }
    try {
        WriteFileBytes(argv[2], BuildImage(gameimage::Description_Read(argv[1])));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gameimage: %s\n", e.what());
        return 1;
    }
    return 0;
}
