/*
 * Creates ds lists through the runtime's builtins and records in g_owned which instance made each
 * one. The accessors take a slot rather than a list index: they read the index from self's own
 * variable, so List_CreateOwn must have filled that slot first. List_FreeOrphans later goes
 * through the same table and deletes the lists whose owner is gone.
 */
#include "game/Game_Lists.h"

#include <vector>

#include "data/DS_List.h"
#include "data/DS_Pool.h"
#include "game/Game_Services.h"

namespace game {

namespace {

struct OwnedList {
    int32_t list;
    int32_t owner;  // instance id
};
std::vector<OwnedList> g_owned;

}  // namespace

Value List_Create(CInstance* self, CInstance* other) {
    Value list = Call(self, other, f_ds_list_create);
    const int32_t index = CaseOf(list.Real());
    // An index handed out again was freed by someone else: its old owner has no claim on it.
    std::erase_if(g_owned, [index](const OwnedList& owned) { return owned.list == index; });
    // The owner is kept as an id, not a pointer, because it is looked up after the instance may
    // already have been destroyed.
    g_owned.push_back({index, GameServices_Get().instanceId(self)});
    return list;
}

void List_CreateOwn(CInstance* self, CInstance* other, OwnSlot list) { SetOwn(self, list, *List_Create(self, other)); }

double List_Size(CInstance* self, CInstance* other, OwnSlot list) {
    return Call(self, other, f_ds_list_size, {Own(self, list)}).Real();
}

Value List_Value(CInstance* self, CInstance* other, OwnSlot list, double index) {
    return Call(self, other, f_ds_list_find_value, {Own(self, list), index});
}

double List_Real(CInstance* self, CInstance* other, OwnSlot list, double index) {
    return List_Value(self, other, list, index).Real();
}

void List_Set(CInstance* self, CInstance* other, OwnSlot list, double index, const Arg& value) {
    Call(self, other, f_ds_list_set, {Own(self, list), index, value});
}

void List_Add(CInstance* self, CInstance* other, OwnSlot list, std::initializer_list<Arg> values) {
    ScriptValue* pointers[kMaxArguments] = {&Own(self, list)};
    int32_t count = 1;
    // The list itself takes the first argument place, so at most kMaxArguments - 1 values are
    // passed on; further ones are dropped.
    for (const Arg& value : values)
        if (count < kMaxArguments) pointers[count++] = value.get();
    CallWith(self, other, f_ds_list_add, count, pointers);
}

void List_Delete(CInstance* self, CInstance* other, OwnSlot list, double index) {
    Call(self, other, f_ds_list_delete, {Own(self, list), index});
}

void List_FreeOrphans(CInstance* self, CInstance* other) {
    std::erase_if(g_owned, [self, other](const OwnedList& owned) {
        if (GameServices_Get().instanceExists(self, other, owned.owner)) return false;
        // The record goes in the same pass as the list, so a later sweep does not delete that
        // index again.
        delete g_DS.lists.Detach(owned.list);
        return true;
    });
}

// Lists forgotten here are no longer reached by List_FreeOrphans.
void List_ResetOwners() { g_owned.clear(); }

}  // namespace game
