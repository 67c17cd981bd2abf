/*
 * Keeps the scope chain in a vector whose last element is the innermost scope. Lookups count back
 * from that end, so with three scopes index 0 reads element 2.
 */
#include "script/JS_Scope.h"

#include <vector>

namespace {
std::vector<QxObjectBase*> g_chain;  // outermost first
}  // namespace

int32_t JS_ScopeChain_Count() { return int32_t(g_chain.size()); }

QxObjectBase* JS_ScopeChain_At(int32_t i) {
    return (i >= 0 && size_t(i) < g_chain.size()) ? g_chain[g_chain.size() - 1 - size_t(i)] : nullptr;
}

void JS_ScopeChain_Push(QxObjectBase* scope) { g_chain.push_back(scope); }

void JS_ScopeChain_Pop() {
    if (!g_chain.empty()) g_chain.pop_back();
}

void JS_ScopeChain_Reset() { g_chain.clear(); }
