// Asynchronous dialog requests: get_string_async, get_integer_async, show_question_async,
// show_message_async and get_login_async return a request id at once; the answer reaches the game
// in a later frame as the asynchronous "Dialog" event (63) with a ds map:
//   input query and question: "id", "result" (the answer), "value" (its leading number), "status"
//   message: "id", "status"
//   login: "id", "username", "password", "status" (the name's byte length plus one; 0 when empty)
//
// The requests live on the runner's asynchronous request list, which sits above this layer: the
// runner installs the hooks that put a request on the list (taking an id from its shared counter)
// and mark it answered, and its delivery calls DialogRequest_Result. Without hooks (this layer's
// own tests) ids come from a counter here and nothing is delivered.
//
// One dialog is on screen at a time: the oldest waiting request's. The next one opens when the
// previous answer has been delivered, not when its dialog closes. Answers are held only until
// their delivery; a login's text (it carries the password) is zeroed whenever it is freed.
// Main thread only.
#pragma once
#include <cstdint>

enum DialogRequestKind : uint32_t {
    eDialogRequest_InputQuery = 0,
    eDialogRequest_Question = 1,
    eDialogRequest_Message = 2,
    eDialogRequest_Login = 3,
};

struct DialogRequestHooks {
    // Puts a new request at the head of the list and returns its id.
    int32_t (*submit)() = nullptr;
    // Marks the request with this id answered, so that the next delivery pass delivers it.
    void (*answered)(int32_t id) = nullptr;
};
void DialogRequest_SetHooks(const DialogRequestHooks& hooks);

// Each leaves full screen, queues the request (opening its dialog when none is waiting) and
// returns its id. Null texts show as empty ones.
int32_t Dialog_GetStringAsync(const char* caption, const char* message, const char* defaultAnswer);
int32_t Dialog_ShowQuestionAsync(const char* caption, const char* message);
int32_t Dialog_ShowMessageAsync(const char* caption, const char* message);
int32_t Dialog_GetLoginAsync(const char* userName, const char* password);

// The delivery of the request `id`: its answer map in *mapIndex, the request forgotten and the
// next waiting dialog opened. Returns 63; for an id this layer does not know (reset meanwhile),
// no map and 0, so no event is performed.
int32_t DialogRequest_Result(int32_t id, int32_t* mapIndex);

// Requests waiting or answered but not yet delivered.
int32_t DialogRequest_Count();

// Forgets every request (their answers zeroed) and the local id counter; the hooks are kept.
void DialogRequest_Reset();
