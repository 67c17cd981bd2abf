// The dialog request queue: oldest first, the front's dialog on screen.
#include "input/IO_DialogRequest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <optional>
#include <string>

#include "core/Async_EventKind.h"
#include "data/DS_Map.h"
#include "input/IO_Dialog.h"
#include "os/OS_Memory.h"
#include "render/GR_Device.h"

namespace {

// Login answers and default passwords must not linger in freed memory.
void Wipe(std::string& text) { OS_WipeText(text); }
// Wipes the characters first, since the reset gives up the string's memory; an unset text is left
// alone.
void Wipe(std::optional<std::string>& text) {
    if (text) Wipe(*text);
    text.reset();
}

struct DialogRequest {
    int32_t id = 0;
    DialogRequestKind kind = eDialogRequest_InputQuery;
    // Kinds 0-2: caption, message, default answer (kind 0); kind 3: user name, password.
    std::optional<std::string> texts[3];
    bool answered = false;
    int32_t status = 200;
    std::string answer;
    size_t answerLength = 0;  // the bytes of `answer` that are the result (the user name for a login)

    DialogRequest() = default;
    // Copying is off so that the texts, passwords included, are not duplicated with the request.
    // The list builds each request in place and needs no copy.
    DialogRequest(const DialogRequest&) = delete;
    DialogRequest& operator=(const DialogRequest&) = delete;
    ~DialogRequest() {
        for (auto& text : texts) Wipe(text);
        Wipe(answer);
    }
};

struct RequestState {
    DialogRequestHooks hooks;
    // A list leaves its other elements where they are on insert and erase, so a pointer from Find
    // stays good until its own request is removed.
    std::list<DialogRequest> queue;  // oldest at the front
    // Numbers the requests, from 0, only while no submit hook is set.
    int32_t localIds = 0;
} g_requests;

const char* Text(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

DialogRequest* Find(int32_t id) {
    for (DialogRequest& request : g_requests.queue)
        if (request.id == id) return &request;
    return nullptr;
}

void ShowNext() {
    // Called when a request joins an empty queue and when the front one has been taken out, so the
    // queue has one dialog open at a time.
    if (g_requests.queue.empty()) return;
    const DialogRequest& r = g_requests.queue.front();
    switch (r.kind) {
        case eDialogRequest_InputQuery:
            Dialog_OpenInputQueryAsync(Text(r.texts[0]), Text(r.texts[1]), Text(r.texts[2]), r.id);
            break;
        case eDialogRequest_Question: Dialog_OpenQuestionAsync(Text(r.texts[0]), Text(r.texts[1]), r.id); break;
        case eDialogRequest_Message: Dialog_OpenMessageAsync(Text(r.texts[0]), Text(r.texts[1]), r.id); break;
        case eDialogRequest_Login: Dialog_OpenLoginAsync(Text(r.texts[0]), Text(r.texts[1]), r.id); break;
    }
}

void Answer(int32_t id, int32_t status, const char* text, size_t length) {
    DialogRequest* request = Find(id);
    if (!request) return;  // delivered already
    // The old text is wiped because the assignment may free its buffer with the characters still
    // in it.
    Wipe(request->answer);
    request->answer = text ? text : "";
    // Keeps the length within the text, so that MakeMap can cut there.
    request->answerLength = std::min(length, request->answer.size());
    request->status = status;
    request->answered = true;
    // Called last, when the answer is complete, since the hook may ask for the result at once. The
    // request itself stays in the queue until DialogRequest_Result takes it out.
    if (g_requests.hooks.answered) g_requests.hooks.answered(id);
}

void CompleteRequest(int32_t id, int32_t status, const char* text) {
    Answer(id, status, text, text ? std::strlen(text) : 0);
}

// The text is the user name, "#" and the password; `length` is the user name's byte length.
void CompleteLoginRequest(int32_t id, int32_t length, const char* text) {
    const size_t nameLength = length > 0 ? size_t(length) : 0;
    // A name of 5 bytes gives status 6; a length of 0, as after Cancel, gives status 0.
    Answer(id, nameLength ? length + 1 : 0, text, nameLength);
}

int32_t Submit(DialogRequestKind kind, const char* first, const char* second, const char* third) {
    GR_Display_ExitFullscreen();
    // The dialog layer forgets its completion when it is reset; every request puts it back.
    Dialog_InstallCompletion({CompleteRequest, CompleteLoginRequest});
    const int32_t id = g_requests.hooks.submit ? g_requests.hooks.submit() : g_requests.localIds++;
    DialogRequest& request = g_requests.queue.emplace_back();
    request.id = id;
    request.kind = kind;
    // A null text leaves its optional unset, and Text() turns that back into null for the dialog
    // layer; an empty text stays an empty text.
    const char* texts[3] = {first, second, third};
    for (int i = 0; i < 3; ++i)
        if (texts[i]) request.texts[i] = texts[i];
    // A size of 1 means that no earlier request is on screen; otherwise this one waits until those
    // before it are taken out.
    if (g_requests.queue.size() == 1) ShowNext();
    return id;
}

int32_t MakeMap(const DialogRequest& r) {
    const std::string result = r.answer.substr(0, r.answerLength);
    switch (r.kind) {
        case eDialogRequest_InputQuery:
        case eDialogRequest_Question:
            // The answer goes in both as a text and as a number: "12abc" gives the value 12, Yes
            // gives 1, and the empty text of No or Cancel gives 0.
            return DS_CreateMapFromPairs({{"id", double(r.id), nullptr},
                                          {"result", 0, result.c_str()},
                                          {"value", std::atof(result.c_str()), nullptr},
                                          {"status", double(r.status), nullptr}});
        case eDialogRequest_Message:
            return DS_CreateMapFromPairs({{"id", double(r.id), nullptr}, {"status", double(r.status), nullptr}});
        case eDialogRequest_Login: break;
    }
    // The password follows the user name and one separator byte ("#" itself when the name is empty).
    std::string name = result;
    // With "bob#pw" and a length of 3, the password starts at byte 4. A cancelled login has an
    // empty answer, where substr(1) would throw, so the size is compared first.
    std::string password = r.answer.size() > r.answerLength ? r.answer.substr(r.answerLength + 1) : std::string();
    const int32_t map = DS_CreateMapFromPairs({{"id", double(r.id), nullptr},
                                               {"username", 0, name.c_str()},
                                               {"password", 0, password.c_str()},
                                               {"status", double(r.status), nullptr}});
    // The local copies of the login are wiped as soon as the map has been made from them.
    Wipe(name);
    Wipe(password);
    return map;
}

}  // namespace

void DialogRequest_SetHooks(const DialogRequestHooks& hooks) { g_requests.hooks = hooks; }

int32_t Dialog_GetStringAsync(const char* caption, const char* message, const char* defaultAnswer) {
    return Submit(eDialogRequest_InputQuery, caption, message, defaultAnswer);
}
int32_t Dialog_ShowQuestionAsync(const char* caption, const char* message) {
    return Submit(eDialogRequest_Question, caption, message, nullptr);
}
int32_t Dialog_ShowMessageAsync(const char* caption, const char* message) {
    return Submit(eDialogRequest_Message, caption, message, nullptr);
}
int32_t Dialog_GetLoginAsync(const char* userName, const char* password) {
    return Submit(eDialogRequest_Login, userName, password, nullptr);
}

int32_t DialogRequest_Result(int32_t id, int32_t* mapIndex) {
    *mapIndex = -1;
    auto& queue = g_requests.queue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->id != id) continue;
        *mapIndex = MakeMap(*it);
        // Asked before the erase, which makes the iterator invalid. A new dialog is due only when
        // the front request goes; removing a waiting one leaves the dialog on screen alone.
        const bool wasShowing = it == queue.begin();
        queue.erase(it);
        if (wasShowing) ShowNext();
        return ASYNC_DIALOG;
    }
    // No request has this id: the map index stays -1 and the event kind is 0.
    return 0;
}

int32_t DialogRequest_Count() { return int32_t(g_requests.queue.size()); }

void DialogRequest_Reset() {
    // Destroying the requests wipes their texts. The hooks stay installed, and open dialogs are
    // closed by Dialog_Reset, not here.
    g_requests.queue.clear();
    g_requests.localIds = 0;
}
