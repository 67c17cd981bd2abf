// STAND-IN for the object model's scope chain; see the header.
#include "script/JS_Scope.h"

#include <vector>

#include "core/Object_Base.h"

namespace {
std::vector<QxObjectBase*> g_chain;  // outermost first

QxObjectBase* PairOf(const ScriptValue& accessor) {
    const uint32_t kind = accessor.Kind();
    return (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) ? accessor.obj : nullptr;
}
}  // namespace

int32_t JS_ScopeChain_Count() { return int32_t(g_chain.size()); }

QxObjectBase* JS_ScopeChain_At(int32_t i) {
    return (i >= 0 && size_t(i) < g_chain.size()) ? g_chain[g_chain.size() - 1 - size_t(i)] : nullptr;
}

void JS_CallGetter(QxObjectBase*, ScriptValue& out, const ScriptValue& accessor) {
    if (QxObjectBase* pair = PairOf(accessor)) out.Assign(*pair->GetSlot(0));
}

void JS_CallSetter(QxObjectBase*, const ScriptValue& value, const ScriptValue& accessor) {
    if (QxObjectBase* pair = PairOf(accessor)) pair->GetSlot(1)->Assign(value);
}

void JS_ScopeChain_Push(QxObjectBase* scope) { g_chain.push_back(scope); }
void JS_ScopeChain_Reset() { g_chain.clear(); }
