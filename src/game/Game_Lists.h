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
// own variable := List_Create().
void List_CreateOwn(CInstance* self, CInstance* other, OwnSlot list);

// The ds list builtins on the list in an own variable of self.
double List_Size(CInstance* self, CInstance* other, OwnSlot list);
Value List_Value(CInstance* self, CInstance* other, OwnSlot list, double index);
double List_Real(CInstance* self, CInstance* other, OwnSlot list, double index);
void List_Set(CInstance* self, CInstance* other, OwnSlot list, double index, const Arg& value);
// One ds_list_add call with all the values.
void List_Add(CInstance* self, CInstance* other, OwnSlot list, std::initializer_list<Arg> values);
void List_Delete(CInstance* self, CInstance* other, OwnSlot list, double index);
// Destroys the lists whose owner no longer lives.
void List_FreeOrphans(CInstance* self, CInstance* other);
// Forgets every owner (the lists themselves stay).
void List_ResetOwners();

}  // namespace game
