// The words that name events, keys, mouse events, "other" events and asynchronous events in error
// reports. Each returns a text that stays valid until the next call of the same function.
#pragma once
#include <cstdint>

// "Create Event", " Step Event1", "Key Press Event for A-key Key", "Async Event: Dialog", ... and
// "<Unknown Event>" for a type above 10. A collision names the other object through the error
// report's object-name service.
const char* Event_Describe(int32_t type, int32_t subtype);
// A virtual-key code: "<Enter>", "7-key", "Keypad-4", "F12", ... or "<unknown>".
const char* Event_KeyName(int32_t code);
const char* Event_MouseName(int32_t subtype);
const char* Event_OtherName(int32_t subtype);
const char* Event_AsyncName(int32_t subtype);
