// The object model's chain of scope objects, through which names resolve while it runs code
// (innermost first), and the calls of accessor pairs found on it.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"
#include "script/JS_Function.h"

class QxObjectBase;

int32_t JS_ScopeChain_Count();
QxObjectBase* JS_ScopeChain_At(int32_t i);  // 0 is the innermost; null outside the chain

void JS_ScopeChain_Push(QxObjectBase* scope);  // becomes the innermost
void JS_ScopeChain_Pop();                      // the innermost leaves; nothing when empty
void JS_ScopeChain_Reset();
