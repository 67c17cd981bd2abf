/*
 * Holds the one table of standard objects and ties the script object model to the core. Start-up
 * clears the state, hands the core its service functions and registers a marker with the garbage
 * collector. During a collection that marker reports the table, the exception value, the scope
 * chain and the for-in loops as roots.
 */
#include "script/JS_Standard.h"

#include "core/Object_Base.h"
#include "core/Value_ObjectModel.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_NumberText.h"
#include "script/JS_Object.h"
#include "script/JS_PropertyIterator.h"
#include "script/JS_Scope.h"
#include "script/JS_Utf16.h"

namespace {

JS_StandardObjects g_standard;

void MarkObject(QxObjectBase* object, uint8_t* marks, int32_t length) {
    if (object) object->GcMark(marks, length);
}

// What the model keeps alive beside the global object: the standard objects, the exception being
// thrown (an error object may be reachable from nothing else), the scope chain and the objects
// for-in loops walk.
void MarkModelRoots(uint8_t* marks, int32_t length) {
    // Entries not made yet are null and MarkObject skips them, so marking may run before
    // initialisation has finished. An object field added to JS_StandardObjects needs its own line
    // here to count as a root.
    MarkObject(g_standard.global, marks, length);
    MarkObject(g_standard.objectPrototype, marks, length);
    MarkObject(g_standard.functionPrototype, marks, length);
    MarkObject(g_standard.booleanPrototype, marks, length);
    MarkObject(g_standard.arrayPrototype, marks, length);
    MarkObject(g_standard.arrayLength, marks, length);
    for (QxObjectBase* prototype : g_standard.errorPrototypes) MarkObject(prototype, marks, length);
    MarkObject(g_standard.datePrototype, marks, length);
    MarkObject(g_standard.numberPrototype, marks, length);
    MarkObject(g_standard.stringPrototype, marks, length);
    GC_MarkValue(JS_ExceptionValue(), marks, length);
    for (int32_t k = 0; k < JS_ScopeChain_Count(); ++k) MarkObject(JS_ScopeChain_At(k), marks, length);
    JS_ForInIterators_Mark(marks, length);
}

}  // namespace

JS_StandardObjects& JS_Standard() { return g_standard; }

void JS_StartUp() {
    // The reset comes first because it also takes out the services and the root provider; run
    // after the two calls below, it would undo them.
    JS_ResetState();
    ObjectModel_InstallServices({JS_GetPropertyOnChain, JS_IsFunctionObject, JS_CallFunctionValue, F_JS_ToPrimitive,
                                 JS_SkipWhiteSpace});
    GC_AddRootProvider(MarkModelRoots);
}

void JS_ResetState() {
    g_standard = JS_StandardObjects{};
    JS_ResetExceptionState();
    JS_ScopeChain_Reset();
    JS_ForInIterators_Reset();
    JS_TextBuffer::Reset();
    ObjectModel_ResetServices();
    GC_RemoveRootProvider(MarkModelRoots);
}
