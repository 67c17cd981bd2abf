// The overlay's two views of audio. The per-source view lists every engine source that is playing:
// its name, its buffer, the buffers processed and queued, its gain in 1/65536ths and its sample
// offset, then a bar for each queued buffer with the play position marked on the first. The
// sync-group view shows the group chosen by audio_sync_group_debug: its queue and, for each
// member, the member's sound, length and place. Main thread only, inside a scene.
#pragma once

// The overlay draws it while its flag word has the bit of value 16.
void Audio_DrawDebug();
// The overlay draws it while its flag word has the bit of value 32.
void Audio_DrawSyncDebug();
