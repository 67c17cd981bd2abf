/*
 * Owns the one event record; a reset gives type 0, not EVENT_TYPE_NONE.
 */
#include "core/Event_Context.h"

EventContext g_EventContext;

void EventContext_Reset() { g_EventContext = EventContext{}; }
