// The ds lists the game's events make belong to the instance that made them, and go with it:
// the game's code never destroys a list, so without this every visit to the title, every round
// and every result screen would leave its lists behind. Lists of an instance that was destroyed,
// or whose room ended, are destroyed at the next step of the persistent obj_constant.
#pragma once

#include "game/Game_Code.h"

class CInstance;

namespace game {

// ds_list_create(), the new list owned by self.
Value List_Create(CInstance* self, CInstance* other);
// Destroys the lists whose owner no longer lives.
void List_FreeOrphans(CInstance* self, CInstance* other);
// Forgets every owner (the lists themselves stay).
void List_ResetOwners();

}  // namespace game
