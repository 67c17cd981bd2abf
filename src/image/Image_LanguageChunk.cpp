/*
 * Keeps one language table for the whole program and rebuilds it from a chunk body. Languages()
 * hands out a reference to that table, so texts taken from it last only until the next reset or
 * load.
 */
#include "image/Image_LanguageChunk.h"

#include <utility>

#include "image/Image_Reader.h"

namespace {

LanguageTable g_languages;

std::string NextText(ImageReader& body) {
    const char* text = body.String();
    return text ? text : "";
}

}  // namespace

const LanguageTable& Languages() { return g_languages; }

void Language_Reset() { g_languages = LanguageTable{}; }

void Language_Load(ImageReader body) {
    Language_Reset();
    body.Skip(4);
    const int32_t languageCount = body.I32();
    const int32_t entryCount = body.I32();
    if (languageCount <= 0 || entryCount <= 0) return;
    // Every text is one 4-byte reference: E names, then L records of name, region and E texts.
    const uint64_t references = uint64_t(entryCount) + uint64_t(languageCount) * (2 + uint64_t(entryCount));
    // With 3 entries and 2 languages that is 3 + 2 * 5 = 13 references, 52 bytes. Once they fit,
    // no reference read below can leave the window, so the loops need no check of their own.
    if (!body.Fits(references, 4, "language table")) return;

    LanguageTable table;
    for (int32_t e = 0; e < entryCount; ++e) table.entries.push_back(NextText(body));
    for (int32_t l = 0; l < languageCount; ++l) {
        GameLanguage language;
        language.name = NextText(body);
        language.region = NextText(body);
        for (int32_t e = 0; e < entryCount; ++e) language.texts.push_back(NextText(body));
        table.languages.push_back(std::move(language));
    }
    table.current = 0;
    g_languages = std::move(table);
}
