// Backgrounds: named images addressed by index, from the data image's "BGND" chunk (each a
// rectangle of a texture page) or made while the game runs (loaded from a file, filled, a
// gradient, captured from the screen, duplicated, assigned), which own their pixels and make
// their own texture from them. Room backgrounds, legacy tiles and tilesets draw from them.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/GR_Bitmap32.h"

class ImageReader;
class TBitmap;
struct TexturePageEntry;

// The tileset words of newer data images; 0 elsewhere.
struct BackgroundTileset {
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t borderX = 0, borderY = 0;
    int32_t columns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    int64_t frameTime = 0;  // microseconds
    std::vector<uint32_t> tileIds;  // tile t at frame f: t x frames per tile + f
};

class CBackground {
public:
    CBackground() { Reset(); }
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Forgets the image: no bitmap, no size, no flags, no tileset, the texture freed.
    void Reset();
    // Fills the background from the BGND entry at the reader's cursor; a damaged entry records
    // a fault on the reader. `newerFormat`: the image is of the layer format.
    void ReadChunkEntry(ImageReader& entry, bool newerFormat);
    void RecreateTexture();
    void FreeTexture();
    // From a bitmap of any pixel type; an image larger than the device's largest texture becomes
    // an opaque red one of that size.
    void CreateFromBitmap(const TBitmap& bitmap, bool transparent, bool smooth, bool preload, bool keepAlpha);
    void CreateFilled(int32_t width, int32_t height, int32_t colour, bool preload);
    void CreateGradient(int32_t width, int32_t height, int32_t colour1, int32_t colour2, int32_t kind, bool preload);
    void CopyFrom(const CBackground& other);
    // Reads the page entry's pixels into a bitmap of its own; false when it had one already or
    // the read failed.
    bool MakeOwnBitmap();
    void SetAlphaFrom(const CBackground& other);
    // Reads and decodes a file (PNG, JPEG or GIF by its first bytes) found in the save area or
    // the program's folder; true once the record exists, even when nothing could be decoded.
    bool LoadFile(const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha);
    // Writes the own bitmap as a PNG file into the save area; false without one.
    bool SaveAsPng(const char* name) const;
    // Decodes image bytes into the background; false when no decoder takes them.
    bool Decode(const uint8_t* bytes, uint32_t size, bool transparent, bool smooth, bool preload, bool keepAlpha);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool IsTransparent() const { return m_transparent; }
    bool IsSmooth() const { return m_smooth; }
    bool IsPreload() const { return m_preload; }
    // The page entry the image lies in (null without one).
    TexturePageEntry* GetPageEntry() const;
    int32_t GetPageHandle() const { return m_page; }
    int32_t GetTextureSlot() const { return m_texture; }
    const CBitmap32* GetBitmap() const { return m_bitmap.get(); }
    const BackgroundTileset& GetTileset() const { return m_tileset; }

    // Drawing, from the origin (0, 0); angles in degrees, colours 0xBBGGRR.
    void Draw(float x, float y) const;
    void DrawExt(float x, float y, float xscale, float yscale, float angle, int32_t colour, float alpha) const;
    // Nothing when a wanted size or the image's is not above 0.
    void DrawStretched(float x, float y, float width, float height, int32_t colour, float alpha) const;
    void DrawPart(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                  int32_t colour, float alpha) const;
    void DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                     float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) const;
    // Tiled over the area (left, top, width, height) in the directions asked.
    void DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left, float top,
                   float width, float height, int32_t colour, float alpha) const;

private:
    void SetOwnBitmap(CBitmap32 bitmap);

    int32_t m_width = 0, m_height = 0;
    bool m_transparent = false, m_smooth = false, m_preload = false;
    int32_t m_texture = -1;
    std::unique_ptr<CBitmap32> m_bitmap;
    int32_t m_page = -1;  // the handle of a page entry of the data image
    BackgroundTileset m_tileset;
};

// ---- the background list ----
// Registers the "BGND" chunk's reader.
void Background_RegisterChunkReader();
// Reads the "BGND" chunk; a damaged chunk records a fault on the reader, which fails the load.
void Background_LoadChunk(ImageReader& body);
// Every record and name freed and the list emptied.
void Background_FreeAll();
// Each background makes its texture again from its own bitmap (graphics start-up).
void Background_InitTextures();
// Shut-down: names, textures and records freed, the count 0.
void Background_FreeNames();

int32_t Background_Count();
bool Background_IsValid(int32_t index);
CBackground* Background_Get(int32_t index);  // null when not valid
const char* Background_GetName(int32_t index);  // "<undefined>" without a background
int32_t Background_FindByName(const char* name);  // -1 when none

// Appends an empty background named "__newbackground%d"; its index.
int32_t Background_CreateNew();
// A new background from the back buffer's rectangle (remove back: transparent, else its alpha is
// kept; no preload); its index, even when nothing could be read.
int32_t Background_CreateFromScreen(int32_t x, int32_t y, int32_t width, int32_t height, bool removeBack,
                                    bool smooth);
// The same from a surface's rectangle, preloaded.
int32_t Background_CreateFromSurface(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height,
                                     bool removeBack, bool smooth);
// From a file, or (http:// or https://) a URL; the new index, -1 for a missing file. A URL's
// background is empty until its request finishes and delivers the image-loaded event (60) with
// {"filename", "id", "http_status", "status"}; the picture is decoded in only for status 200.
int32_t Background_Add(const char* name, bool transparent, bool smooth, bool preload);
// False out of range, for a missing file, and for a URL (whose image comes later; the slot keeps
// its background, or gets an empty one, until then).
bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload);
bool Background_Delete(int32_t index);
// A copy that owns its pixels; its index, -1 when the source is absent.
int32_t Background_Duplicate(int32_t index);
bool Background_Assign(int32_t destination, int32_t source);
// The file again, keeping the background's flags.
bool Background_ReplaceKeepingFlags(int32_t index, const char* name);
// Draws background `index` tiled over an area (the drawing actions).
void Background_DrawTiled(int32_t index, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                          float left, float top, float width, float height, int32_t colour, float alpha);

// Every record freed and the list back to its start (tests, relaunch).
void Background_ResetState();
