// The table of the ten best scores with the players' names, its display settings and
// "hiscore.dat" in the save area.
//
// File layout (little-endian): "HISC", u32 total length of the file, then ten records, places 1
// to 10: u32 name length n, the n name bytes, padding to a multiple of 4 (0xF0 bytes), int32
// value (0 for a place without a name).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kScorePlaces = 10;
// The longest name a record may hold; longer ones are cut when they enter the table, so that
// every name written is read back.
inline constexpr int32_t kScoreNameMax = 256;

// Places are 1 to 10. A place outside them reads as 0 and no name, and is never written.
void Score_SetEntry(int32_t place, const char* name, int32_t value);
int32_t Score_GetValue(int32_t place);
const char* Score_GetName(int32_t place);  // null for no name
// Puts the entry below the first place whose value is smaller than `value` and marks the table
// changed; nothing happens when no such place exists.
void Score_Insert(const char* name, int32_t value);
// Every place becomes (the empty-entry name, 0); the changed flag is kept.
void Score_Clear();
void Score_Reset();
bool Score_Changed();

// The file image of the table, and reading one back. Reading refuses the whole image (and keeps
// the table) when the magic is wrong, the stored length is larger than the image, or the ten
// records do not fit in it. Both clear the changed flag.
std::vector<uint8_t> Score_Encode();
bool Score_Decode(const uint8_t* data, size_t size);
// The same through the save area; `name` is a save-area file name.
void Score_WriteFile(const char* name);
void Score_ReadFile(const char* name);
// "hiscore.dat": read at start-up, written at shut-down only when an insert happened.
void Score_Load();
void Score_Save();

// The display hook of highscore_show; there is no highscore window.
void Score_Show(int32_t places);
// Names at (x1, y) and values right-aligned at x2, ten rows (y2 - y1) / 10 apart, with the current
// text font, colour and alignment.
void Score_Draw(float x1, float y1, float x2, float y2);

// The display settings the highscore builtins store; only the empty-entry name is used.
struct HighscoreSettings {
    int32_t background = -1;
    bool border = true;
    int32_t colour1 = 0xF0FBFF;
    int32_t colour2 = 0x0000FF;
    int32_t colour3 = 0;
    std::string fontName = "Times New Roman";
    int32_t fontSize = 12;
    std::string caption = "Top Ten Players";
    std::string emptyName = "<nobody>";
    std::string closeHint = "press <Escape> to close";
};
HighscoreSettings& Score_Settings();

// Table, flag and settings back to their start-up state (tests and relaunch).
void Score_ResetAll();
