// Case mapping of UTF-8 texts in the user's locale.
//
// The process stays in the "C" locale: each call makes its own locale object from the user's
// settings (LC_ALL, LC_CTYPE, LANG), so no other thread ever sees a switch. When the user's
// settings name no usable locale, the "C" locale's mapping (ASCII letters only) applies.
#pragma once
#include <string>

// Each character that the locale calls upper case becomes its lower-case mapping; others stay.
std::string String_Lower(const char* text);
// Each character that the locale calls lower case becomes its upper-case mapping; others stay.
std::string String_Upper(const char* text);
