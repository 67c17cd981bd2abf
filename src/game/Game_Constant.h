// What other objects do to the settings object.
#pragma once

class CInstance;

namespace game {

// Escape in the round or on the result screen: every sound stops, every obj_constant goes, and
// the game starts again from its first room, whose new obj_constant has the default settings.
void Constant_RestartGame(CInstance* self, CInstance* other);

}  // namespace game
