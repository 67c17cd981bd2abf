// The four entry points a native library is given when it exports a "RegisterCallbacks"
// function: post an asynchronous event, make a map from pairs, add a real or a text to a map.
//
// Libraries call them from any thread. The maps they make are pending maps of our own, kept under
// a lock; posting one hands its pairs to the poster the runner installs, which turns them into a
// ds map and an event on the main thread when it drains its inbox.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ExternalPair {
    std::string key;
    double real = 0;
    std::optional<std::string> text;
};
using ExternalResultPoster = void (*)(int32_t subtype, std::vector<ExternalPair> pairs);
// Installed once at start-up; until then posted maps are dropped.
void ExternalCallbacks_SetPoster(ExternalResultPoster poster);

// The entry points, in the order the library's function receives them.
extern "C" {
void ExternalCallbacks_PostEvent(int32_t map, int32_t subtype);
int32_t ExternalCallbacks_CreateMap(int32_t pairCount, ...);
bool ExternalCallbacks_MapInsertReal(int32_t map, const char* key, double value);
bool ExternalCallbacks_MapInsertString(int32_t map, const char* key, const char* text);
}

// Drops every pending map that was never posted.
void ExternalCallbacks_Reset();
