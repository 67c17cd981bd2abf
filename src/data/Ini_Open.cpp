/*
 * Owns the single open INI through one pointer; both open calls go through the close path first,
 * so its pending edits are saved before a new object replaces it.
 */
#include "data/Ini_Open.h"

#include <memory>

namespace {
std::unique_ptr<IniFile> g_openIni;
}  // namespace

IniFile* Ini_Current() { return g_openIni.get(); }

std::string Ini_Close() {
    if (!g_openIni) return {};
    std::string text = g_openIni->Save();
    g_openIni.reset();
    return text;
}

void Ini_Open(std::string_view name) {
    Ini_Close();
    g_openIni = std::make_unique<IniFile>();
    g_openIni->Load(name, false);
}

void Ini_OpenFromString(std::string_view text) {
    Ini_Close();
    g_openIni = std::make_unique<IniFile>();
    g_openIni->LoadFromString(text);
}

void Ini_Reset() { g_openIni.reset(); }
