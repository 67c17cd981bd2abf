// The with-statement of compiled code: a block run once for each instance of a target, with
// self set to that instance and other to the instance that ran the statement.
//
// Compiled code calls Begin; when it returns a count above 0 the block runs once with the self
// that Begin set, and again after every Next that returns true; End follows in every case. The
// targets are visited from the last gathered to the first.
#pragma once
#include <cstdint>

class CInstance;

struct WithIterator {
    CInstance* savedSelf = nullptr;
    CInstance* savedOther = nullptr;
    CInstance** targets = nullptr;  // memory-manager array whose first element is null
    CInstance** cursor = nullptr;   // one past the next target to visit

    // Targets: -1 and -6 self, -2 other, -3 all, 0..99999 an object and its descendants, 100000
    // and up an instance id. Returns the number of targets; -1 (no block) for noone (-4),
    // global (-5) and local (-7); 0 for any other negative target or no live instance.
    int32_t Begin(CInstance*& self, CInstance*& other, int32_t target);
    // The next target into self; false when none is left.
    bool Next(CInstance*& self);
    // Frees the targets and restores self and other.
    void End(CInstance*& self, CInstance*& other);
};

// Neither destroyed nor deactivated: the only instances a with-statement visits.
bool WithIterator_IsLiveTarget(const CInstance* instance);
