// The one enumerator of a script object's property names: for-in loops, the Object statics that
// list properties, and JSON text all walk objects through it.
//
// It visits the declared-variable slots (from slot 2), then the elements of an Array or Arguments
// object, then the named table bucket by bucket, and, when asked, the prototype chain, where a
// name is listed only when the object the walk started on does not shadow it. Internal names
// ("[[...]]") never come out. Adding or removing properties while an iteration runs is not
// supported: the cursor points into the object's table.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;
class QxObjectBase;
struct VariableListNode;

// Table cursor: the current node, its bucket, and the bucket count.
struct VariableListIterator {
    VariableListNode* node = nullptr;
    int32_t bucket = 0;
    int32_t end = 0;

    // The next node of the current bucket, else the first node of the next non-empty bucket,
    // else none.
    void Advance(VariableListNode** buckets);
};

class PropertyIterator {
public:
    enum : uint32_t { MASK_ANY = 0, MASK_ENUMERABLE = VALUE_FLAG_ENUMERABLE };

    PropertyIterator() = default;
    ~PropertyIterator();
    PropertyIterator(const PropertyIterator&) = delete;
    PropertyIterator& operator=(const PropertyIterator&) = delete;

    void Init(QxObjectBase* object, uint32_t mask);
    // One raw entry: its name (a string, owned by the caller) and a view of its value.
    bool Step(ScriptValue& name, const ScriptValue*& value);
    // The next name that passes the filters, into `name` (old payload released); false when none
    // is left.
    bool Next(ScriptValue& name);

    bool walkPrototypes = false;

    // Marks the objects this walk reads (the object, the one it started on, and the prototype
    // being walked) for the current collection pass.
    void GcMark(uint8_t* marks, int32_t length) const;

private:
    bool Accepts(const ScriptValue& name, const ScriptValue* value) const;
    bool NextInherited(ScriptValue& name);

    QxObjectBase* m_object = nullptr;
    int32_t m_phase = 3;
    int32_t m_position = 2;
    uint32_t m_mask = 0;
    QxObjectBase* m_root = nullptr;
    VariableListIterator m_cursor;
    bool m_prototypeTried = false;
    PropertyIterator* m_prototype = nullptr;
};

// The for-in builtins: a new iterator over the enumerable names of ToObject of the value, as an
// iterator value; its next name; and its end.
void JS_ForInIterator(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Deletes the iterator an iterator value holds.
void JS_DeleteForInIterator(ScriptValue& iterator);
// The next name of the iterator value's iteration, undefined when it is over.
void JS_ForInNext(ScriptValue& result, ScriptValue& iterator);
// A for-in iterator may hold the only reference to the object it walks (`for (k in {a:1})`): the
// collector marks the objects of every live iterator value. The reset forgets them all.
void JS_ForInIterators_Mark(uint8_t* marks, int32_t length);
void JS_ForInIterators_Reset();
