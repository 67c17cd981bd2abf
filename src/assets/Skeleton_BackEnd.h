// Which skeleton back end serves skeleton sprites. "Absent", the default: no skeleton runtime, so
// every skeleton load fails and skeleton sprites draw nothing. "Plug-in": a shared library that
// exports the table of Skeleton_PluginApi.h, named on the command line. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "assets/Skeleton_PluginApi.h"

// The plug-in's table, or null with the absent back end.
const QxSkeletonPlugin* Skeleton_Api();

// Loads the plug-in at `path` and uses it; a library that cannot be opened, lacks the table, has
// another version word, misses a function or refuses to start leaves the absent back end with a
// console line saying why. True when the plug-in is in use; the plug-in already in use is kept.
// Skeletons made through a plug-in live no longer than it: change back ends only while no
// skeleton sprite is loaded.
bool Skeleton_UsePlugin(const std::string& path);
// Back to the absent back end, closing a plug-in.
void Skeleton_UseAbsent();

// Says once, on the first skeleton sprite that needs it, that skeleton sprites draw nothing.
void Skeleton_NoteAbsent(const char* spriteName);
// Says once, on the first ".json" file offered as a skeleton, that it cannot load as one (the
// file may still load as an image).
void Skeleton_NoteFileAbsent(const char* fileName);

// The page image of a load from the data image: the next page texture the plug-in asks for is
// made from these PNG bytes and given this size. Cleared, textures come from files.
void Skeleton_HoldPageImage(const uint8_t* png, uint32_t length, int32_t width, int32_t height);
void Skeleton_ClearPageImage();

// The console notes and the held image back to their start; the back end stays.
void Skeleton_ResetBackEndState();
