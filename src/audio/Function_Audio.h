// The "Sound.." builtin family: the audio_* builtins over the audio engine, and the sound_*,
// sound_effect_*, sound_3d_*, cd_* and MCI builtins of the older sound system, registered in their
// fixed order (compiled code calls them by index).
//
// Each audio routine returns at once, its result undefined, while audio is off. A routine reads
// exactly the arguments it is registered with; one the call did not pass reads as undefined.
#pragma once

void Audio_RegisterFunctions();
