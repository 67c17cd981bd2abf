// Text helpers the interpreter shares with the value layer.
#pragma once

// A new memory-manager block holding `a` followed by `b`. Either may be missing: the result is
// then a copy of the other, and null when both are. The caller frees the result.
char* VM_StringConcat(const char* a, const char* b);
