/*
 * Reads a game's JSON description, and the asset manifest it names, into one GameDescription with
 * pictures, fonts and sound data loaded. Description_Read hands each section to a reader of its
 * own, and these fill the shared description in a fixed order: assets and objects come before the
 * rooms, which find them by name, and the common room settings come before the rooms that copy
 * them. Faults travel as exceptions, and each level they pass puts its key or list position in
 * front of the message. A description is therefore returned complete or not at all.
 */
#include "gameimage/Gameimage_Description.h"

#include <algorithm>
#include <cfloat>
#include <iterator>

#include "mkimage/Mkimage_Json.h"
#include "writer/Writer_File.h"

namespace gameimage {

namespace {

using namespace mkjson;
namespace fs = std::filesystem;

constexpr uint32_t kOptionNewAudio = 0x4;
// Leaves the low three bits for a room's flags: 7 is the largest value, 8 is out of range.
constexpr uint16_t kRoomFlagsMax = 7;

// The readers never release what they get from here: the pointer is used while the JsonFile that
// owns the tree is still alive.
json_object* Need(json_object* obj, const char* key) {
    json_object* value = Member(obj, key);
    if (!value) throw DescriptionError(Quoted(key) + " is missing");
    return value;
}

// The result is cast to 32 bits, so bounds given by a caller must lie within int32_t although
// their type is wider. A larger range has to call Integer itself, as the header's infoFlags does.
int32_t Int(json_object* obj, const char* key, int64_t min = INT32_MIN, int64_t max = INT32_MAX) {
    return int32_t(Integer(Need(obj, key), key, min, max));
}
std::string String(json_object* obj, const char* key) { return std::string(Text(Need(obj, key), key)); }
bool Flag(json_object* obj, const char* key) { return Boolean(Need(obj, key), key); }
// An absent key counts as false, while a present one still goes through Boolean like a required
// flag.
bool OptionalFlag(json_object* obj, const char* key) {
    json_object* value = Member(obj, key);
    return value && Boolean(value, key);
}

// Runs `read` on each element of the list under `key`, naming the element in any fault.
template <typename Read>
void EachOf(json_object* obj, const char* key, Read read) {
    // The key is needed even when there is nothing to list; an empty list is accepted and `read`
    // is not called.
    json_object* list = Need(obj, key);
    if (!json_object_is_type(list, json_type_array)) throw DescriptionError(Quoted(key) + " is not a list");
    for (size_t i = 0; i < json_object_array_length(list); ++i) {
        try {
            read(json_object_array_get_idx(list, i));
        } catch (const std::runtime_error& e) {
            // Prefixes pile up from the inside out: an unknown type in the first event of the
            // third object reads "objects[2]: events[0]: unknown event type ...". Only
            // std::runtime_error and what derives from it is caught; a std::logic_error such as
            // std::out_of_range passes without a prefix.
            throw DescriptionError(std::string(key) + "[" + std::to_string(i) + "]: " + e.what());
        }
    }
}

// A section, naming it in any fault.
template <typename Read>
void Section(json_object* obj, const char* key, Read read) {
    try {
        // The lookup is inside the try, so an absent section carries its name as a prefix too.
        read(Need(obj, key));
    } catch (const std::runtime_error& e) {
        throw DescriptionError(std::string(key) + ": " + e.what());
    }
}

// The root owns the parsed tree, so pointers taken out of it are good only as long as this
// structure lives. The path is kept for messages about the contents.
struct JsonFile {
    fs::path path;
    JsonPtr root;
};

JsonFile ReadJson(const fs::path& path) {
    const std::vector<uint8_t> bytes = qxwriter::ReadFileBytes(path.string());
    JsonPtr root = ParseJson(std::string(bytes.begin(), bytes.end()));
    // A list or a plain number is valid JSON too, but the readers look up keys in the root at once
    // and need an object.
    if (!json_object_is_type(root.get(), json_type_object)) throw DescriptionError(path.string() + " is not a JSON object");
    return {path, std::move(root)};
}

qxwriter::Picture ReadPicture(const fs::path& base, const std::string& file, int32_t width, int32_t height) {
    qxwriter::Picture picture = qxwriter::DecodePng(qxwriter::ReadFileBytes((base / file).string()), file);
    // The size in the description must equal the decoded one exactly; nothing is scaled or
    // cropped. Comparing in 64 bits keeps a very large width from turning negative on the way.
    if (int64_t(picture.width) != width || int64_t(picture.height) != height)
        throw DescriptionError(file + " is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                               ", not " + std::to_string(width) + " x " + std::to_string(height));
    return picture;
}

// ---- the game ----

void ReadHeader(json_object* h, qxwriter::HeaderInfo& header) {
    CheckKeys(h, {"debug", "version", "majorVersion", "fileName", "displayName", "productName", "width", "height",
                  "infoFlags", "lastInstanceId"});
    header.debugByte = Flag(h, "debug") ? 1 : 0;
    // The bounds match the one-byte field, so the cast cannot lose anything; 0 is refused as well.
    header.version = uint8_t(Int(h, "version", 1, UINT8_MAX));
    header.majorVersion = uint32_t(Int(h, "majorVersion", 1));
    header.fileName = String(h, "fileName");
    header.displayName = String(h, "displayName");
    header.productName = String(h, "productName");
    header.width = uint32_t(Int(h, "width", 1));
    header.height = uint32_t(Int(h, "height", 1));
    // Flags may use all 32 bits. Int would stop at 0x7FFFFFFF and so refuse a value with the top
    // bit set.
    header.infoFlags = uint32_t(Integer(Need(h, "infoFlags"), "infoFlags", 0, UINT32_MAX));
    header.lastInstanceId = uint32_t(Int(h, "lastInstanceId", 0));
}

// The type is the position in an object's event lists at which ReadEvent stores the event. The
// search goes by name, so the order of the table's rows does not matter, but the numbers do.
struct EventKind {
    const char* name;
    uint32_t type;
};
constexpr EventKind kEventKinds[] = {{"create", 0}, {"destroy", 1}, {"alarm", 2},    {"step", 3},
                                     {"collision", 4}, {"keyboard", 5}, {"mouse", 6}, {"other", 7},
                                     {"draw", 8},   {"keypress", 9}, {"keyrelease", 10}};

// An event names the code index of its compiled routine, which only the game's function table bounds.
void ReadEvent(json_object* e, qxwriter::ObjectInfo& object) {
    CheckKeys(e, {"type", "number", "code"});
    const std::string type = String(e, "type");
    const auto kind = std::find_if(std::begin(kEventKinds), std::end(kEventKinds),
                                   [&type](const EventKind& k) { return type == k.name; });
    if (kind == std::end(kEventKinds)) throw DescriptionError("unknown event type " + Quoted(type));
    qxwriter::ObjectEventInfo event;
    // The number may be left out and is then 0. An alarm event with number 2 becomes type 2,
    // subtype 2; a create event without one becomes type 0, subtype 0.
    event.subtype = Member(e, "number") ? uint32_t(Int(e, "number", 0)) : 0;
    event.actionCodes.push_back(Int(e, "code", 0));
    // Events of one kind keep the order of the description. A type without a list would make at()
    // throw instead of writing out of bounds.
    object.events.at(kind->type).push_back(event);
}

qxwriter::ObjectInfo ReadObject(json_object* o) {
    CheckKeys(o, {"name", "depth", "persistent", "events"});
    qxwriter::ObjectInfo object;
    object.name = String(o, "name");
    object.depth = Int(o, "depth");
    object.persistent = Flag(o, "persistent");
    EachOf(o, "events", [&object](json_object* e) { ReadEvent(e, object); });
    return object;
}

// Works on any asset with an `info.name`. The first match wins when a name occurs twice, and
// `what` serves only the message.
template <typename Item>
int32_t IndexByName(const std::vector<Item>& items, const std::string& name, const char* what) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].info.name == name) return int32_t(i);
    throw DescriptionError("no " + std::string(what) + " " + Quoted(name));
}

// Objects can have empty slots. They are skipped in the search but still counted, so the result is
// the position in the whole list: with slot 0 empty, the first named object is 1.
int32_t ObjectByName(const std::vector<std::optional<qxwriter::ObjectInfo>>& objects, const std::string& name) {
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] && objects[i]->name == name) return int32_t(i);
    throw DescriptionError("no object " + Quoted(name));
}

// What every room shares: caption, size, speed, flags and its one view over the whole room.
qxwriter::RoomInfo ReadRoomDefaults(json_object* r) {
    CheckKeys(r, {"caption", "width", "height", "speed", "flags", "view"});
    qxwriter::RoomInfo room;
    room.caption = String(r, "caption");
    room.width = Int(r, "width", 1);
    room.height = Int(r, "height", 1);
    room.speed = Int(r, "speed", 1);
    room.flags = uint16_t(Int(r, "flags", 0, kRoomFlagsMax));
    Section(r, "view", [&room](json_object* v) {
        CheckKeys(v, {"x", "y", "width", "height", "border", "speed"});
        qxwriter::RoomViewInfo view;
        view.visible = true;
        // View and port get the same rectangle, so the view is shown at its own size. A view at 0,
        // 0 of 640 by 480 fills a port at 0, 0 of 640 by 480.
        view.xview = view.xport = Int(v, "x");
        view.yview = view.yport = Int(v, "y");
        view.wview = view.wport = Int(v, "width", 1);
        view.hview = view.hport = Int(v, "height", 1);
        view.hborder = view.vborder = Int(v, "border", 0);
        // Speed has no lower bound, unlike the border, so negative values are let through.
        view.hspeed = view.vspeed = Int(v, "speed");
        room.views.push_back(view);
    });
    return room;
}

qxwriter::RoomInfo ReadRoom(json_object* r, const qxwriter::RoomInfo& defaults, const GameDescription& game) {
    CheckKeys(r, {"name", "colour", "background", "instances"});
    // A copy, so that the name, background and instances added below do not leak into the next
    // room. The view comes along with it.
    qxwriter::RoomInfo room = defaults;
    room.name = String(r, "name");
    // The bound keeps the colour to 24 bits.
    room.colour = uint32_t(Int(r, "colour", 0, 0xFFFFFF));
    room.showColour = true;
    Section(r, "background", [&](json_object* b) {
        CheckKeys(b, {"name", "stretch", "foreground", "tiled"});
        qxwriter::RoomBackgroundInfo background;
        background.visible = true;
        // Searches what ReadManifest has loaded, so the manifest must be read before any room.
        background.index = IndexByName(game.backgrounds, String(b, "name"), "background");
        background.stretch = OptionalFlag(b, "stretch");
        background.foreground = OptionalFlag(b, "foreground");
        background.htiled = background.vtiled = OptionalFlag(b, "tiled");
        room.backgrounds.push_back(background);
    });
    EachOf(r, "instances", [&](json_object* i) {
        CheckKeys(i, {"object", "x", "y", "id"});
        qxwriter::RoomInstanceInfo instance;
        // The object's position is stored, not its name, so the object list must be complete by
        // now.
        instance.object = ObjectByName(game.objects, String(i, "object"));
        instance.x = Int(i, "x");
        instance.y = Int(i, "y");
        instance.id = Int(i, "id", 100000);
        room.instances.push_back(instance);
    });
    return room;
}

// ---- the assets ----

// The manifest lists every asset at its index, which the game's code uses.
void CheckIndex(json_object* asset, size_t position) {
    // The position is the size of the list before the asset is added, so the check has to come
    // before the push_back. The third sprite, for instance, must say 2; a gap, a repeat or a
    // swapped pair stops the reading, since code that uses the number would get another asset.
    if (Int(asset, "index", 0) != int64_t(position))
        throw DescriptionError("\"index\" is " + std::to_string(Int(asset, "index")) + " at position " + std::to_string(position));
}

SpriteAsset ReadSprite(json_object* s, const fs::path& base) {
    CheckKeys(s, {"index", "name", "frames", "width", "height", "origin_x", "origin_y", "files"});
    SpriteAsset sprite;
    qxwriter::SpriteInfo& info = sprite.info;
    info.name = String(s, "name");
    info.width = Int(s, "width", 1);
    info.height = Int(s, "height", 1);
    info.originX = Int(s, "origin_x");
    info.originY = Int(s, "origin_y");
    EachOf(s, "files", [&](json_object* file) {
        sprite.frames.push_back(ReadPicture(base, std::string(Text(file, "files")), info.width, info.height));
    });
    // The count must be at least 1 and equal the files read, so a sprite with an empty file list
    // is refused and the bounds below are taken from one frame or more.
    if (int64_t(sprite.frames.size()) != Int(s, "frames", 1))
        throw DescriptionError("\"frames\" says " + std::to_string(Int(s, "frames")) + " but " +
                               std::to_string(sprite.frames.size()) + " files are listed");
    // One box for the whole sprite, computed from all its frames, which is why it waits until they
    // are loaded.
    info.bbox = qxwriter::OpaqueBounds(sprite.frames);
    return sprite;
}

BackgroundAsset ReadBackground(json_object* b, const fs::path& base) {
    CheckKeys(b, {"index", "name", "width", "height", "file"});
    BackgroundAsset background;
    background.info.name = String(b, "name");
    // The width and height serve only to check the picture.
    background.picture = ReadPicture(base, String(b, "file"), Int(b, "width", 1), Int(b, "height", 1));
    return background;
}

// Place and size on the page cannot be negative, while shift and offset can. Each range fits the
// 16-bit field it is cast to.
qxwriter::GlyphInfo ReadGlyph(json_object* g) {
    CheckKeys(g, {"char", "x", "y", "w", "h", "shift", "offset"});
    qxwriter::GlyphInfo glyph;
    glyph.character = uint16_t(Int(g, "char", 0, UINT16_MAX));
    glyph.x = int16_t(Int(g, "x", 0, INT16_MAX));
    glyph.y = int16_t(Int(g, "y", 0, INT16_MAX));
    glyph.width = int16_t(Int(g, "w", 0, INT16_MAX));
    glyph.height = int16_t(Int(g, "h", 0, INT16_MAX));
    glyph.shift = int16_t(Int(g, "shift", INT16_MIN, INT16_MAX));
    glyph.offset = int16_t(Int(g, "offset", INT16_MIN, INT16_MAX));
    return glyph;
}

FontAsset ReadFont(json_object* f, const fs::path& base) {
    CheckKeys(f, {"index", "name", "fontname", "size", "bold", "italic", "first", "last", "antialias", "charset",
                  "line_height", "page", "glyphs"});
    FontAsset font;
    qxwriter::FontInfo& info = font.info;
    info.name = String(f, "name");
    info.fontName = String(f, "fontname");
    info.size = uint32_t(Int(f, "size", 1));
    info.bold = Flag(f, "bold");
    info.italic = Flag(f, "italic");
    info.first = uint16_t(Int(f, "first", 0, UINT16_MAX));
    info.last = uint32_t(Int(f, "last", 0, UINT16_MAX));
    info.antialias = uint8_t(Int(f, "antialias", 0, UINT8_MAX - 1));
    info.charset = uint8_t(Int(f, "charset", 0, UINT8_MAX));
    // The glyph table is a JSON file of its own and holds the size of the page, so it is read
    // before the picture. It must outlive `t`, which points into its tree.
    const JsonFile table = ReadJson(base / String(f, "glyphs"));
    json_object* t = table.root.get();
    font.page = ReadPicture(base, String(f, "page"), Int(t, "page_width", 1), Int(t, "page_height", 1));
    // The limit keeps the number within what a float can hold before it is narrowed.
    info.scaleX = float(Real(Need(t, "scale_x"), "scale_x", FLT_MAX));
    info.scaleY = float(Real(Need(t, "scale_y"), "scale_y", FLT_MAX));
    EachOf(t, "glyphs", [&info](json_object* g) { info.glyphs.push_back(ReadGlyph(g)); });
    // The characters may not go down: 65, 66, 70 passes and 66, 65 does not. Equal neighbours and
    // an empty list pass.
    if (!std::is_sorted(info.glyphs.begin(), info.glyphs.end(),
                        [](const qxwriter::GlyphInfo& a, const qxwriter::GlyphInfo& b) { return a.character < b.character; }))
        throw DescriptionError(table.path.string() + ": the glyphs are not in ascending order");
    return font;
}

// A WAV sound's data goes into the image at its audio index; a streamed one is a file beside the
// program, named in its entry.
void ReadSound(json_object* s, const fs::path& base, GameDescription& game) {
    CheckKeys(s, {"index", "name", "kind", "streamed", "file", "stored_name", "flags", "volume", "group", "looped",
                  "audio_index"});
    qxwriter::SoundInfo sound;
    sound.name = String(s, "name");
    // Two keys cross over here: `kind` in the entry comes from "flags", while the manifest's
    // "kind" becomes the type with a dot in front, "wav" giving ".wav".
    sound.kind = uint32_t(Int(s, "flags", 0));
    sound.type = "." + String(s, "kind");
    sound.fileName = String(s, "stored_name");
    sound.volume = float(Real(Need(s, "volume"), "volume", 1));
    sound.group = Int(s, "group", 0);
    // For a streamed sound neither "audio_index" nor "file" is read, so its entry keeps the
    // default audio index and no data is loaded.
    if (!Flag(s, "streamed")) {
        sound.audioIndex = Int(s, "audio_index", 0, INT16_MAX);
        // Sounds may come in any order of audio index. If index 2 comes first, the list grows to
        // three slots with 0 and 1 empty, to be filled by later sounds; a slot already filled
        // means two sounds claim one index.
        if (game.audio.size() <= size_t(sound.audioIndex)) game.audio.resize(size_t(sound.audioIndex) + 1);
        if (game.audio[size_t(sound.audioIndex)]) throw DescriptionError("a second sound for audio index " + std::to_string(sound.audioIndex));
        game.audio[size_t(sound.audioIndex)] = qxwriter::ReadFileBytes((base / String(s, "file")).string());
    }
    game.sounds.push_back(sound);
}

void ReadManifest(const fs::path& path, GameDescription& game) {
    const JsonFile manifest = ReadJson(path);
    // Files named in the manifest are found relative to the manifest's own directory, which need
    // not be that of the game's description.
    const fs::path base = path.parent_path();
    json_object* m = manifest.root.get();
    EachOf(m, "sprites", [&](json_object* s) {
        CheckIndex(s, game.sprites.size());
        game.sprites.push_back(ReadSprite(s, base));
    });
    EachOf(m, "backgrounds", [&](json_object* b) {
        CheckIndex(b, game.backgrounds.size());
        game.backgrounds.push_back(ReadBackground(b, base));
    });
    EachOf(m, "fonts", [&](json_object* f) {
        CheckIndex(f, game.fonts.size());
        game.fonts.push_back(ReadFont(f, base));
    });
    EachOf(m, "sounds", [&](json_object* s) {
        CheckIndex(s, game.sounds.size());
        ReadSound(s, base, game);
    });
    // Can only be checked once all sounds are in, as an empty slot may be filled by a later one.
    // Sounds with the indices 0 and 2 alone fail here, for index 1.
    for (size_t i = 0; i < game.audio.size(); ++i)
        if (!game.audio[i]) throw DescriptionError("no sound has audio index " + std::to_string(i));
}

}  // namespace

GameDescription Description_Read(const fs::path& gameJson) {
    // Stays outside the try: the message for a root that is no object names the file already and
    // would otherwise carry the path twice.
    const JsonFile description = ReadJson(gameJson);
    json_object* root = description.root.get();
    GameDescription game;
    try {
        CheckKeys(root, {"assets", "header", "options", "scripts", "objects", "rooms", "room"});
        // Comes first because the rooms look up backgrounds by name. The manifest's path is
        // relative to the directory of the description.
        ReadManifest(gameJson.parent_path() / String(root, "assets"), game);
        Section(root, "header", [&game](json_object* h) { ReadHeader(h, game.header); });
        Section(root, "options", [&game](json_object* o) {
            CheckKeys(o, {"newAudio"});
            // Only adds the bit; with the flag false, the options keep the value they start with.
            if (Flag(o, "newAudio")) game.options.bits |= kOptionNewAudio;
        });
        EachOf(root, "scripts", [&game](json_object* s) {
            // The size is read before the entry is added, so script k gets the number k, starting
            // from 0.
            game.scripts.push_back(qxwriter::ScriptInfo{std::string(Text(s, "scripts")), uint32_t(game.scripts.size()), {}});
        });
        EachOf(root, "objects", [&game](json_object* o) { game.objects.push_back(ReadObject(o)); });
        qxwriter::RoomInfo defaults;
        // "room" holds the settings all rooms share and "rooms" the list itself. The shared ones
        // must be read first, as ReadRoom starts from a copy of them.
        Section(root, "room", [&defaults](json_object* r) { defaults = ReadRoomDefaults(r); });
        EachOf(root, "rooms", [&](json_object* r) { game.rooms.push_back(ReadRoom(r, defaults, game)); });
    } catch (const std::runtime_error& e) {
        throw DescriptionError(gameJson.string() + ": " + e.what());
    }
    // The rooms are played in the order of the description: three rooms give 0, 1, 2.
    for (size_t i = 0; i < game.rooms.size(); ++i) game.header.roomOrder.push_back(uint32_t(i));
    return game;
}

}  // namespace gameimage
