// What the runner uses of the audio subsystem: the start-up, frame and shut-down hooks, the
// preparation of the sounds, the sound actions, the lookups of sounds by index and name, the
// family's builtins and the room speed that fades are counted in.
#pragma once
#include "audio/Audio_Gain.h"
#include "audio/Audio_Sound.h"
#include "audio/Audio_Voice.h"
#include "audio/CDAudio_Player.h"
#include "audio/Function_Audio.h"
#include "audio/Function_Sound.h"
#include "audio/Sound_Hardware.h"
#include "audio/Sound_Resources.h"
