// The game's language table from the data image's "LANG" chunk: entry names, and for each
// language its name, region and one text per entry.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ImageReader;

struct GameLanguage {
    std::string name;
    std::string region;
    std::vector<std::string> texts;  // one per entry
};

struct LanguageTable {
    std::vector<std::string> entries;
    std::vector<GameLanguage> languages;
    int32_t current = -1;  // 0 once a table is loaded
};

const LanguageTable& Languages();
void Language_Reset();
// Reads a "LANG" body; a language or entry count of 0 or less leaves the table empty. A damaged
// body records a fault on the reader and leaves the table empty; a string reference outside the
// image reads as no text.
void Language_Load(ImageReader body);
