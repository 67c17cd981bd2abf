// The user's language and region as games know them: a language code from one fixed table of
// primary language identifiers, and the region's two-letter country code. The identifiers are
// the other platform's; the user's locale is mapped onto them, so a game sees the same code for
// the same language on either platform (Norwegian Bokmål and Nynorsk are both "no", Upper
// Sorbian reads "dsb", an unknown language "--").
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The table's code for a primary language identifier (the first entry wins); "--" when the
// identifier is not in the table.
const char* Platform_LanguageForId(int32_t primaryId);
// The primary identifier of a language code as a locale names it ("de", "nb", "hsb"), ignoring
// letter case; 0, which is in no entry, for a code the table does not know.
int32_t Platform_LanguageIdForCode(std::string_view code);

// What a locale text ("language[_territory][.codeset][@modifier]") gives: the language code
// through the table and the territory in capitals (empty without one). "C" and "POSIX" name no
// language.
struct PlatformLocaleCodes {
    const char* language;
    std::string region;
};
PlatformLocaleCodes Platform_LocaleCodes(std::string_view locale);

// The user's language and region, from the user's locale.
const char* Platform_GetLanguage();
std::string Platform_GetRegion();
