// The language table, the mapping of locale language codes onto it, and the locale's parts.
#include "platform/Platform_Locale.h"

#include <array>
#include <cctype>

#include "os/OS_System.h"

namespace {

// The same pair serves both tables: kLanguages is searched by identifier and by code,
// kLocaleAliases by code only.
struct LanguageEntry {
    int32_t id;
    // Has to be lower case, because SameCode folds only the text it is given, not the table's
    // side.
    const char* code;
};

// Searched in order, first match winning: identifier 46 answers "dsb" and 3 answers "ca", so the
// later "hsb" and second "ca" entries are never reached by identifier.
constexpr std::array<LanguageEntry, 120> kLanguages{{
    {54, "af"},
    {28, "sq"},
    {132, "gsw"},
    {94, "am"},
    {1, "ar"},
    {43, "hy"},
    {77, "as"},
    {44, "az"},
    {109, "ba"},
    {45, "eu"},
    {35, "be"},
    {69, "bn"},
    {126, "br"},
    {2, "bg"},
    {146, "ku"},
    {92, "chr"},
    {3, "ca"},
    {4, "zh"},
    {131, "co"},
    {26, "hr"},
    {5, "cs"},
    {6, "da"},
    {140, "prs"},
    {101, "dv"},
    {19, "nl"},
    {9, "en"},
    {37, "et"},
    {56, "fo"},
    {100, "fil"},
    {11, "fi"},
    {12, "fr"},
    {98, "fy"},
    {86, "gl"},
    {55, "ka"},
    {7, "de"},
    {8, "el"},
    {111, "kl"},
    {71, "gu"},
    {104, "ha"},
    {117, "haw"},
    {13, "he"},
    {57, "hi"},
    {14, "hu"},
    {15, "is"},
    {112, "ig"},
    {33, "id"},
    {93, "iu"},
    {60, "ga"},
    {52, "xh"},
    {53, "zu"},
    {16, "it"},
    {17, "ja"},
    {75, "kn"},
    {63, "kk"},
    {83, "kh"},
    {134, "qut"},
    {135, "rw"},
    {87, "kok"},
    {18, "ko"},
    {64, "ky"},
    {84, "lo"},
    {38, "lv"},
    {39, "lt"},
    {46, "dsb"},
    {110, "lb"},
    {47, "mk"},
    {62, "ms"},
    {76, "ml"},
    {58, "mt"},
    {129, "mi"},
    {122, "arn"},
    {78, "mr"},
    {124, "moh"},
    {80, "mn"},
    {97, "ne"},
    {20, "no"},
    {130, "oc"},
    {72, "or"},
    {99, "ps"},
    {21, "pl"},
    {22, "pt"},
    {103, "ff"},
    {70, "pa"},
    {107, "quz"},
    {24, "ro"},
    {23, "rm"},
    {25, "ru"},
    {133, "sah"},
    {59, "smn"},
    {79, "sa"},
    {108, "nso"},
    {50, "tn"},
    {91, "si"},
    {27, "sk"},
    {36, "sl"},
    {10, "es"},
    {65, "sw"},
    {29, "sv"},
    {90, "syr"},
    {40, "tg"},
    {95, "tzm"},
    {73, "ta"},
    {68, "tt"},
    {74, "te"},
    {30, "th"},
    {81, "bo"},
    {115, "ti"},
    {31, "tr"},
    {66, "tk"},
    {34, "uk"},
    {46, "hsb"},
    {32, "ur"},
    {128, "ug"},
    {67, "uz"},
    {3, "ca"},
    {42, "vi"},
    {82, "cy"},
    {136, "wo"},
    {120, "ii"},
    {106, "yo"},
}};

// Locale codes that the table does not hold under the identifier their language has there.
constexpr LanguageEntry kLocaleAliases[] = {
    {20, "nb"},  {20, "nn"},  {26, "sr"},   {26, "bs"},  {83, "km"},   {59, "se"},  {59, "sma"},
    {59, "smj"}, {59, "sms"}, {13, "iw"},   {33, "in"},  {134, "quc"}, {146, "ckb"}, {100, "tl"},
};

// The loop stops at the end of the shorter text, so the last line demands that both end together:
// "e" and "eng" meet no differing letter against "en" and are still unequal. An empty text equals
// no entry.
bool SameCode(std::string_view text, const char* code) {
    size_t i = 0;
    for (; i < text.size() && code[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != code[i]) return false;
    return i == text.size() && !code[i];
}

}  // namespace

// The result is a string literal, so the pointer stays valid after any temporary locale or
// PlatformLocaleCodes is gone; Platform_GetLanguage relies on this.
const char* Platform_LanguageForId(int32_t primaryId) {
    for (const LanguageEntry& entry : kLanguages)
        if (entry.id == primaryId) return entry.code;
    return "--";
}

// Platform_LocaleCodes passes the result back through Platform_LanguageForId, which is how several
// codes become one: "sr" is not in the main table, takes 26 from the aliases and comes back as
// "hr".
int32_t Platform_LanguageIdForCode(std::string_view code) {
    for (const LanguageEntry& entry : kLanguages)
        if (SameCode(code, entry.code)) return entry.id;
    // Reached only when the main table lacks the code, so an alias cannot override an entry there.
    for (const LanguageEntry& entry : kLocaleAliases)
        if (SameCode(code, entry.code)) return entry.id;
    return 0;
}

// For example, "pt_br.UTF-8" is cut to "pt_br"; "pt" gives 22 and then "pt" again, and the region
// becomes "BR".
PlatformLocaleCodes Platform_LocaleCodes(std::string_view locale) {
    // Codeset and modifier go first, so that an underscore inside them is not taken for the start
    // of a territory. With neither present the whole text stays.
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    const size_t underscore = name.find('_');
    // Without an underscore the count is npos and the whole name is the language.
    const std::string_view language = name.substr(0, underscore);
    PlatformLocaleCodes codes{Platform_LanguageForId(Platform_LanguageIdForCode(language)), ""};
    if (underscore != std::string_view::npos) {
        // The cast matters because toupper is undefined for negative char values.
        for (char c : name.substr(underscore + 1)) codes.region.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    }
    return codes;
}

const char* Platform_GetLanguage() { return Platform_LocaleCodes(OS_UserLocale()).language; }

std::string Platform_GetRegion() { return Platform_LocaleCodes(OS_UserLocale()).region; }
