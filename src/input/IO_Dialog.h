// The runner's own dialogs: a text prompt and a yes/no question that the caller waits for, and the
// text, question, message and login dialogs that asynchronous requests open and that answer in a
// later frame. They are drawn by the OS layer's dialogs (OS_Dialogs.h).
//
// Each dialog keeps its own request id and answer, so a modal question asked while an
// asynchronous dialog is up answers only itself. Answers are cut to 8193 bytes, never inside a
// character. A dialog that could not be shown answers its question No (a text prompt its default)
// and says so on the console.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The most bytes an answer keeps.
inline constexpr size_t kDialogAnswerBytes = 8193;

// Leaves full screen and asks for a text; the window keeps answering meanwhile. Cancel: false,
// `answer` untouched. OK: true and `answer` is the typed text. Null texts show as empty ones.
bool Dialog_InputQuery(const char* caption, const char* message, const char* defaultAnswer, std::string& answer);
// Leaves full screen and asks; true for Yes.
bool Dialog_ShowQuestion(const char* caption, const char* message);

// How asynchronous dialogs hand their answers to the request with that id (the asynchronous
// requests install these): `complete` with status 1 and the text after OK or Yes ("1" for Yes,
// "OK" for a message), status 0 and "" after Cancel or No; `completeLogin` with the user name's
// byte length and the text "name#password", or 0 and "" after Cancel.
struct DialogCompletion {
    void (*complete)(int32_t id, int32_t status, const char* text) = nullptr;
    void (*completeLogin)(int32_t id, int32_t length, const char* text) = nullptr;
};
void Dialog_InstallCompletion(const DialogCompletion& completion);

// Open a dialog for the request `id` and return at once; the answer reaches the request through
// the installed completion when Dialog_PollAsync finds the dialog ended. A default password is not
// shown: the dialog programs could only be given it where other users can read it.
void Dialog_OpenInputQueryAsync(const char* caption, const char* message, const char* defaultAnswer, int32_t id);
void Dialog_OpenQuestionAsync(const char* caption, const char* message, int32_t id);
void Dialog_OpenMessageAsync(const char* caption, const char* message, int32_t id);
void Dialog_OpenLoginAsync(const char* userName, const char* password, int32_t id);
// Completes the requests of the asynchronous dialogs that have ended; called once a frame.
void Dialog_PollAsync();
// Whether an asynchronous dialog is still open.
bool Dialog_AsyncOpen();

// The module's reset: open asynchronous dialogs end without completing, the completion is removed.
void Dialog_Reset();
