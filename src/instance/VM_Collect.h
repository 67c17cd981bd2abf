// Gathering the targets of a with-statement over an object, shared by the interpreter and
// compiled code. Instances are gathered on a temporary list through a link in each instance, so
// that each is taken once.
#pragma once
#include <cstdint>

class CInstance;
struct WithIterator;

// Gathers the live instances of the object and of its descendants, then the live instances of
// that very object waiting in the object-change and activation-change tables. With at least one,
// the iterator gets a target array, other becomes the old self and self the last gathered.
// Returns the number gathered: 0 for an object that does not exist or has none.
int32_t VM_CollectObjectInstances(WithIterator& it, CInstance*& self, CInstance*& other, int32_t objectIndex);

// Moves the gathered instances into `array` (one slot per instance, at least one): {null, first,
// ..., the one before last}, hands the array to the iterator and returns the last instance, or
// null when nothing was gathered.
CInstance* VM_WithListToArray(CInstance** array, WithIterator& it);
