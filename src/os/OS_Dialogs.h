// Dialogs: a message, a yes/no question, a text prompt, a login prompt, and pickers for a file to
// open or a name to save under; each modal (the caller waits, its window kept answering through a
// pump) or modeless (opened, then polled each frame until it has an answer). Each dialog keeps its
// own state, so a modal one opened while a modeless one is up leaves the latter's answer alone.
//
// Back ends, chosen at the first dialog:
//  - zenity when it is on PATH, else kdialog: started with an argument vector (never a shell), the
//    answer read from their output through a pipe; texts go as single "--name=value" arguments, so
//    no text reads as an option.
//  - SDL message boxes: messages and questions only (a modeless one is shown modally); the other
//    kinds answer Cancel, no file.
//  - headless: without a display, or under the offscreen and dummy video drivers, nobody could
//    answer, so each dialog prints its texts to stderr and answers at once: OK, No, Cancel, no file.
//  - scripted: canned answers taken one per dialog in order (tests, and whole-program runs through
//    a file); when they run out, the headless answers follow.
// Cannot: fill in a default password (it would have to go into the child's arguments, which every
// local user can read), give zenity's login form a default user name, or keep a dialog above our
// window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class OS_DialogKind { Message, Question, Input, Login, OpenFile, SaveFile };

// One entry of a file dialog's type list: "Images" with {"*.png", "*.jpg"}.
struct OS_FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};

struct OS_DialogRequest {
    OS_DialogKind kind = OS_DialogKind::Message;
    std::string caption;  // the window title (file dialogs: empty leaves the picker's own)
    std::string message;
    std::string initialText;  // input: the default answer; login: the default user name; files: the default name
    std::string folder;       // file dialogs: where they start; empty: our working folder
    std::vector<OS_FileFilter> filters;
};

enum class OS_DialogResult {
    Accepted,  // OK or Yes (a message is always accepted when it could be shown)
    Refused,   // Cancel or No
    Failed,    // no dialog could be shown
};

struct OS_DialogAnswer {
    OS_DialogResult result = OS_DialogResult::Refused;
    std::string text;      // the typed text, the user name or the chosen path, whole
    std::string password;  // login only
};

// Shows the dialog and waits for its answer, calling `pump` (when given) every few milliseconds.
OS_DialogAnswer OS_Dialog_Run(const OS_DialogRequest& request, void (*pump)() = nullptr);

// Opens a modeless dialog; its handle (above 0).
int32_t OS_Dialog_Open(const OS_DialogRequest& request);
// True once the dialog has ended: `answer` holds its answer and the handle is gone. An unknown
// handle ends at once as Failed.
bool OS_Dialog_Poll(int32_t handle, OS_DialogAnswer& answer);
// Ends an open dialog without an answer.
void OS_Dialog_Close(int32_t handle);

enum class OS_DialogBackEnd { Auto, Headless, Scripted, Zenity, KDialog, MessageBox };
// The back end the next dialog uses: the one named by OS_Dialogs_UseBackEnd; else the scripted one
// while a script is set; else headless when nobody can see a dialog; else the one found at the
// first dialog (zenity, kdialog, message boxes).
OS_DialogBackEnd OS_Dialogs_BackEnd();
// Auto chooses as above; tests name one.
void OS_Dialogs_UseBackEnd(OS_DialogBackEnd backEnd);

// Sets the canned answers: each dialog takes the next one.
void OS_Dialogs_SetScript(std::vector<OS_DialogAnswer> answers);
// Reads canned answers from a file, one a line: "ok" or "yes" (accepted), "no" or "cancel"
// (refused), "text TEXT" or "file PATH" (accepted with that text), "login NAME<tab>PASSWORD".
// Empty lines and lines starting with '#' are passed over. False, setting nothing, when the file
// cannot be read or a line is none of these.
bool OS_Dialogs_LoadScript(const std::string& path);

// A message box with buttons (id, label), shown again when closed without one (Escape or the
// window's close box do nothing); the pressed button's id, or -1 when no box can be shown. The
// first button takes Enter.
struct OS_BoxButton {
    int id;
    const char* label;
};
int OS_ShowButtonBox(bool error, const char* title, const char* text, const std::vector<OS_BoxButton>& buttons);

// The module's reset: open dialogs end (their programs too), the script is dropped, the back end
// is chosen again at the next dialog.
void OS_Dialogs_Reset();
