/*
 * Walks the property names of a script object in phases and wraps such walks in the values that
 * drive for-in loops. Next calls Step for one raw entry at a time and Accepts to filter it; when
 * the object is used up and walkPrototypes is set, NextInherited goes on with a nested iterator
 * for the prototype, and so on up the chain. For-in iterators are also kept in g_liveForIn,
 * through which the collector reaches the objects being walked. Each one lasts until its value is
 * passed to JS_DeleteForInIterator.
 */
#include "script/JS_PropertyIterator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "core/Value_ObjectModel.h"
#include "core/Variable_Names.h"
#include "script/JS_Array.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Object.h"

namespace {

// Phases run in ascending order. The header's initial m_phase of 3 is PHASE_DONE, so an iterator
// lists nothing before Init.
enum : int32_t { PHASE_SLOTS = 0, PHASE_ELEMENTS = 1, PHASE_TABLE = 2, PHASE_DONE = 3 };

// A declared slot without making it: slots in a map exist only once written.
const ScriptValue* DeclaredSlot(QxObjectBase* object, int32_t i) {
    // Slots are held either in a plain array or in a map. Null means the slot was never made, and
    // Accepts skips it.
    if (object->m_slots) return i < object->m_slotCapacity ? &object->m_slots[i] : nullptr;
    ScriptValue** found = object->m_pSlotMap ? object->m_pSlotMap->FindValue(i) : nullptr;
    return found ? *found : nullptr;
}

// The element storage of an Array or Arguments object only: slot 1 of any other object is not
// element storage.
QxObjectBase* ElementsOf(QxObjectBase* object) {
    if (!JS_HasClass(object, "Array") && !JS_HasClass(object, "Arguments")) return nullptr;
    return JS_ElementStorage(object);
}

// The iterators for-in values hold, from creation to deletion.
std::vector<PropertyIterator*> g_liveForIn;

// Compares the raw 64 bits, not the content behind them.
bool SamePayload(const ScriptValue& a, const ScriptValue& b) { return a.Kind() == b.Kind() && a.i64 == b.i64; }

// Null for any other kind, including the undefined that JS_ForInIterator gives for null, so
// callers must cope with null.
PropertyIterator* IteratorOf(const ScriptValue& value) {
    return value.Kind() == VALUE_ITERATOR ? static_cast<PropertyIterator*>(value.ptr) : nullptr;
}

}  // namespace

void VariableListIterator::Advance(VariableListNode** buckets) {
    if (node && node->bucketNext) {
        node = node->bucketNext;
        return;
    }
    node = nullptr;
    // The bucket number rises before it is used, so a walk has to start at -1 to include bucket 0.
    while (++bucket < end)
        if ((node = buckets[bucket])) return;
}

// Each nested iterator deletes the next one, which frees the whole chain.
PropertyIterator::~PropertyIterator() { delete m_prototype; }

void PropertyIterator::GcMark(uint8_t* marks, int32_t length) const {
    if (m_object) m_object->GcMark(marks, length);
    if (m_root) m_root->GcMark(marks, length);
    if (m_prototype) m_prototype->GcMark(marks, length);
}

void PropertyIterator::Init(QxObjectBase* object, uint32_t mask) {
    m_object = object;
    m_phase = object ? PHASE_SLOTS : PHASE_DONE;
    // Declared variables begin at slot 2; slot 1 is where Arrays and Arguments objects keep their
    // element storage.
    m_position = 2;
    m_mask = mask;
    // Cleared on every Init, so callers that want inherited names must set it afterwards.
    walkPrototypes = false;
    m_root = nullptr;
    m_prototypeTried = false;
    delete m_prototype;
    m_prototype = nullptr;
    m_cursor = VariableListIterator{};
    // Without a table the cursor stays empty, and the table phase ends at once.
    if (!object || !object->m_pProperties) return;
    m_cursor.end = CVariableList::kBucketCount;
    m_cursor.bucket = -1;
    m_cursor.Advance(object->m_pProperties->m_buckets);
}

bool PropertyIterator::Step(ScriptValue& name, const ScriptValue*& value) {
    if (m_phase == PHASE_SLOTS) {
        if (m_position < m_object->m_slotCount) {
            const int32_t i = m_position++;
            name.SetString(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_INSTANCE, VARIABLE_ID_USER + i));
            value = DeclaredSlot(m_object, i);
            return true;
        }
        // An exhausted phase falls through to the next within the same call, and the position
        // restarts at 0 because elements are counted from there.
        m_phase = PHASE_ELEMENTS;
        m_position = 0;
    }
    if (m_phase == PHASE_ELEMENTS) {
        QxObjectBase* storage = ElementsOf(m_object);
        if (storage && m_position < storage->m_slotCount) {
            // Large enough for any index: 2147483647 takes 10 characters and the terminator.
            char text[16];
            std::snprintf(text, sizeof text, "%d", m_position);
            name.SetString(text);
            value = &storage->m_slots[m_position++];
            return true;
        }
        m_phase = PHASE_TABLE;
    }
    if (m_phase == PHASE_TABLE) {
        VariableListNode* node = m_cursor.node;
        if (node) {
            name.Assign(node->key);
            value = &node->value;
            // The cursor moves on before the entry is returned, while `value` still points into
            // the node just left.
            m_cursor.Advance(m_object->m_pProperties->m_buckets);
            return true;
        }
        m_phase = PHASE_DONE;
    }
    return false;
}

bool PropertyIterator::Accepts(const ScriptValue& name, const ScriptValue* value) const {
    if (!value || value->Kind() == VALUE_UNSET) return false;
    const char* text = name.GetText();
    if (!text) return false;
    // Hides names such as "[[Class]]", while a property called just "[[" is still listed.
    if (std::strncmp(text, "[[", 2) == 0 && std::strlen(text) > 2) return false;
    if (m_mask != 0 && (value->flags & m_mask) == 0) return false;
    if (!m_root) return true;
    // An inherited name counts only where the object the walk started on does not shadow it.
    ScopedValue fromRoot, fromHere;
    // Take a root {a: 1} whose prototype is {a: 2, b: 3}. For "a" the root gives 1 and the
    // prototype 2, so it is dropped; "b" gives 3 from both and is listed.
    JS_GetProperty(m_root, *fromRoot, text);
    JS_GetProperty(m_object, *fromHere, text);
    return SamePayload(*fromRoot, *fromHere);
}

bool PropertyIterator::NextInherited(ScriptValue& name) {
    // Remembers that the prototype was looked up, so calls after the end return false instead of
    // starting its walk again.
    if (!m_prototypeTried) {
        m_prototypeTried = true;
        const ScriptValue* stored = JS_OwnNamed(m_object, "[[Prototype]]");
        QxObjectBase* prototype = stored && stored->Kind() == VALUE_OBJECT ? stored->obj : nullptr;
        if (!prototype) return false;
        m_prototype = new PropertyIterator;
        m_prototype->Init(prototype, m_mask);
        m_prototype->walkPrototypes = true;
        // The first object is handed down unchanged, so names at any depth are checked against it
        // and not against the nearest child.
        m_prototype->m_root = m_root ? m_root : m_object;
    }
    if (m_prototype && m_prototype->Next(name)) return true;
    delete m_prototype;
    m_prototype = nullptr;
    return false;
}

bool PropertyIterator::Next(ScriptValue& name) {
    while (m_phase != PHASE_DONE) {
        const ScriptValue* value = nullptr;
        if (!Step(name, value)) break;
        if (Accepts(name, value)) return true;
        name.FreePayload();
        name = ScriptValue::OfKind(VALUE_UNDEFINED);
    }
    // The phase stays done, so later calls come straight here and carry on with the prototype.
    return walkPrototypes && NextInherited(name);
}

void JS_ForInIterator(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const uint32_t kind = argc > 0 ? args[0].Kind() : VALUE_UNDEFINED;
    // A loop over null or undefined is no error; JS_ForInNext then gives undefined at once.
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL) return JS_SetKind(result, VALUE_UNDEFINED);
    ScopedValue object;
    if (F_JS_ToObject(*object, args[0]) != 0 || object->Kind() != VALUE_OBJECT)
        return JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
    auto* iterator = new PropertyIterator;
    iterator->Init(object->obj, PropertyIterator::MASK_ENUMERABLE);
    iterator->walkPrototypes = true;
    // The iterator has only a raw pointer to the object, which may be a temporary, so it must be
    // registered for the collector to mark it.
    g_liveForIn.push_back(iterator);
    result.FreePayload();
    result = ScriptValue::OfKind(VALUE_ITERATOR);
    result.ptr = iterator;
}

void JS_DeleteForInIterator(ScriptValue& iterator) {
    PropertyIterator* it = IteratorOf(iterator);
    // Taken off the list before deletion, so that marking never meets a freed iterator. A null
    // `it` is harmless in both steps.
    g_liveForIn.erase(std::remove(g_liveForIn.begin(), g_liveForIn.end(), it), g_liveForIn.end());
    delete it;
    iterator = ScriptValue::OfKind(VALUE_UNDEFINED);
}

void JS_ForInNext(ScriptValue& result, ScriptValue& iterator) {
    PropertyIterator* it = IteratorOf(iterator);
    ScopedValue name;
    if (it && it->Next(*name)) {
        result.Assign(*name);
        return;
    }
    JS_SetKind(result, VALUE_UNDEFINED);
}

void JS_ForInIterators_Mark(uint8_t* marks, int32_t length) {
    for (const PropertyIterator* it : g_liveForIn) it->GcMark(marks, length);
}

// Empties the list without deleting the iterators; their objects are no longer marked from here.
void JS_ForInIterators_Reset() { g_liveForIn.clear(); }
