#include "core/String_Case.h"

#include <clocale>
#include <cwctype>

#include "core/UTF8_Text.h"

namespace {

// A locale object for one call: the user's character classes, or the "C" ones when the user's
// settings name nothing usable. Freed at the end of the call; the process locale never changes.
class UserCharacterLocale {
public:
    UserCharacterLocale() : locale_(newlocale(LC_CTYPE_MASK, "", locale_t(0))) {
        if (!locale_) locale_ = newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }
    ~UserCharacterLocale() {
        if (locale_) freelocale(locale_);
    }
    UserCharacterLocale(const UserCharacterLocale&) = delete;
    UserCharacterLocale& operator=(const UserCharacterLocale&) = delete;

    uint16_t Lower(uint16_t c) const {
        return (locale_ && iswupper_l(c, locale_)) ? uint16_t(towlower_l(c, locale_)) : c;
    }
    uint16_t Upper(uint16_t c) const {
        return (locale_ && iswlower_l(c, locale_)) ? uint16_t(towupper_l(c, locale_)) : c;
    }

private:
    locale_t locale_;
};

template <typename Map>
std::string MapCharacters(const char* text, Map map) {
    std::string out;
    char bytes[3];
    for (const char* p = text ? text : ""; *p;) {
        char* end = bytes;
        UTF8_EncodeChar(end, map(UTF8_DecodeChar(p)));
        out.append(bytes, end);
    }
    return out;
}

}  // namespace

std::string String_Lower(const char* text) {
    const UserCharacterLocale locale;
    return MapCharacters(text, [&locale](uint16_t c) { return locale.Lower(c); });
}

std::string String_Upper(const char* text) {
    const UserCharacterLocale locale;
    return MapCharacters(text, [&locale](uint16_t c) { return locale.Upper(c); });
}
