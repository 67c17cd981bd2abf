// event_inherited, event_perform, event_user and event_perform_object: events run on the caller's
// self.
#include "instance/Function_Event.h"

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Value_Convert.h"
#include "instance/Event_Perform.h"

namespace {

void F_EventInherited(ScriptValue&, CInstance* self, CInstance* other, int32_t, ScriptValue*) {
    Event_Inherited(self, other);
}

void F_EventPerform(ScriptValue&, CInstance* self, CInstance* other, int32_t, ScriptValue* args) {
    Event_Perform(self, other, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

// Argument 0 counts from ev_user0, so 0 gives ev_user0 itself and 3 gives ev_user0 + 3. The sum
// wraps at 32 bits and has no range check here, so an unusual number still reaches Event_Perform
// as an ev_other event.
void F_EventUser(ScriptValue&, CInstance* self, CInstance* other, int32_t, ScriptValue* args) {
    Event_Perform(self, other, ev_other, Value_WrapAdd32(Arg_GetInt32(args, 0), ev_user0));
}

void F_EventPerformObject(ScriptValue&, CInstance* self, CInstance* other, int32_t, ScriptValue* args) {
    Event_PerformObject(self, other, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

// The third column must cover the highest argument its handler reads: the handlers ignore the
// count they are passed and index args directly.
const BuiltinRegistration kEventBuiltins[] = {
    {"event_inherited", F_EventInherited, 0, 0},
    {"event_perform", F_EventPerform, 2, 0},
    {"event_user", F_EventUser, 1, 0},
    {"event_perform_object", F_EventPerformObject, 3, 0},
};

}  // namespace

void Event_RegisterFunctions() { Code_Function_AddAll(kEventBuiltins); }
