/*
 * Runs text prompts, questions, messages and logins in two ways. The modal calls leave full
 * screen, run one dialog with Runner_ProcessMessages as its callback and return the reply
 * directly. The asynchronous ones add the opened dialog's handle, request id and kind to a shared
 * list; Dialog_PollAsync takes ended dialogs off that list and hands their answers to the
 * installed completion functions. Without an installed completion the answers are dropped, so
 * Dialog_InstallCompletion has to come before the poll that finds an answer, and again after
 * Dialog_Reset.
 */
#include "input/IO_Dialog.h"

#include <vector>

#include "core/Console.h"
#include "core/Run_State.h"
#include "core/Text_Support.h"
#include "os/OS_Dialogs.h"
#include "os/OS_Memory.h"
#include "render/GR_Device.h"

namespace {
enum class AsyncKind { InputQuery, Question, Message, Login };

struct AsyncDialog {
    int32_t handle;
    int32_t id;
    AsyncKind kind;
};

struct DialogModule {
    DialogCompletion completion;
    std::vector<AsyncDialog> open;
};
DialogModule g_dialog;

OS_DialogRequest MakeRequest(OS_DialogKind kind, const char* caption, const char* message, const char* initial = nullptr) {
    OS_DialogRequest request;
    request.kind = kind;
    request.caption = Text_OrEmpty(caption);
    request.message = Text_OrEmpty(message);
    request.initialText = Text_OrEmpty(initial);
    // The initial text gets the same limit as an answer, so a default taken over unchanged fits.
    Text_CutUtf8(request.initialText, kDialogAnswerBytes);
    return request;
}

std::string CutAnswer(std::string text, size_t maxBytes = kDialogAnswerBytes) {
    Text_CutUtf8(text, maxBytes);
    return text;
}

void ReportFailure(const char* what, const char* answer) {
    out_printf("The %s dialog could not be shown; it answers %s\n", what, answer);
}

// The question's answer, with the lines that tell which button ended it.
bool QuestionAnswer(const OS_DialogAnswer& answer) {
    if (answer.result == OS_DialogResult::Failed) ReportFailure("question", "No");
    // Only Accepted counts as Yes; a refusal and a failure both answer No.
    const bool yes = answer.result == OS_DialogResult::Accepted;
    dbg_printf(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    return yes;
}

void Complete(int32_t id, int32_t status, const std::string& text) {
    if (g_dialog.completion.complete) g_dialog.completion.complete(id, status, text.c_str());
}

// The login's text holds the user name, '#' and the password within the answer's bytes.
void CompleteLogin(int32_t id, const OS_DialogAnswer& answer) {
    if (!g_dialog.completion.completeLogin) return;
    if (answer.result != OS_DialogResult::Accepted) {
        if (answer.result == OS_DialogResult::Failed) ReportFailure("login", "Cancel");
        g_dialog.completion.completeLogin(id, 0, "");
        return;
    }
    // One byte is kept for '#', and the password gets what the name leaves: a name of 5 bytes
    // leaves 8193 - 1 - 5 = 8187, which makes 8193 in all at most.
    std::string name = CutAnswer(answer.text, kDialogAnswerBytes - 1);
    std::string password = CutAnswer(answer.password, kDialogAnswerBytes - 1 - name.size());
    std::string text = name + "#" + password;
    // The length marks where the name ends, since the name itself may contain '#'.
    g_dialog.completion.completeLogin(id, static_cast<int32_t>(name.size()), text.c_str());
    // The completion has to copy the text during the call, since it is wiped right after.
    for (std::string* copy : {&name, &password, &text}) OS_WipeText(*copy);
}

void CompleteAsync(const AsyncDialog& dialog, const OS_DialogAnswer& answer) {
    const bool accepted = answer.result == OS_DialogResult::Accepted;
    switch (dialog.kind) {
        case AsyncKind::InputQuery:
            if (answer.result == OS_DialogResult::Failed) ReportFailure("text", "Cancel");
            Complete(dialog.id, accepted ? 1 : 0, accepted ? CutAnswer(answer.text) : "");
            break;
        case AsyncKind::Question: {
            const bool yes = QuestionAnswer(answer);
            Complete(dialog.id, yes ? 1 : 0, yes ? "1" : "");
            break;
        }
        // A message offers no choice, so it completes with status 1 however it ended.
        case AsyncKind::Message: Complete(dialog.id, 1, "OK"); break;
        case AsyncKind::Login: CompleteLogin(dialog.id, answer); break;
    }
}

void OpenAsync(const OS_DialogRequest& request, AsyncKind kind, int32_t id) {
    // The id ties the later answer to its request; the handle is for the OS layer's poll and
    // close.
    g_dialog.open.push_back({OS_Dialog_Open(request), id, kind});
}
}  // namespace

bool Dialog_InputQuery(const char* caption, const char* message, const char* defaultAnswer, std::string& answer) {
    GR_Display_ExitFullscreen();
    const OS_DialogRequest request = MakeRequest(OS_DialogKind::Input, caption, message, defaultAnswer);
    const OS_DialogAnswer reply = OS_Dialog_Run(request, Runner_ProcessMessages);
    // Cancel leaves the caller's text as it was, while a failure counts as accepting the default.
    if (reply.result == OS_DialogResult::Refused) return false;
    if (reply.result == OS_DialogResult::Failed) {
        ReportFailure("text", "its default");
        answer = request.initialText;
        return true;
    }
    answer = CutAnswer(reply.text);
    return true;
}

bool Dialog_ShowQuestion(const char* caption, const char* message) {
    GR_Display_ExitFullscreen();
    return QuestionAnswer(OS_Dialog_Run(MakeRequest(OS_DialogKind::Question, caption, message), Runner_ProcessMessages));
}

void Dialog_InstallCompletion(const DialogCompletion& completion) { g_dialog.completion = completion; }

void Dialog_OpenInputQueryAsync(const char* caption, const char* message, const char* defaultAnswer, int32_t id) {
    OpenAsync(MakeRequest(OS_DialogKind::Input, caption, message, defaultAnswer), AsyncKind::InputQuery, id);
}

void Dialog_OpenQuestionAsync(const char* caption, const char* message, int32_t id) {
    Runner_ProcessMessages();
    OpenAsync(MakeRequest(OS_DialogKind::Question, caption, message), AsyncKind::Question, id);
}

void Dialog_OpenMessageAsync(const char* caption, const char* message, int32_t id) {
    OpenAsync(MakeRequest(OS_DialogKind::Message, caption, message), AsyncKind::Message, id);
}

void Dialog_OpenLoginAsync(const char* userName, const char*, int32_t id) {
    OpenAsync(MakeRequest(OS_DialogKind::Login, "Login", "", userName), AsyncKind::Login, id);
}

void Dialog_PollAsync() {
    // A completion may open the next dialog, which lands at the end of the list: walk by index.
    for (size_t i = 0; i < g_dialog.open.size();) {
        OS_DialogAnswer answer;
        if (!OS_Dialog_Poll(g_dialog.open[i].handle, answer)) {
            ++i;
            continue;
        }
        // Copied and erased before completing: a completion may add to the list, which can move
        // its elements and leave a reference dangling.
        const AsyncDialog ended = g_dialog.open[i];
        // The index stays as it is, since the next entry has moved into this place.
        g_dialog.open.erase(g_dialog.open.begin() + static_cast<std::ptrdiff_t>(i));
        CompleteAsync(ended, answer);
        OS_WipeText(answer.password);
    }
}

bool Dialog_AsyncOpen() { return !g_dialog.open.empty(); }

void Dialog_Reset() {
    // The dialogs must be closed before the list that holds their handles is replaced.
    for (const AsyncDialog& dialog : g_dialog.open) OS_Dialog_Close(dialog.handle);
    g_dialog = DialogModule{};
}
